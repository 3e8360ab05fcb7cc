// The battle's lifecycle: building it from the stage row, the wave clock and the level states, the
// game events it reacts to, and saving the stage progress between waves.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/characters/HeroHealth.h"
#include "battle/characters/HeroMovement.h"
#include "battle/characters/PlayerMoveController.h"
#include "battle/level/LevelBattle.h"
#include "battle/weapons/WeaponTestMode.h"
#include "platform/log/Log.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Image.h"
#include "record/PlayerStore.h"
#include "support/TempDir.h"
#include "ui/battle/Battle_Main.h"
#include "ui/battle/MovementKeys.h"

namespace cb {
namespace {

using test::BattleTables;
using test::BattleWorld;
using test::LevelBattle;

// Only stage 1 takes the given battle time: milliseconds for each wave, parted by bars. The prefab
// names in these tables must match the templates that the tests register, as the level finds its
// map, hero and monsters through them.
BattleTables Tables(const std::string& battleTime) {
    BattleTables t;
    // The price pieces are ten-thousandths, so 12550 becomes a price index of 1.255, while the
    // ADBuy pieces are read as plain whole numbers.
    t.Set("Stage", R"({"Data": [{"ID": 1, "Prefab": "TestLevel", "BattleTime": ")" + battleTime +
                       R"(", "PriceIndex": "10000|10800|12550", "ADBuy": "2000|2300|2600", "MaxPhase": 2},
                       {"ID": 2, "Prefab": "TestLevel", "BattleTime": "30000"}]})");
    t.Set("Player",
          R"({"Data": [{"ID": 1, "RoleID": 1, "Prefab": "TestHero", "Hp": 100, "MoveSpeed": 45000}]})");
    t.Set("Monster", R"({"Data": [{"ID": 1, "MonsterID": 1, "Prefab": "TestMonster", "MovAI": 1,
                       "MovAIValue": "0|0|0", "Hp": 10, "Mov": 10000, "DropID": "0_100"}]})");
    // Support 1 at level 1 gives 2 armour.
    t.Set("Buff", R"({"Data": [{"ID": 2011, "MaxStack": 1, "Value": "4_2", "Time": -1}]})");
    t.Set("Support", R"({"Data": [{"ID": 1, "SupportID": 1, "Lv": 0, "Buff": 0},
                       {"ID": 2, "SupportID": 1, "Lv": 1, "Buff": 2011}]})");
    return t;
}

// Records the game events in the order they arrive, from its construction on. The fixture makes it
// before the level is initialised, so events from the start of the battle are counted too.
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
    // The result points into the event list, and the next recorded event may move that list. Read
    // it before triggering anything more. It is null when no such event has come.
    const HeroGameEvents* Last(HeroGameEventTypes t) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->EventType == t) return &*it;
        return nullptr;
    }
};

