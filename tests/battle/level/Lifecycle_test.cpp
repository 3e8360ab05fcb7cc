// The battle's lifecycle: building it from the stage row, the wave clock and the level states, the
// game events it reacts to, and saving the stage progress between waves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/characters/HeroCharacter.h"
#include "battle/characters/PlayerMoveController.h"
#include "battle/level/LevelFixture.h"
#include "battle/weapons/WeaponTestMode.h"
#include "platform/log/Log.h"
#include "platform/storage/PreferenceStore.h"
#include "record/PlayerStore.h"
#include "support/TempDir.h"
#include "ui/battle/Battle_Main.h"

namespace cb {
namespace {

using test::LevelWorld;
using test::TableSet;

TableSet Tables(const std::string& battleTime) {
    TableSet t;
    t.Set("Stage", R"({"Data": [{"ID": 1, "Prefab": "TestLevel", "BattleTime": ")" + battleTime +
                       R"(", "PriceIndex": "10000|10800|12550", "ADBuy": "2000|2300|2600", "MaxPhase": 2},
                       {"ID": 2, "Prefab": "TestLevel", "BattleTime": "30000"}]})");
    t.Set("Player",
          R"({"Data": [{"ID": 1, "RoleID": 1, "Prefab": "TestHero", "Hp": 100, "MoveSpeed": 45000}]})");
    return t;
}

struct EventLog {
    EventListener<HeroGameEvents> listener;
    std::vector<HeroGameEvents> events;
    EventLog() {
        listener.Listen([this](const HeroGameEvents& e) { events.push_back(e); });
    }
    int Count(HeroGameEventTypes t) const {
        int n = 0;
        for (auto& e : events) n += e.EventType == t;
        return n;
    }
    const HeroGameEvents* Last(HeroGameEventTypes t) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->EventType == t) return &*it;
        return nullptr;
    }
};

class LifecycleTest : public ::testing::Test {
protected:
    void Build(const std::string& battleTime = "30000|45000") {
        w = std::make_unique<LevelWorld>(Tables(battleTime));
        w->templates["TestLevel"] = R"({"name": "TestLevel", "children": [
            {"name": "Enemies"},
            {"name": "CheckPoint_Player", "children": [{"name": "PlayerCheckPoint", "transform": {"position": [5, 6, 0]}}]}]})";
        w->templates["TestHero"] =
            R"({"name": "TestHero", "components": [{"type": "HeroCharacter", "CharacterType": 1}],
            "children": [{"name": "Model"}, {"name": "DamageTrigger"}]})";
        w->templates["Battle_Main_MoveTip"] = R"({"name": "Battle_Main_MoveTip"})";
        store = OpenPlayerStore(dir.Path());
        ASSERT_NE(store, nullptr);
        w->gameRecord().SetStore(store.get());
        w->gameRecord().Load();
        GameObject* ui = w->engine.world.CreateObject("Battle_Main");
        screen = ui->AddComponent<Battle_Main>();
        log = std::make_unique<EventLog>();
        w->level->Init();
        ASSERT_TRUE(w->RunUntil([&] { return level().CurrentLevelState == LevelStates::Prepare; }, 10));
    }
    HeroLevelManager& level() { return *w->level; }
    int RunUntilState(LevelStates s, int maxFrames) {
        for (int f = 0; f < maxFrames; ++f) {
            if (level().CurrentLevelState == s) return f;
            w->Frames(1);
        }
        return -1;
    }

    test::TempDir dir;
    std::unique_ptr<PreferenceStore> store;
    std::unique_ptr<LevelWorld> w;
    Battle_Main* screen = nullptr;
    std::unique_ptr<EventLog> log;
};

TEST(LevelConfig, WaveLengthsArePiecesOfBattleTimeInWholeSeconds) {
    struct Case {
        const char* battleTime;
        std::vector<int32_t> waves;
    };
    const std::vector<Case> cases = {
        {"30000|45000", {30, 45}},
        {"30999", {30}},
        {"999|1000|60000", {0, 1, 60}},
    };
    for (const Case& c : cases) {
        LevelWorld w(Tables(c.battleTime));
        w.templates["TestLevel"] = R"({"name": "TestLevel", "children": [{"name": "Enemies"}]})";
        w.templates["TestHero"] =
            R"({"name": "TestHero", "components": [{"type": "HeroCharacter", "CharacterType": 1}]})";
        w.level->Init();
        w.Frames(2);
        EXPECT_EQ(w.level->WaveTimes, c.waves) << c.battleTime;
        EXPECT_EQ(w.level->CurrentLevelId, 1);
        EXPECT_EQ(w.level->CurrentLevelName, "TestLevel");
        ASSERT_EQ(w.level->WavePriceIndexes.size(), 3u);
        EXPECT_FLOAT_EQ(w.level->WavePriceIndexes[2], 1.255f);
        EXPECT_EQ(w.level->RecommedRate, (std::vector<int32_t>{2000, 2300, 2600}));
        EXPECT_FLOAT_EQ(w.level->waveSec, static_cast<float>(c.waves[0]));
    }
}

