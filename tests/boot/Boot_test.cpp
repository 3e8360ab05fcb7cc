// The game binary from the outside: a first start on a fresh data folder, the second start, exit
// codes and messages when start-up cannot complete, and the telemetry login.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "platform/storage/PreferenceStore.h"
#include "record/GameRecord.h"
#include "support/HttpTestServer.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

namespace cb {
namespace {

namespace fs = std::filesystem;
using test::RunProcess;

// The frame limit makes the game end by itself, and the data folder keeps a run's files inside the
// test's own directory. Extra options go after the common ones.
std::vector<std::string> Headless(const test::TempDir& data, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--headless", "--max-frames", "120", "--data-dir", data.Path().string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Both starts share one data folder, because the record saved by the first is what the second has
// to find. The first must therefore finish and be checked before the second is launched.
TEST(Boot, FirstStartLoadsEverythingSavesTheRecordAndEntersTheBattleThenHomeNextTime) {
    test::TempDir data;
    test::HttpTestServer telemetry;
    std::string report = data.File("report.json");
    auto r = RunProcess(CB_GAME_BINARY, Headless(data, {"--seed", "7", "--report", report, "--telemetry-url",
                                                        telemetry.Url("/")}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string log = test::ReadFile(data.Path() / "game.log");
    EXPECT_NE(log.find("Entered scene GameScene"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(data.Path() / "res.pakvoab")) << "the working copy of the archive";

    std::string error;
    // The preferences are opened from the test process once the game has exited, so this reads
    // what really reached the disk.
    auto store = PreferenceStore::Open((data.Path() / "prefs.db").string(), &error);
    ASSERT_TRUE(store) << error;
    // Looping over the save order covers a key added there later without a change here.
    for (const char* key : GameRecordKeys::kSaveOrder) EXPECT_TRUE(store->HasKey(key)) << key;
    EXPECT_EQ(store->GetInt(GameRecordKeys::gameCount), 1);
    // Closes the test's own handle on prefs.db before the second start opens the same file.
    store.reset();

    // The login reached the server as a log record.
    bool login = false;
    for (auto& req : telemetry.Requests()) {
        // The record travels percent-encoded in the request target, so it is decoded before the
        // search.
        std::string decoded = test::PercentDecode(req.target);
        if (decoded.find("Login") != std::string::npos) login = true;
    }
    EXPECT_TRUE(login) << "requests: " << telemetry.RequestCount();

    auto j = nlohmann::json::parse(test::ReadFile(report));
    EXPECT_EQ(j["frames"], 120);
    EXPECT_EQ(j["seed"], 7);
    // 120 frames × 1/60 s = 2.0 s of game time, however long the run really took.
    EXPECT_NEAR(j["game_seconds"].get<double>(), 2.0, 1e-9) << "fixed 1/60 s steps";
    for (const char* key : {"result", "stage", "waves_cleared", "kills", "gold_earned", "peak_monsters",
                            "peak_bullets", "frame_ms"})
        EXPECT_TRUE(j.contains(key)) << key;

    // The second start on the same record goes home.
    fs::remove(data.Path() / "game.log");
    r = RunProcess(CB_GAME_BINARY, Headless(data));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    log = test::ReadFile(data.Path() / "game.log");
    EXPECT_NE(log.find("Entered scene StartScene"), std::string::npos) << log;
    // The first run's log was removed before this start, so a GameScene line found here could only
    // come from the second.
    EXPECT_EQ(log.find("Entered scene GameScene"), std::string::npos);
    // The home screens' mini maps are drawn from the packed maps and tile pictures.
    EXPECT_NE(log.find("Mini maps drawn for "), std::string::npos) << log;
    // The check above only proves that the line was written; this one rejects a count of zero. The
    // space after the 0 ends the number.
    EXPECT_EQ(log.find("Mini maps drawn for 0 "), std::string::npos) << log;
    EXPECT_EQ(log.find("has no mini map"), std::string::npos) << log;
    // The quote is left open after the prefix so that it matches any sprite whose name begins with
    // Tile_.
    EXPECT_EQ(log.find("Sprite \"Tile_"), std::string::npos) << "a tile picture is missing\n" << log;
}

// Packs a copy of the shipped content after `change` has edited it.
std::string PackChanged(const test::TempDir& dir, const std::function<void(const fs::path&)>& change) {
    // Edits go to a copy, so the source tree stays untouched. Use it once per folder: the copy has
    // no overwrite option and throws if the files already exist.
    fs::path content = dir.Path() / "content";
    fs::copy(fs::path(CB_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    change(content);
    std::string out = dir.File("changed.pakvoab");
    auto r = RunProcess(CB_PAK_BINARY, {"--content", content.string(), "--out", out});
    // EXPECT rather than ASSERT, since ASSERT returns without a value and this function returns a
    // string. The path comes back even when packing failed.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return out;
}

// The table is removed before packing, so the archive itself is well formed and the start fails
// only when the table is looked up.
TEST(Boot, AMissingTableStopsStartUpWithExitThreeNamingIt) {
    test::TempDir data;
    std::string archive = PackChanged(
        data, [](const fs::path& content) { fs::remove(content / "tables" / "MonsterGroup.json"); });
    auto r = RunProcess(CB_GAME_BINARY, Headless(data, {"--archive", archive}));
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("MonsterGroup"), std::string::npos) << r.err;
}

TEST(Boot, EncipheredTablesLoadWithTheRightKeyAndStopStartUpWithAWrongOne) {
    test::TempDir data;
    // The cipher tool is expected in the same folder as the pack tool.
    std::string tablecrypt = (fs::path(CB_PAK_BINARY).parent_path() / "tablecrypt").string();
    std::string archive = PackChanged(data, [&](const fs::path& content) {
        std::string table = (content / "tables" / "Stage.json").string();
        // Input and output are the same path, so the table is enciphered in place and packed under
        // its usual name.
        auto r = RunProcess(tablecrypt, {table, table});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    });
    // No key is passed here, so this start relies on the game's default key matching the tool's
    // default.
    auto ok = RunProcess(CB_GAME_BINARY, Headless(data, {"--archive", archive}));
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    // A fresh folder keeps the working copy and record of the successful start out of this one.
    test::TempDir other;
    auto bad =
        RunProcess(CB_GAME_BINARY, Headless(other, {"--archive", archive, "--table-key", "wrongkey!"}));
    EXPECT_EQ(bad.exitCode, 3) << bad.err;
    EXPECT_NE(bad.err.find("Stage"), std::string::npos) << bad.err;
}

TEST(Boot, BadStartsExitWithTheirCodeAndOneClearLine) {
    test::TempDir data;
    test::WriteFile(data.Path() / "garbage.pakvoab", "this is not a zip");
    // Code 2 stands for a command line that can't be accepted, code 3 for a start that fails
    // later, on the archive or on an unknown stage or hero. The code 3 rows go through Headless so
    // that their options parse and the run gets that far.
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{"--bogus"}, 2, "unknown option '--bogus'"},
        {{"--stage"}, 2, "--stage"},
        {{"--seed", "abc"}, 2, "--seed"},
        {{"--autoplay", "--battles", "0"}, 2, "--battles"},
        {Headless(data, {"--archive", data.File("missing.pakvoab")}), 3, "missing.pakvoab"},
        {Headless(data, {"--archive", data.File("garbage.pakvoab")}), 3, "garbage.pakvoab"},
        {Headless(data, {"--stage", "9"}), 3, "no stage 9"},
        {Headless(data, {"--stage", "1", "--hero", "77"}), 3, "no hero 77"},
    };
    for (auto& c : cases) {
        auto r = RunProcess(CB_GAME_BINARY, c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args[0] << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Usage text is expected only after a command-line error.
        if (c.code == 2) {
            EXPECT_NE(r.err.find("usage: chainblaze"), std::string::npos);
        }
    }
}

TEST(Boot, HelpPrintsUsageAndExitsZero) {
    auto r = RunProcess(CB_GAME_BINARY, {"--help"});
    EXPECT_EQ(r.exitCode, 0);
    // Requested help goes to standard output, unlike the usage shown with an error, which goes to
    // standard error.
    EXPECT_NE(r.out.find("--headless"), std::string::npos);
}

}  // namespace
}  // namespace cb