// Members are destroyed in reverse order, and that order matters: the event log stops listening
// first, then the world goes while the store its records point to is still open, then the store
// closes before its temporary folder is removed.
class LifecycleTest : public ::testing::Test {
protected:
    // Brings a battle up to Prepare, with the first wave not yet started. Templates and records
    // have to be in place before Init, since the level builds itself from them. An ASSERT that
    // fails here ends only this function, not the test.
    void Build(const std::string& battleTime = "30000|45000") {
        w = std::make_unique<BattleWorld>(LevelBattle(Tables(battleTime)));
        w->templates["TestLevel"] = R"({"name": "TestLevel", "children": [
            {"name": "Enemies"},
            {"name": "CheckPoint_Player", "children": [{"name": "PlayerCheckPoint", "transform": {"position": [5, 6, 0]}}]}]})";
        w->templates["TestHero"] =
            R"({"name": "TestHero", "components": [{"type": "HeroCharacter", "CharacterType": 1}],
            "children": [{"name": "Model"}, {"name": "DamageTrigger"}]})";
        w->templates["Battle_Main_MoveTip"] = R"({"name": "Battle_Main_MoveTip"})";
        w->templates["TestMonster"] =
            R"({"name": "TestMonster", "components": [{"type": "HeroCharacter", "CharacterType": 2}]})";
        // The store lives in a fresh temporary folder, so each test starts without saved progress.
        store = OpenPlayerStore(dir.Path());
        ASSERT_NE(store, nullptr);
        w->gameRecord().SetStore(store.get());
        w->gameRecord().Load();
        GameObject* ui = w->engine.world.CreateObject("Battle_Main");
        screen = ui->AddComponent<Battle_Main>();
        log = std::make_unique<EventLog>();
        // The hook sits between Load and Init: earlier, Load could overwrite what it sets; later,
        // the level would already have been built without it.
        if (beforeInit) beforeInit();
        w->level->Init();
        // Init does not have to reach Prepare at once; ten frames are the limit for getting there.
        ASSERT_TRUE(w->RunUntil([&] { return level().CurrentLevelState == LevelStates::Prepare; }, 10));
    }
    HeroLevelManager& level() { return *w->level; }
    // Returns how many frames ran before the state was seen, 0 if it already held, or -1 if it was
    // not seen at the start of any of the maxFrames frames. Callers compare the number with the
    // length of a wave in frames.
    int RunUntilState(LevelStates s, int maxFrames) {
        for (int f = 0; f < maxFrames; ++f) {
            if (level().CurrentLevelState == s) return f;
            w->Frames(1);
        }
        return -1;
    }

    test::TempDir dir;
    std::unique_ptr<PreferenceStore> store;
    std::unique_ptr<BattleWorld> w;
    Battle_Main* screen = nullptr;
    std::unique_ptr<EventLog> log;
    std::function<void()> beforeInit;  // runs on the loaded records, before the battle starts
};

// The division drops the remainder: 30999 ms gives 30 seconds and 999 ms gives 0, so a piece below
// one second becomes a wave of no length but still keeps its place in the list.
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
        BattleWorld w(LevelBattle(Tables(c.battleTime)));
        w.templates["TestLevel"] = R"({"name": "TestLevel", "children": [{"name": "Enemies"}]})";
        w.templates["TestHero"] =
            R"({"name": "TestHero", "components": [{"type": "HeroCharacter", "CharacterType": 1}]})";
        w.level->Init();
        w.Frames(2);
        EXPECT_EQ(w.level->WaveTimes, c.waves) << c.battleTime;
        EXPECT_EQ(w.level->CurrentLevelId, 1);
        EXPECT_EQ(w.level->CurrentLevelName, "TestLevel");
        // An ASSERT, because the next line reads index 2 and must not run on a shorter list.
        ASSERT_EQ(w.level->WavePriceIndexes.size(), 3u);
        EXPECT_FLOAT_EQ(w.level->WavePriceIndexes[2], 1.255f);
        EXPECT_EQ(w.level->RecommedRate, (std::vector<int32_t>{2000, 2300, 2600}));
        // The clock is preset to the length of the first wave before any wave runs, which is 0 in
        // the last case.
        EXPECT_FLOAT_EQ(w.level->waveSec, static_cast<float>(c.waves[0]));
    }
}

// Covers both directions of the carry-over between battles: gold, gold store and fight style are
// reset, while supports bought earlier are kept and applied.
TEST_F(LifecycleTest, InitialisationPlacesTheHeroAndWaitsForTheFirstWave) {
    // What the last battle left behind: its gold, gold store and fight style, and a bought support.
    beforeInit = [&] {
        w->levelRecord().gold = 500;
        w->levelRecord().goldStore = 70;
        w->gameRecord().styleId = 3;
        w->gameRecord().supportInfos.Set(1, 1);
    };
    Build();
    HeroCharacter* hero = level()._character.Get();
    ASSERT_NE(hero, nullptr);
    // The position of PlayerCheckPoint in the TestLevel template.
    EXPECT_EQ(hero->transform().position(), Vec3(5, 6, 0));
    EXPECT_EQ(hero->RoleID, 1);
    EXPECT_EQ(level().CurrentHeroName, "TestHero");
    // The stage number is 100 for stage 1 plus the coming wave, so it is 101 here and turns to 102
    // when the first wave ends.
    EXPECT_EQ(w->levelRecord().stage, 101);
    EXPECT_EQ(w->levelRecord().gold, 0) << "a new battle starts without gold";
    EXPECT_EQ(w->levelRecord().goldStore, 0);
    EXPECT_EQ(w->gameRecord().styleId, 0) << "and without a fight style";
    // The bought support is on the hero from the start.
    EXPECT_EQ(hero->attribute->RealArmor, 2);
    EXPECT_TRUE(level().prepareUI);
    EXPECT_TRUE(screen->initialised);
    ASSERT_NE(level().EnemiesRoot.Get(), nullptr);
    EXPECT_EQ(level().EnemiesRoot->gameObject().name, "Enemies");

    // Until the player starts, no time passes on the wave clock.
    w->Frames(300);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Prepare);
    // The 300 frames above are five seconds, yet the countdown still shows its full 30.
    EXPECT_FLOAT_EQ(level().waveSec, 30);
    EXPECT_FLOAT_EQ(level().totalSec, 0);
    EXPECT_EQ(log->Count(HeroGameEventTypes::UpdateUISec), 0);
}

