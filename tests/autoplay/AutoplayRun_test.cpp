// The game binary played by its built-in player: a whole seeded stage-1 battle, twice, to the same
// report; and a run that went home instead of into a battle ends by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>

#include <nlohmann/json.hpp>

#include "platform/storage/PreferenceStore.h"
#include "record/GameRecord.h"
#include "support/HttpTestServer.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

namespace cb {
namespace {

using test::RunProcess;

struct Played {
    test::ProcessResult process;
    nlohmann::json report;
    std::string log;
    // The player record the run left in its data folder.
    int32_t savedGold = -1, savedExp = -1;
    std::vector<int32_t> savedStages;
};

Played PlayStage(int stage, int seed, int64_t maxFrames, const std::string& telemetryUrl = "") {
    auto dir = std::make_shared<test::TempDir>();
    std::string report = dir->File("report.json");
    Played p;
    p.process = RunProcess(
        CB_GAME_BINARY, {"--headless", "--autoplay", "--stage", std::to_string(stage), "--seed",
                         std::to_string(seed), "--max-frames", std::to_string(maxFrames), "--telemetry-url",
                         telemetryUrl, "--data-dir", dir->Path().string(), "--report", report});
    p.log = test::ReadFile(dir->Path() / "game.log");
    if (std::filesystem::exists(report))
        p.report = nlohmann::json::parse(test::ReadFile(report), nullptr, false);
    if (auto store = PreferenceStore::Open(dir->File("prefs.db"), nullptr)) {
        GameRecord record(store.get());
        record.Load();
        p.savedGold = record.gold;
        p.savedExp = record.exp;
        p.savedStages = record.unlockStageStates;
    }
    return p;
}

TEST(AutoplayRun, ASeededStageOneBattleEndsAndPlaysTheSameTwice) {
    constexpr int64_t kCap = 72000;  // what play.sh allows
    // Two runs side by side, each in its own data folder.
    auto first = std::async(std::launch::async, [] { return PlayStage(1, 5, kCap); });
    auto second = std::async(std::launch::async, [] { return PlayStage(1, 5, kCap); });
    Played a = first.get(), b = second.get();
    ASSERT_EQ(a.process.exitCode, 0) << a.process.err;
    ASSERT_EQ(b.process.exitCode, 0) << b.process.err;
    ASSERT_TRUE(a.report.is_object()) << a.log;
    ASSERT_TRUE(b.report.is_object()) << b.log;

    const nlohmann::json& r = a.report;
    const std::string result = r.value("result", "");
    EXPECT_TRUE(result == "victory" || result == "defeat") << r.dump(2);
    EXPECT_LT(r["frames"].get<int64_t>(), kCap) << "the battle ended before the frame cap";
    EXPECT_EQ(r["stage"], 1);
    EXPECT_EQ(r["seed"], 5);
    EXPECT_GE(r["waves_cleared"].get<int>(), 1);
    EXPECT_LE(r["waves_cleared"].get<int>(), 10);
    if (result == "victory") {
        EXPECT_EQ(r["waves_cleared"], 10);
    }
    EXPECT_GT(r["kills"].get<int64_t>(), 0);
    EXPECT_GT(r["gold_earned"].get<int64_t>(), 0);
    EXPECT_GT(r["peak_monsters"].get<int64_t>(), 0);
    EXPECT_GT(r["peak_bullets"].get<int64_t>(), 0);
    EXPECT_NEAR(r["game_seconds"].get<double>(), r["frames"].get<double>() / 60.0, 1e-6)
        << "fixed 1/60 s steps";
    for (const char* k : {"mean", "p99", "max", "worst_wave", "worst_wave_p99", "worst_wave_max"})
        EXPECT_TRUE(r["frame_ms"].contains(k)) << k;
    // The worst wave is one that was fought, and its figures lie within the run's.
    const nlohmann::json& ms = r["frame_ms"];
    EXPECT_GE(ms["worst_wave"].get<int>(), 1);
    EXPECT_LE(ms["worst_wave"].get<int>(), 10);
    EXPECT_GT(ms["worst_wave_max"].get<double>(), 0);
    EXPECT_LE(ms["worst_wave_p99"].get<double>(), ms["worst_wave_max"].get<double>());
    EXPECT_LE(ms["worst_wave_max"].get<double>(), ms["max"].get<double>());
    EXPECT_NE(a.log.find("Autoplay: battle over"), std::string::npos) << a.log;
    // The result screen committed stage 1's "60|25" gold and "20|8" experience once: over the waves
    // cleared (a victory's ten, or a defeat's waves before the one lost).
    const int cleared = r["waves_cleared"].get<int>();
    EXPECT_EQ(a.savedGold, 60 + 25 * cleared) << a.log;
    EXPECT_EQ(a.savedExp, 20 + 8 * cleared) << a.log;
    EXPECT_EQ(a.log.find("is not added again"), std::string::npos) << a.log;
    if (result == "victory") {
        EXPECT_NE(std::find(a.savedStages.begin(), a.savedStages.end(), 200), a.savedStages.end())
            << "the victory opened stage 2";
    }

    nlohmann::json ra = a.report, rb = b.report;
    ra.erase("frame_ms");
    rb.erase("frame_ms");
    EXPECT_EQ(ra, rb) << "first:\n" << ra.dump(2) << "\nsecond:\n" << rb.dump(2);
}

TEST(AutoplayRun, TheTelemetryServerCannotChangeASeededRun) {
    // Seed 1 is one whose replay a silent server used to change (25,204 against 25,217 frames):
    // log requests ending at network-dependent frames reordered the game's routines.
    test::HttpTestServer answering;
    test::HttpTestServer silent;
    silent.SetReply(test::HttpTestReply::Never());
    const std::string fast = answering.Url("/"), quiet = silent.Url("/");
    auto first = std::async(std::launch::async, [&] { return PlayStage(1, 1, 72000, fast); });
    auto second = std::async(std::launch::async, [&] { return PlayStage(1, 1, 72000, quiet); });
    Played a = first.get(), b = second.get();
    ASSERT_EQ(a.process.exitCode, 0) << a.process.err;
    ASSERT_EQ(b.process.exitCode, 0) << b.process.err;
    ASSERT_TRUE(a.report.is_object()) << a.log;
    ASSERT_TRUE(b.report.is_object()) << b.log;
    EXPECT_GT(answering.AnsweredCount(), 3u) << "the answering server took part";
    EXPECT_GT(silent.RequestCount(), 3u) << "the silent server took part";
    nlohmann::json ra = a.report, rb = b.report;
    ra.erase("frame_ms");
    rb.erase("frame_ms");
    EXPECT_EQ(ra, rb) << "answering:\n" << ra.dump(2) << "\nsilent:\n" << rb.dump(2);
}

TEST(AutoplayRun, ARunThatWentHomeEndsByItself) {
    test::TempDir dir;
    // The first start enters the first battle; the second, without --stage, goes home.
    auto r = RunProcess(CB_GAME_BINARY, {"--headless", "--max-frames", "30", "--telemetry-url", "",
                                         "--data-dir", dir.Path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string report = dir.File("report.json");
    r = RunProcess(CB_GAME_BINARY, {"--headless", "--autoplay", "--max-frames", "6000", "--telemetry-url", "",
                                    "--data-dir", dir.Path().string(), "--report", report});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto j = nlohmann::json::parse(test::ReadFile(report));
    EXPECT_EQ(j["result"], "incomplete");
    EXPECT_LT(j["frames"].get<int64_t>(), 6000);
    EXPECT_NE(r.err.find("start it with --stage N"), std::string::npos) << r.err;
}

TEST(AutoplayRun, AReportThatCannotBeWrittenIsNamedInTheLog) {
    test::TempDir dir;
    std::string report = (dir.Path() / "no-such-folder" / "report.json").string();
    auto r = RunProcess(CB_GAME_BINARY, {"--headless", "--max-frames", "30", "--telemetry-url", "",
                                         "--data-dir", dir.Path().string(), "--report", report});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Cannot write the report to " + report), std::string::npos) << r.err;
}

}  // namespace
}  // namespace cb