TEST_F(LifecycleTest, InitialisationPlacesTheHeroAndWaitsForTheFirstWave) {
    Build();
    HeroCharacter* hero = level()._character.Get();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->transform().position(), Vec3(5, 6, 0));
    EXPECT_EQ(hero->RoleID, 1);
    EXPECT_EQ(level().CurrentHeroName, "TestHero");
    EXPECT_EQ(w->levelRecord().stage, 101);
    EXPECT_EQ(w->levelRecord().gold, 0);
    EXPECT_TRUE(level().prepareUI);
    EXPECT_TRUE(screen->initialised);
    ASSERT_NE(level().EnemiesRoot.Get(), nullptr);
    EXPECT_EQ(level().EnemiesRoot->gameObject().name, "Enemies");

    // Until the player starts, no time passes on the wave clock.
    w->Frames(300);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Prepare);
    EXPECT_FLOAT_EQ(level().waveSec, 30);
    EXPECT_FLOAT_EQ(level().totalSec, 0);
    EXPECT_EQ(log->Count(HeroGameEventTypes::UpdateUISec), 0);
}

TEST_F(LifecycleTest, TheHerosFirstStepStartsTheFirstWave) {
    Build();
    auto* controller = level()._character->gameObject().AddComponent<PlayerMoveController>();
    w->Frames(5);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Prepare);  // the joystick is untouched
    controller->joystick = [] { return Vec2(30, -40); };
    w->Frames(2);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Running);
    EXPECT_EQ(level().wave, 1);
    EXPECT_FALSE(level().prepareUI);
    EXPECT_EQ(log->Count(HeroGameEventTypes::GameStart), 1);
}

TEST_F(LifecycleTest, WavesEndInAFixAndTheLastInAVictory) {
    Build();
    screen->StartNextWave();
    ASSERT_EQ(level().CurrentLevelState, LevelStates::Running);
    const HeroGameEvents* start = log->Last(HeroGameEventTypes::GameStart);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->Wave, 1);
    EXPECT_EQ(start->MaxWave, 2);
    EXPECT_FLOAT_EQ(start->GameSec, 30);
    EXPECT_EQ(screen->shownColdDown, 30);

    const int frames = RunUntilState(LevelStates::Fix, 60 * 40);
    EXPECT_NEAR(frames, 30 * 60, 2);
    EXPECT_EQ(log->Count(HeroGameEventTypes::GameFix), 1);
    EXPECT_EQ(log->Count(HeroGameEventTypes::CollectGold), 1);
    EXPECT_EQ(log->Count(HeroGameEventTypes::GameWin), 0);
    EXPECT_EQ(w->levelRecord().stage, 102);
    EXPECT_FLOAT_EQ(level().totalSec, 0);

    // While the drops fly in there is no start button yet.
    screen->StartNextWave();
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Fix);
    EXPECT_EQ(level().wave, 1);

    // The collection ends with the wave break at least a second later, exactly once.
    ASSERT_TRUE(w->RunUntil([&] { return log->Count(HeroGameEventTypes::OpenFixUI) > 0; }, 200));
    w->Frames(120);
    EXPECT_EQ(log->Count(HeroGameEventTypes::OpenFixUI), 1);
    EXPECT_TRUE(screen->waveBreakOpen);
    EXPECT_EQ(screen->shownWave, 2);  // the coming wave
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Fix);

    screen->StartNextWave();
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Running);
    EXPECT_EQ(level().wave, 2);
    EXPECT_FLOAT_EQ(level().waveSec, 45);
    const int frames2 = RunUntilState(LevelStates::End, 60 * 50);
    EXPECT_NEAR(frames2, 45 * 60, 2);
    EXPECT_EQ(log->Count(HeroGameEventTypes::GameWin), 1);
    EXPECT_EQ(log->Count(HeroGameEventTypes::GameFix), 1);
    EXPECT_TRUE(screen->gameOverShown);
    EXPECT_TRUE(screen->gameOverWin);

    // In End nothing changes any more.
    screen->StartNextWave();
    HeroGameEvents::Trigger(HeroGameEventTypes::ToNextWave);
    w->Frames(60);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::End);
    EXPECT_EQ(level().wave, 2);
}

