// The game binary played by its built-in player through the screens: a whole seeded stage-1 battle,
// twice, to the same report; a run that goes home starts its battle from the home page; the loop
// from a fresh record over two battles and a restart; energy waited for on the simulated clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>

#include <nlohmann/json.hpp>

#include "app/Util.h"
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

// The lines of the log from the first one holding `from` on.
std::string From(const std::string& log, const std::string& from) {
    const size_t at = log.find(from);
    return at == std::string::npos ? std::string() : log.substr(at);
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

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(AutoplayRun, AStageOneBattleIsPlayedThroughTheScreensBackToTheStartScene) {
    Played p = PlayStage(1, 2, 72000);
    ASSERT_EQ(p.process.exitCode, 0) << p.process.err;
    ASSERT_TRUE(p.report.is_object()) << p.log;
    // Wave 1 and the first three wave breaks: every action a tap or a drag on a screen node.
    const size_t fourth = p.log.find("Autoplay: wave 4 starts");
    ASSERT_NE(fourth, std::string::npos) << p.log;
    const std::string breaks = p.log.substr(0, fourth);
    EXPECT_EQ(Count(breaks, "/Battle_Prepare/BottomArea/StartBtn/Btn_Standard (start)"), 4u) << breaks;
    // The guide's gift, the bag weapon dragged onto the empty slot, the fight style chosen.
    EXPECT_EQ(Count(breaks, "Autoplay: tap Main Camera/Canvas/ShopGuideWindow/Shop/RewardList/BuyWeapon/"),
              1u);
    EXPECT_GE(Count(breaks,
                    "/WeaponBag/List/Battle_Prepare_BagItem0 onto Main Camera/Canvas/Battle_Prepare/"
                    "Scroll/Content/WeaponSlot/SlotList/"),
              1u)
        << breaks;
    EXPECT_EQ(Count(breaks, "/StyleList/Content/Style_"), 1u) << breaks;
    EXPECT_NE(p.log.find("Autoplay: fight style"), std::string::npos);
    // The crystal box paid out through its button and dialog, the reward window tapped away.
    EXPECT_GE(Count(breaks, "(crystal box collect)"), 3u) << breaks;
    EXPECT_GE(Count(breaks, "Window_Reward/Bg"), 3u) << breaks;
    // The shop: opened, bought from, locked, closed.
    EXPECT_GE(Count(breaks, "/Battle_Prepare/ShopBtn (shop open"), 1u) << breaks;
    EXPECT_GE(Count(breaks, "/Btn_Buy (shop buy"), 1u) << breaks;
    EXPECT_GE(Count(breaks, "/Btn_Lock/Btn_Medium_Icon_Blue (shop lock)"), 1u) << breaks;
    EXPECT_GE(Count(breaks, "/Battle_Shop/BgBlack (shop close"), 3u) << breaks;
    EXPECT_EQ(breaks.find("had no effect"), std::string::npos) << breaks;
    EXPECT_EQ(breaks.find("did not come on screen"), std::string::npos) << breaks;
    // The result screen's quit button takes the run to the start scene, where it ends.
    const std::string end = From(p.log, "Autoplay: battle over");
    const size_t quit =
        end.find("Autoplay: tap Main Camera/Canvas/GameOverWindow/GameOver/QuitBtn/Btn_Standard");
    ASSERT_NE(quit, std::string::npos) << end;
    const size_t home = end.find("Entered scene StartScene", quit);
    ASSERT_NE(home, std::string::npos) << end;
    EXPECT_NE(end.find("Autoplay: 1 battle played; the run ends at the home screen", home),
              std::string::npos);
    const int cleared = p.report["waves_cleared"].get<int>();
    EXPECT_EQ(p.savedGold, 60 + 25 * cleared);
    EXPECT_EQ(p.savedExp, 20 + 8 * cleared);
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

// The player record in a data folder (read the way the game reads it at start-up).
struct SavedRecord {
    int32_t gold = -1, exp = -1, strength = -1;
    std::vector<int32_t> stages;
    size_t claimed = 0;         // progress rewards claimed
    int32_t supportLevels = 0;  // support levels bought, over all supports
};
SavedRecord ReadRecord(const test::TempDir& dir) {
    SavedRecord r;
    if (auto store = PreferenceStore::Open(dir.File("prefs.db"), nullptr)) {
        GameRecord record(store.get());
        record.Load();
        r.gold = record.gold;
        r.exp = record.exp;
        r.strength = record.strength;
        r.stages = record.unlockStageStates;
        r.claimed = record.progressRewardsGeted.size();
        for (const auto& [id, level] : record.supportInfos) r.supportLevels += level;
    }
    return r;
}

TEST(AutoplayRun, ARunThatWentHomeStartsItsBattleFromTheHomeScreen) {
    test::TempDir dir;
    // The first start enters the first battle; the second, without --stage, goes home, where the
    // player taps the start button.
    auto r = RunProcess(CB_GAME_BINARY, {"--headless", "--max-frames", "30", "--telemetry-url", "",
                                         "--data-dir", dir.Path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const SavedRecord before = ReadRecord(dir);
    std::string report = dir.File("report.json");
    r = RunProcess(CB_GAME_BINARY,
                   {"--headless", "--autoplay", "--seed", "3", "--max-frames", "72000", "--telemetry-url", "",
                    "--data-dir", dir.Path().string(), "--report", report});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto j = nlohmann::json::parse(test::ReadFile(report));
    EXPECT_LT(j["frames"].get<int64_t>(), 72000) << "the run ended by itself";
    ASSERT_EQ(j["battles"].size(), 1u) << j.dump(2);
    EXPECT_EQ(j["battles"][0]["stage"], 1);
    const std::string home = From(r.err, "Entered scene StartScene");
    EXPECT_NE(home.find("Autoplay: tap Main Camera/Canvas/Home/Home_Main/Btn_Start"), std::string::npos)
        << r.err;
    EXPECT_NE(From(home, "Btn_Start").find("Entered scene GameScene"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Autoplay: 1 battle played; the run ends at the home screen"), std::string::npos)
        << r.err;
    const SavedRecord after = ReadRecord(dir);
    EXPECT_EQ(after.gold, before.gold + j["battles"][0]["gold"].get<int32_t>());
    EXPECT_LT(after.strength, before.strength) << "the battle from home cost energy";
}

TEST(AutoplayRun, TheWholeLoopFromAFreshRecordSurvivesARestart) {
    test::TempDir dir;
    std::string report = dir.File("report.json");
    // First battle (free, entered at the first start), its result, home, the next stage's battle
    // from the home page, its result, home again.
    auto r = RunProcess(CB_GAME_BINARY, {"--headless", "--autoplay", "--battles", "2", "--seed", "4",
                                         "--max-frames", "150000", "--telemetry-url", "", "--data-dir",
                                         dir.Path().string(), "--report", report});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto j = nlohmann::json::parse(test::ReadFile(report));
    EXPECT_LT(j["frames"].get<int64_t>(), 150000) << "the run ended by itself";
    ASSERT_EQ(j["battles"].size(), 2u) << j.dump(2);
    const nlohmann::json& first = j["battles"][0];
    const nlohmann::json& second = j["battles"][1];
    EXPECT_EQ(first["stage"], 1);
    // The home page shows the newest unlocked stage: stage 2 after a won first battle.
    EXPECT_EQ(second["stage"], first["result"] == "victory" ? 2 : 1) << j.dump(2);
    for (const nlohmann::json* b : {&first, &second}) {
        const std::string result = (*b)["result"];
        EXPECT_TRUE(result == "victory" || result == "defeat");
        EXPECT_GT((*b)["gold"].get<int32_t>(), 0);
        EXPECT_GT((*b)["exp"].get<int32_t>(), 0);
    }

    // A restart reads what the run left.
    auto again = RunProcess(CB_GAME_BINARY, {"--headless", "--max-frames", "5", "--telemetry-url", "",
                                             "--data-dir", dir.Path().string()});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const SavedRecord saved = ReadRecord(dir);
    // At home after the first battle the player claimed what the stage's progress offered (through
    // the treasure box and the panel's claim button), and tapped the reward window away.
    const std::string home = From(r.err, "Entered scene StartScene");
    EXPECT_NE(home.find("/Home_Main/TreasureBox/Btn (progress open"), std::string::npos) << r.err;
    EXPECT_NE(home.find("Autoplay: progress reward"), std::string::npos) << r.err;
    EXPECT_NE(home.find("Window_Reward/Bg"), std::string::npos) << r.err;
    EXPECT_GT(saved.claimed, 0u);
    // With the first battle's gold the player bought a support on the support page (its navigation
    // button, the tile, the info window's upgrade button) and went back to the fight page before it
    // started the next battle.
    const std::string open =
        "Autoplay: tap Main Camera/Canvas/Home/Home_BottomNavigationBar/ButtonList/Btn_Support";
    const std::string back =
        "Autoplay: tap Main Camera/Canvas/Home/Home_BottomNavigationBar/ButtonList/Btn_Battle";
    const std::string atHome = home.substr(0, home.find("Entered scene GameScene"));
    ASSERT_NE(atHome.find(open), std::string::npos) << r.err;
    const std::string onPage = From(atHome, open);
    EXPECT_NE(onPage.find("/Home_Support/SupportItem/Content/Group_"), std::string::npos) << onPage;
    EXPECT_NE(onPage.find("/Home_Support/InfoWindow/Normal/Btn_Upgrade/Btn_Medium"), std::string::npos)
        << onPage;
    EXPECT_NE(onPage.find("Autoplay: support "), std::string::npos) << onPage;
    ASSERT_NE(onPage.find(back), std::string::npos) << onPage;
    EXPECT_NE(From(onPage, back).find("Home_Main/Btn_Start"), std::string::npos) << onPage;
    EXPECT_EQ(r.err.find("had no effect"), std::string::npos) << r.err;
    // Each level bought is in the record, and its price came out of the gold.
    int32_t spent = 0, bought = 0;
    for (size_t at = r.err.find("Autoplay: support "); at != std::string::npos;
         at = r.err.find("Autoplay: support ", at + 1)) {
        const size_t gold = r.err.find(", ", at);
        if (gold == std::string::npos || r.err.find(" bought (level ", at) > gold) continue;
        ++bought;
        spent += std::stoi(r.err.substr(gold + 2));
    }
    EXPECT_GE(bought, 1);
    EXPECT_EQ(saved.supportLevels, bought);
    EXPECT_GE(saved.gold, 0);
    // Gold: the two battles' rewards and the claimed progress rewards, less the supports bought.
    EXPECT_GE(saved.gold + spent, first["gold"].get<int32_t>() + second["gold"].get<int32_t>());
    EXPECT_EQ(saved.exp, first["exp"].get<int32_t>() + second["exp"].get<int32_t>());
    EXPECT_EQ(j["final_gold"], saved.gold);
    EXPECT_EQ(j["final_exp"], saved.exp);
    EXPECT_GE(j["final_level"].get<int>(), 1);
    // One paid battle out of the full 30 (the first battle is free); rewards and the clock may
    // have given energy back since.
    EXPECT_GE(saved.strength, 25);
    std::vector<int32_t> reported;
    for (const nlohmann::json& s : j["stage_progress"])
        reported.push_back(s["stage"].get<int32_t>() * 100 + s["progress"].get<int32_t>());
    EXPECT_EQ(saved.stages, reported);
}

// The first start on a fresh data folder (a few frames of the free first battle), then `change`
// applied to the record it saved. False (with a failure) when either step did not work.
template <typename Change>
bool FirstStartThenChange(const test::TempDir& dir, Change&& change) {
    auto r = RunProcess(CB_GAME_BINARY, {"--headless", "--max-frames", "30", "--telemetry-url", "",
                                         "--data-dir", dir.Path().string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto store = PreferenceStore::Open(dir.File("prefs.db"), nullptr);
    EXPECT_TRUE(store);
    if (r.exitCode != 0 || !store) return false;
    GameRecord record(store.get());
    record.Load();
    change(record);
    record.Save();
    return true;
}

TEST(AutoplayRun, WithoutEnergyThePlayerWaitsOnTheSimulatedClock) {
    test::TempDir dir;
    // No energy: five units (half an hour of the clock) short of a battle, more than the frame cap
    // of the run could wait out.
    ASSERT_TRUE(FirstStartThenChange(dir, [](GameRecord& record) {
        record.strength = 0;
        record.strengthCountDownStart = Util::GetCurrentUTCSecond();
    }));
    std::string report = dir.File("report.json");
    auto r = RunProcess(CB_GAME_BINARY,
                        {"--headless", "--autoplay", "--seed", "3", "--max-frames", "72000",
                         "--telemetry-url", "", "--data-dir", dir.Path().string(), "--report", report});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto j = nlohmann::json::parse(test::ReadFile(report));
    EXPECT_NE(r.err.find("Autoplay: waiting for energy (0/5)"), std::string::npos) << r.err;
    ASSERT_EQ(j["battles"].size(), 1u) << "the battle came once the energy had filled up\n" << r.err;
    EXPECT_LT(j["frames"].get<int64_t>(), 72000);
}

TEST(AutoplayRun, TheSupportsSwitchKeepsThePlayersGoldForTheBattle) {
    // A record with gold for several supports; with the switch the player goes straight to the
    // start button, without it to the support page first.
    for (bool supports : {false, true}) {
        test::TempDir dir;
        ASSERT_TRUE(FirstStartThenChange(dir, [](GameRecord& record) { record.gold = 5000; }));
        std::vector<std::string> args{
            "--headless", "--autoplay",      "--seed", "3",          "--max-frames",
            "1200",       "--telemetry-url", "",       "--data-dir", dir.Path().string()};
        if (!supports) args.push_back("--autoplay-no-supports");
        auto r = RunProcess(CB_GAME_BINARY, args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("Autoplay: tap Main Camera/Canvas/Home/Home_Main/Btn_Start"), std::string::npos)
            << r.err;
        const SavedRecord saved = ReadRecord(dir);
        if (supports) {
            EXPECT_GE(saved.supportLevels, 1) << r.err;
            EXPECT_LT(saved.gold, 5000);
        } else {
            EXPECT_EQ(saved.supportLevels, 0) << r.err;
            EXPECT_EQ(saved.gold, 5000);
            EXPECT_EQ(r.err.find("Btn_Support"), std::string::npos) << r.err;
        }
    }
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