TEST_F(LifecycleTest, TheHerosFirstStepStartsTheFirstWave) {
    Build();
    // The controller is added only now, so nothing could have moved the hero during Build.
    auto* controller = level()._character->gameObject().AddComponent<PlayerMoveController>();
    w->Frames(5);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Prepare);  // the joystick is untouched
    // Only the stick being off its centre matters for the start; no button is pressed in this
    // test.
    controller->joystick = [] { return Vec2(30, -40); };
    w->Frames(2);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Running);
    EXPECT_EQ(level().wave, 1);
    EXPECT_FALSE(level().prepareUI);
    EXPECT_EQ(log->Count(HeroGameEventTypes::GameStart), 1);
}

// Follows a two-wave battle from start to finish. The first wave leads through Fix into the break;
// the second is the last, so it goes straight to End and sends no second GameFix.
TEST_F(LifecycleTest, WavesEndInAFixAndTheLastInAVictory) {
    Build();
    screen->StartNextWave();
    ASSERT_EQ(level().CurrentLevelState, LevelStates::Running);
    // The pointer is used only in the checks right below, before another event can be recorded.
    const HeroGameEvents* start = log->Last(HeroGameEventTypes::GameStart);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->Wave, 1);
    EXPECT_EQ(start->MaxWave, 2);
    EXPECT_FLOAT_EQ(start->GameSec, 30);
    EXPECT_EQ(screen->shownColdDown, 30);
    EXPECT_FALSE(level().prepareUI) << "the start button takes the movement hint away too";

    // The limit is 40 seconds for a wave of 30, so a clock running slow shows up as a wrong count
    // rather than a timeout. Thirty seconds are 1800 frames; the tolerance of two absorbs rounding
    // in the summed time steps and the frame in which the change is noticed.
    const int frames = RunUntilState(LevelStates::Fix, 60 * 40);
    EXPECT_NEAR(frames, 30 * 60, 2);
    EXPECT_EQ(log->Count(HeroGameEventTypes::GameFix), 1);
    EXPECT_EQ(log->Count(HeroGameEventTypes::CollectGold), 1);
    EXPECT_EQ(log->Count(HeroGameEventTypes::GameWin), 0);
    EXPECT_EQ(w->levelRecord().stage, 102);
    // The running total starts again at zero with each wave end, while waveSec is set anew by the
    // next start.
    EXPECT_FLOAT_EQ(level().totalSec, 0);

    // While the drops fly in there is no start button yet.
    screen->StartNextWave();
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Fix);
    EXPECT_EQ(level().wave, 1);

    // The collection ends with the wave break at least a second later, exactly once.
    ASSERT_TRUE(w->RunUntil([&] { return log->Count(HeroGameEventTypes::OpenFixUI) > 0; }, 200));
    // Two more seconds of frames would bring a repeated OpenFixUI to light, which stopping at the
    // first one could not.
    w->Frames(120);
    EXPECT_EQ(log->Count(HeroGameEventTypes::OpenFixUI), 1);
    EXPECT_TRUE(screen->waveBreakOpen);
    EXPECT_EQ(screen->shownWave, 2);  // the coming wave
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Fix);

    screen->StartNextWave();
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Running);
    EXPECT_EQ(level().wave, 2);
    EXPECT_FLOAT_EQ(level().waveSec, 45);
    // The second wave takes its own piece of the battle time: 45 seconds, or 2700 frames, within a
    // limit of 3000.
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