TEST_F(LifecycleTest, PauseStopsTheClocksOnlyWhileRunning) {
    Build();
    screen->StartNextWave();
    w->Frames(60);
    const float waveSec = level().waveSec, totalSec = level().totalSec;
    screen->PressPause();
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Pause);
    EXPECT_TRUE(screen->pauseShown);
    w->Frames(120);
    EXPECT_FLOAT_EQ(level().waveSec, waveSec);
    EXPECT_FLOAT_EQ(level().totalSec, totalSec);
    EXPECT_TRUE(level().Pause());
    screen->PressResume();
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Running);
    w->Frames(60);
    EXPECT_NEAR(level().waveSec, waveSec - 1.0f, 0.02f);
    EXPECT_NEAR(level().totalSec, totalSec + 1.0f, 0.02f);

    // Pausing between waves changes nothing.
    HeroGameEvents::Trigger(HeroGameEventTypes::ToolEndLevel);
    w->Frames(1);
    ASSERT_EQ(level().CurrentLevelState, LevelStates::Fix);
    HeroGameEvents::Trigger(HeroGameEventTypes::GamePause);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Fix);
    HeroGameEvents::Trigger(HeroGameEventTypes::GameUnPause);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Fix);
    w->Frames(2);
    EXPECT_GT(w->engine.clock.timeScale(), 0.0f);
}

TEST_F(LifecycleTest, ToolEndLevelEndsTheWaveOnTheNextFrame) {
    Build();
    screen->StartNextWave();
    w->Frames(30);
    HeroGameEvents::Trigger(HeroGameEventTypes::ToolEndLevel);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Running);
    w->Frames(1);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Fix);
    EXPECT_EQ(log->Count(HeroGameEventTypes::GameFix), 1);
}

TEST_F(LifecycleTest, TheWaveBreakSavesTheProgressNeverLowering) {
    Build("30000|30000|30000");
    ASSERT_EQ(w->gameRecord().unlockStageStates, (std::vector<int32_t>{100}));
    screen->StartNextWave();
    HeroGameEvents::Trigger(HeroGameEventTypes::ToolEndLevel);
    ASSERT_TRUE(w->RunUntil([&] { return log->Count(HeroGameEventTypes::OpenFixUI) > 0; }, 200));
    EXPECT_EQ(w->gameRecord().unlockStageStates, (std::vector<int32_t>{102}));
    // It reached the store.
    EXPECT_EQ(store->GetString("GameRecord_unlockStageStates"), "102|");

    // A higher recorded value stays.
    w->gameRecord().unlockStageStates = {105};
    screen->StartNextWave();
    HeroGameEvents::Trigger(HeroGameEventTypes::ToolEndLevel);
    ASSERT_TRUE(w->RunUntil([&] { return log->Count(HeroGameEventTypes::OpenFixUI) > 1; }, 200));
    EXPECT_EQ(w->gameRecord().unlockStageStates, (std::vector<int32_t>{105}));
}

TEST_F(LifecycleTest, HeroDeathEndsTheBattleAsLost) {
    Build();
    screen->StartNextWave();
    w->Frames(10);
    level().GameFailed();
    EXPECT_EQ(level().CurrentLevelState, LevelStates::End);
    EXPECT_TRUE(screen->gameOverShown);
    EXPECT_FALSE(screen->gameOverWin);
    const float waveSec = level().waveSec;
    w->Frames(60);
    EXPECT_FLOAT_EQ(level().waveSec, waveSec);
}

TEST_F(LifecycleTest, TheNextWaveWaitsForTheWaveEndCollection) {
    Build();
    screen->StartNextWave();
    HeroGameEvents::Trigger(HeroGameEventTypes::ToolEndLevel);
    w->Frames(1);
    ASSERT_EQ(level().CurrentLevelState, LevelStates::Fix);
    ASSERT_EQ(log->Count(HeroGameEventTypes::CollectGold), 1);
    EXPECT_TRUE(level().CollectingDrops());

    // A start while the drops still fly in (the hero's step, a key) is ignored, and the
    // collection goes on to open the wave break.
    HeroGameEvents::Trigger(HeroGameEventTypes::ToNextWave);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Fix);
    EXPECT_EQ(level().wave, 1);
    EXPECT_EQ(log->Count(HeroGameEventTypes::GameStart), 1);
    ASSERT_TRUE(w->RunUntil([&] { return log->Count(HeroGameEventTypes::OpenFixUI) > 0; }, 200));
    EXPECT_FALSE(level().CollectingDrops());
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Fix);

    HeroGameEvents::Trigger(HeroGameEventTypes::ToNextWave);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Running);
    EXPECT_EQ(level().wave, 2);
}

