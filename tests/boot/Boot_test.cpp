// The game binary from the outside: exit codes, messages and a headless boot into the start scene.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/RunProcess.h"
#include "support/TempDir.h"

namespace cb {
namespace {

using test::RunProcess;

TEST(Boot, HeadlessRunEntersTheStartSceneFromTheArchiveAndExitsCleanly) {
    test::TempDir data;
    std::string report = data.File("report.json");
    auto r = RunProcess(CB_GAME_BINARY, {"--headless", "--max-frames", "30", "--data-dir", data.Path().string(),
                                         "--seed", "7", "--report", report});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string log = test::ReadFile(data.Path() / "game.log");
    EXPECT_NE(log.find("Entered scene StartScene"), std::string::npos) << log;
    auto j = nlohmann::json::parse(test::ReadFile(report));
    EXPECT_EQ(j["frames"], 30);
    EXPECT_EQ(j["seed"], 7);
    EXPECT_NEAR(j["game_seconds"].get<double>(), 0.5, 1e-9) << "fixed 1/60 s steps";
    for (const char* key : {"result", "stage", "waves_cleared", "kills", "gold_earned", "peak_monsters",
                            "peak_bullets", "frame_ms"})
        EXPECT_TRUE(j.contains(key)) << key;
}

TEST(Boot, BadStartsExitWithTheirCodeAndOneClearLine) {
    test::TempDir data;
    test::WriteFile(data.Path() / "garbage.pakvoab", "this is not a zip");
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{"--bogus"}, 2, "unknown option '--bogus'"},
        {{"--stage"}, 2, "--stage"},
        {{"--seed", "abc"}, 2, "--seed"},
        {{"--headless", "--data-dir", data.Path().string(), "--archive", data.File("missing.pakvoab")}, 3,
         "missing.pakvoab"},
        {{"--headless", "--data-dir", data.Path().string(), "--archive", data.File("garbage.pakvoab")}, 3,
         "garbage.pakvoab"},
    };
    for (auto& c : cases) {
        auto r = RunProcess(CB_GAME_BINARY, c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args[0] << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (c.code == 2) EXPECT_NE(r.err.find("usage: chainblaze"), std::string::npos);
    }
}

TEST(Boot, HelpPrintsUsageAndExitsZero) {
    auto r = RunProcess(CB_GAME_BINARY, {"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("--headless"), std::string::npos);
}

}  // namespace
}  // namespace cb