// The pause has two parts, the level state and the time scale of the game clock. The test checks
// that both change together on pause and resume, and that neither is touched by pause events
// between waves.
TEST_F(LifecycleTest, PauseStopsTheClocksOnlyWhileRunning) {
    Build();
    screen->StartNextWave();
    w->Frames(60);
    // Taken after one second of play, so that both clocks have moved off their starting values and
    // a reset would show.
    const float waveSec = level().waveSec, totalSec = level().totalSec;
    screen->PressPause();
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Pause);
    EXPECT_TRUE(screen->pauseShown);
    EXPECT_EQ(w->engine.clock.timeScale(), 0.0f) << "the game clock stands while paused";
    // The engine still runs its frames during the pause. Two seconds of them must leave both
    // clocks unchanged.
    w->Frames(120);
    EXPECT_FLOAT_EQ(level().waveSec, waveSec);
    EXPECT_FLOAT_EQ(level().totalSec, totalSec);
    EXPECT_TRUE(level().Pause());
    EXPECT_EQ(w->engine.clock.timeScale(), 0.0f);
    screen->PressResume();
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Running);
    EXPECT_EQ(w->engine.clock.timeScale(), 1.0f);
    w->Frames(60);
    // Sixty frames are one second. The tolerance of 0.02 is slightly more than one frame of 0.0167
    // seconds, so the paused two seconds could not hide in it.
    EXPECT_NEAR(level().waveSec, waveSec - 1.0f, 0.02f);
    EXPECT_NEAR(level().totalSec, totalSec + 1.0f, 0.02f);

    // Pausing between waves changes nothing.
    HeroGameEvents::Trigger(HeroGameEventTypes::ToolEndLevel);
    // The event alone does not end the wave; the state changes in the following frame.
    w->Frames(1);
    ASSERT_EQ(level().CurrentLevelState, LevelStates::Fix);
    HeroGameEvents::Trigger(HeroGameEventTypes::GamePause);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Fix);
    HeroGameEvents::Trigger(HeroGameEventTypes::GameUnPause);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Fix);
    w->Frames(2);
    // A pause event that is ignored must not have stopped the clock either, or the collection of
    // the drops would never finish.
    EXPECT_GT(w->engine.clock.timeScale(), 0.0f);
}

// The event only asks for the end. The state is still Running directly after it, so other
// listeners see a running wave, and the level acts on the request in its next update.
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

// Progress is saved when the wave break opens, not when the wave ends, which is why the test waits
// for OpenFixUI before it reads the record.
TEST_F(LifecycleTest, TheWaveBreakSavesTheProgressNeverLowering) {
    // Three waves, so that the second one also ends in a break; with two it would end in a
    // victory.
    Build("30000|30000|30000");
    // A fresh record holds 100 for stage 1, meaning no wave of it has been finished.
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
    // The log still holds the event of the first break, so the second has come only when the count
    // exceeds one. By then the stage stands at 103, which is lower than the recorded 105 and must
    // not replace it.
    ASSERT_TRUE(w->RunUntil([&] { return log->Count(HeroGameEventTypes::OpenFixUI) > 1; }, 200));
    EXPECT_EQ(w->gameRecord().unlockStageStates, (std::vector<int32_t>{105}));
}

// GameFailed is called directly here, so the test covers what follows the hero's death and not the
// damage that leads to it. The state changes within the call, without waiting for a frame.
TEST_F(LifecycleTest, HeroDeathEndsTheBattleAsLost) {
    Build();
    screen->StartNextWave();
    w->Frames(10);
    level().GameFailed();
    EXPECT_EQ(level().CurrentLevelState, LevelStates::End);
    EXPECT_TRUE(screen->gameOverShown);
    EXPECT_FALSE(screen->gameOverWin);
    // The countdown has to freeze in End, or the lost battle could still run into a wave end.
    const float waveSec = level().waveSec;
    w->Frames(60);
    EXPECT_FLOAT_EQ(level().waveSec, waveSec);
}

// A stand-in projectile: the registry only needs its update.
class IdleBullet : public BulletBase {
public:
    void OnUpdate() override {}
};