TEST_F(LifecycleTest, WeaponTestReturnsToTheStateItStartedFrom) {
    Build();
    auto* mode = level().gameObject().AddComponent<WeaponTestMode>();
    // Before the first wave: no time passes on the wave clock, before, during or after the test.
    HeroGameEvents::Trigger(HeroGameEventTypes::GameTestMode);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Test_Running);
    EXPECT_TRUE(mode->TestModeRun);
    w->Frames(30);
    HeroGameEvents::Trigger(HeroGameEventTypes::ExitTestMode);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Prepare);
    EXPECT_FALSE(mode->TestModeRun);
    w->Frames(30);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Prepare);
    EXPECT_EQ(level().wave, 0);
    EXPECT_FLOAT_EQ(level().waveSec, 30);

    // In a wave break; the next wave does not start while testing.
    screen->StartNextWave();
    HeroGameEvents::Trigger(HeroGameEventTypes::ToolEndLevel);
    ASSERT_TRUE(w->RunUntil([&] { return log->Count(HeroGameEventTypes::OpenFixUI) > 0; }, 200));
    HeroGameEvents::Trigger(HeroGameEventTypes::GameTestMode);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Test_Running);
    HeroGameEvents::Trigger(HeroGameEventTypes::ToNextWave);
    w->Frames(30);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Test_Running);
    EXPECT_EQ(level().wave, 1);
    HeroGameEvents::Trigger(HeroGameEventTypes::ExitTestMode);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Fix);
    screen->StartNextWave();
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Running);
    EXPECT_EQ(level().wave, 2);
    EXPECT_EQ(log->Count(HeroGameEventTypes::GameTestModeUIUpdate), 2);
}

TEST_F(LifecycleTest, WeaponTestIsRefusedMidWaveWhilePausedAndAfterTheEnd) {
    Build();
    auto* mode = level().gameObject().AddComponent<WeaponTestMode>();
    screen->StartNextWave();
    w->Frames(30);
    // Mid-wave: neither entering nor leaving changes anything, and the wave runs on to its end.
    HeroGameEvents::Trigger(HeroGameEventTypes::GameTestMode);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Running);
    EXPECT_FALSE(mode->TestModeRun);
    EXPECT_FALSE(mode->testNodes);
    HeroGameEvents::Trigger(HeroGameEventTypes::ExitTestMode);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Running);
    const float waveSec = level().waveSec;
    w->Frames(60);
    EXPECT_NEAR(level().waveSec, waveSec - 1.0f, 0.02f);

    screen->PressPause();
    for (auto e : {HeroGameEventTypes::GameTestMode, HeroGameEventTypes::ExitTestMode}) {
        HeroGameEvents::Trigger(e);
        EXPECT_EQ(level().CurrentLevelState, LevelStates::Pause);
    }
    screen->PressResume();
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Running);

    level().GameFailed();
    ASSERT_EQ(level().CurrentLevelState, LevelStates::End);
    for (auto e : {HeroGameEventTypes::GameTestMode, HeroGameEventTypes::ExitTestMode}) {
        HeroGameEvents::Trigger(e);
        EXPECT_EQ(level().CurrentLevelState, LevelStates::End);
    }
    EXPECT_FALSE(mode->TestModeRun);
    EXPECT_EQ(log->Count(HeroGameEventTypes::GameTestModeUIUpdate), 0);
}

TEST(LevelInit, AMissingHeroTemplateStopsBeforePrepare) {
    LevelWorld w(Tables("30000"));
    w.templates["TestLevel"] = R"({"name": "TestLevel", "children": [{"name": "Enemies"}]})";
    LogCapture capture;
    w.level->Init();
    w.Frames(5);
    EXPECT_EQ(w.level->CurrentLevelState, LevelStates::None);
    EXPECT_FALSE(w.level->_character);
    EXPECT_TRUE(capture.ContainsText("Hero template 'TestHero' could not be instanced"));
}

}  // namespace
}  // namespace cb