TEST_F(LifecycleTest, TheWaveEndClearsMonstersAndBulletsAndIdlesTheHero) {
    Build();
    screen->StartNextWave();
    w->Frames(5);
    // References rather than plain pointers, because the level may destroy the monsters; a
    // reference to a destroyed object tests as false.
    std::vector<Ref<HeroCharacter>> monsters;
    for (int i = 0; i < 3; ++i) {
        HeroCharacter* m = level().CreateMonster({1.0f + i, 1}, 1);
        ASSERT_NE(m, nullptr);
        monsters.emplace_back(m);
    }
    ASSERT_EQ(level().EnemiesRoot->childCount(), 3u);
    for (int i = 0; i < 2; ++i) level().AddBullet(std::make_shared<IdleBullet>());
    ASSERT_EQ(level().BulletCount(), 2u);
    HeroCharacter* hero = level()._character.Get();
    // Put into WALKING by hand so that the IDLE found after the wave shows a change made by the
    // wave end.
    hero->ChangeState(HeroCharacterState::WALKING);

    HeroGameEvents::Trigger(HeroGameEventTypes::ToolEndLevel);
    w->Frames(1);
    ASSERT_EQ(level().CurrentLevelState, LevelStates::Fix);
    for (auto& m : monsters) {
        // The dead monsters still exist one frame after the wave, so their health can be read.
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->Health()->Dead()) << "every monster of the wave dies with it";
    }
    EXPECT_EQ(level().BulletCount(), 0u);
    EXPECT_EQ(hero->State, HeroCharacterState::IDLE);
}

// The field holds one of each thing that could outlive the battle: a living monster, a warning
// that has yet to become one, and a walking hero. Everything is cleared inside GameFailed, before
// another frame runs.
TEST_F(LifecycleTest, TheGameEndStopsTheHeroAndClearsTheField) {
    Build();
    screen->StartNextWave();
    w->Frames(5);
    HeroCharacter* monster = level().CreateMonster({2, 2}, 1);
    ASSERT_NE(monster, nullptr);
    Ref<HeroCharacter> kept(monster);
    // A queued spawn becomes a visible warning in the next frame, and a monster only later.
    level().Spawns().QueueSpawn({Vec2(3, 3), 1});
    w->Frames(1);
    ASSERT_EQ(level().Spawns().ActiveNotices().size(), 1u) << "a warning is showing";
    HeroCharacter* hero = level()._character.Get();
    hero->ChangeState(HeroCharacterState::WALKING);
    ASSERT_NE(hero->Movement(), nullptr);
    ASSERT_FALSE(hero->Movement()->Stop);

    level().GameFailed();
    EXPECT_EQ(level().CurrentLevelState, LevelStates::End);
    EXPECT_TRUE(hero->Movement()->Stop) << "the hero can no longer move";
    EXPECT_EQ(hero->State, HeroCharacterState::IDLE);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->Health()->Dead());
    EXPECT_TRUE(level().Spawns().ActiveNotices().empty());
    EXPECT_TRUE(level().Spawns().QueuedSpawns().empty());
    // Ten seconds give a warning that escaped the clearing time to run out and produce its
    // monster, which the loop below would find alive under the enemies' root.
    w->Frames(600);
    EXPECT_FALSE(hero->Health()->Dead()) << "no warning turned into a monster afterwards";
    for (Transform* child : level().EnemiesRoot->children())
        EXPECT_TRUE(child->gameObject().GetComponent<HeroCharacter>()->Health()->Dead());
}

// Healing belongs to the start of a wave. The hero is therefore hurt before each start, the first
// included, and has to be whole right after it.
TEST_F(LifecycleTest, EveryWaveStartsWithTheHeroAtFullHealth) {
    Build("30000|30000|30000");
    HeroCharacter* hero = level()._character.Get();
    for (int wave = 1; wave <= 3; ++wave) {
        SCOPED_TRACE(testing::Message() << "wave " << wave);
        if (wave > 1) {
            // A start is ignored until the break is open, and the damage would then not be healed.
            ASSERT_TRUE(w->RunUntil([&] { return screen->waveBreakOpen; }, 400));
        }
        // Hurt in the wave before (or before the first).
        hero->Health()->OnDamage(*hero, 40, false, 1);
        // The hit lands in full: 100 less 40 leaves 60. Without this check a hit that did nothing
        // would let the test pass.
        ASSERT_EQ(hero->attribute->CurrentHp, 60);
        screen->StartNextWave();
        ASSERT_EQ(level().wave, wave);
        EXPECT_EQ(hero->attribute->CurrentHp, 100);
        EXPECT_EQ(hero->attribute->CurrentHp, hero->attribute->RealMaxHp);
        // Ends the wave at once. After waves 1 and 2 this leads to a break, after wave 3 to the
        // victory, when the loop is done.
        HeroGameEvents::Trigger(HeroGameEventTypes::ToolEndLevel);
        w->Frames(1);
    }
}

// During Fix the same event is refused or accepted depending on whether the collection is still
// running. If it were accepted too early, wave 2 would be under way when the collection opens the
// break.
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

    // Nothing but the finished collection differs from the refused attempt above: the state was
    // Fix then as well.
    HeroGameEvents::Trigger(HeroGameEventTypes::ToNextWave);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Running);
    EXPECT_EQ(level().wave, 2);
}

// The level has to remember where the test began, since leaving must lead back to Prepare in the
// first half and to Fix in the second.
TEST_F(LifecycleTest, WeaponTestReturnsToTheStateItStartedFrom) {
    Build();
    // The mode listens on the level's own object, and both must agree: the level's state and
    // TestModeRun change together.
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
    // Half a second of frames shows that the refused start was not merely put off.
    w->Frames(30);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Test_Running);
    EXPECT_EQ(level().wave, 1);
    HeroGameEvents::Trigger(HeroGameEventTypes::ExitTestMode);
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Fix);
    screen->StartNextWave();
    EXPECT_EQ(level().CurrentLevelState, LevelStates::Running);
    EXPECT_EQ(level().wave, 2);
    // The test entered and left twice, which makes four events but two updates of the display: one
    // for each round.
    EXPECT_EQ(log->Count(HeroGameEventTypes::GameTestModeUIUpdate), 2);
}

// Goes through the states in which the test mode is closed: Running, Pause and End. Leaving is
// tried as well as entering, because an exit without a matching entry could otherwise restore a
// state that was never stored.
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
    // The countdown is compared over one second to show that the refused events left the wave
    // running, not just its state name.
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
    // No display update was sent either, so the refusal happens before anything is announced.
    EXPECT_EQ(log->Count(HeroGameEventTypes::GameTestModeUIUpdate), 0);
}

// The arrow or stick input is shared between the hero and the menu focus. The test walks through
// one battle and checks at each stage who owns it, and that the focus is dropped whenever the hero
// does.
TEST_F(LifecycleTest, TheMovementKeysSteerTheHeroOnlyWhileItCanWalk) {
    Build();
    GameObject* canvas = w->engine.world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* node = w->engine.world.CreateObject("Btn", &canvas->transform());
    node->AddComponent<UiImage>();
    auto* button = node->AddComponent<Button>();
    FocusNavigator focus;
    // The first step starts with a focused button, so letting go of it can be observed.
    focus.SetFocus(button);
    ASSERT_EQ(focus.focused(), button) << "a button the focus can hold";
    struct Step {
        const char* what;
        std::function<void()> act;
        bool heroWalks;
    };
    // The steps build on one another in a single battle, so their order must stay: resuming needs
    // the pause before it, and the break needs a running wave.
    const Step steps[] = {
        {"before the first wave", [] {}, true},
        {"during the wave", [&] { screen->StartNextWave(); }, true},
        {"paused", [&] { screen->PressPause(); }, false},
        {"resumed", [&] { screen->PressResume(); }, true},
        {"in the wave break", [&] { HeroGameEvents::Trigger(HeroGameEventTypes::ToolEndLevel); }, false},
    };
    for (const Step& step : steps) {
        step.act();
        // The wave break needs this frame, since ToolEndLevel takes effect in the next update.
        w->Frames(1);
        ShareMovementKeys(focus);
        EXPECT_EQ(MovementKeysSteerTheHero(), step.heroWalks) << step.what;
        EXPECT_EQ(focus.worldWantsMovementKeys, step.heroWalks) << step.what;
        if (step.heroWalks) {
            // In the first step and after the pause there is a focus to drop. During the wave it
            // is already empty and has to stay so.
            EXPECT_EQ(focus.focused(), nullptr) << step.what << ": a left-over focus is let go";
        } else {
            focus.SetFocus(button);  // the player moves the focus in a break
        }
    }
}

// Sets the level's state on one frame from inside the update pass. Made before the battle, it runs
// ahead of the hero's components in every pass.
class LevelStateSwitch : public Component {
public:
    HeroLevelManager* level = nullptr;
    uint64_t atFrame = 0;
    LevelStates to = LevelStates::None;
    void Update() override {
        // Acts on one exact frame and is idle on all others, so the owner sets the frame number
        // anew for each change.
        if (level && Time::frameCount() == atFrame) level->CurrentLevelState = to;
    }
};

// Every combatant reads the level's state where it stands, every time: a change made earlier in
// the same frame holds the hero in that very frame; a disabled battle manager pauses nothing, and
// enabled again it does.
TEST_F(LifecycleTest, TheHeroReadsTheLevelStateAsItStandsWithinTheFrame) {
    LevelStateSwitch* flip = nullptr;
    // The hook runs before Init creates the hero, which gives the switch its place ahead of the
    // hero in the update order. Created after Build, it would change the state only after the hero
    // had moved.
    beforeInit = [&] {
        flip = w->engine.world.CreateObject("Switch")->AddComponent<LevelStateSwitch>();
        flip->level = w->level;
    };
    Build();
    HeroCharacter* hero = level()._character.Get();
    ASSERT_NE(hero, nullptr);
    // The stick is held over for the whole test, so the hero moves in each frame in which nothing
    // stops it.
    hero->gameObject().AddComponent<PlayerMoveController>()->joystick = [] { return Vec2(30, -40); };
    w->Frames(3);
    ASSERT_EQ(level().CurrentLevelState, LevelStates::Running) << "the first step starts the wave";
    struct Step {
        const char* what;
        std::function<void()> act;  // before the frame
        LevelStates flipTo;         // set within the frame, before the hero moves
        bool walks;
    };
    // The fifth and sixth steps keep the state at Pause and change only whether the manager is
    // enabled. The hero walking in the fifth shows that the pause is taken from an enabled manager
    // and not from the state value alone.
    const Step steps[] = {
        {"running", [] {}, LevelStates::Running, true},
        {"paused within the frame", [] {}, LevelStates::Pause, false},
        {"still paused", [] {}, LevelStates::Pause, false},
        {"running again within the frame", [] {}, LevelStates::Running, true},
        {"paused, the manager disabled", [&] { level().SetEnabled(false); }, LevelStates::Pause, true},
        {"paused, the manager enabled again", [&] { level().SetEnabled(true); }, LevelStates::Pause, false},
        {"running", [] {}, LevelStates::Running, true},
    };
    for (const Step& step : steps) {
        step.act();
        // The counter names the last frame that ran, so one more is the frame that Frames(1) is
        // about to run.
        flip->atFrame = Time::frameCount() + 1;
        flip->to = step.flipTo;
        // Read just before the frame: one frame of walking is enough to make the position differ,
        // and a held hero must keep exactly the same one.
        const Vec2 before = hero->transform().position().xy();
        w->Frames(1);
        ASSERT_EQ(level().CurrentLevelState, step.flipTo) << step.what;
        EXPECT_EQ(hero->transform().position().xy() != before, step.walks) << step.what;
    }
}

// With the hero missing, the start stops with a logged error. The state stays None, so no start
// event can begin a wave without a hero.
TEST(LevelInit, AMissingHeroTemplateStopsBeforePrepare) {
    BattleWorld w(LevelBattle(Tables("30000")));
    w.templates["TestLevel"] = R"({"name": "TestLevel", "children": [{"name": "Enemies"}]})";
    // Created before Init so that it also catches messages logged during the call.
    LogCapture capture;
    w.level->Init();
    w.Frames(5);
    EXPECT_EQ(w.level->CurrentLevelState, LevelStates::None);
    EXPECT_FALSE(w.level->_character);
    EXPECT_TRUE(capture.ContainsText("Hero template 'TestHero' could not be instanced"));
}

}  // namespace
}  // namespace cb
