// The spawn schedule: steps from the monster groups, repeating and one-off groups, positions away
// from the hero, one warning per frame, warnings turning into monsters, and the additive schedule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/characters/HeroCharacter.h"
#include "battle/level/LevelBattle.h"
#include "battle/level/RefreshNotice.h"
#include "platform/log/Log.h"
#include "platform/log/RepeatedLog.h"

namespace cb {
namespace {

using test::BattleTables;
using test::BattleWorld;
using test::LevelBattle;

// The three rows differ only in their IDs, so a MonsterId read back from the queue tells which
// group entry it came from.
const char* kMonsters = R"({"Data": [
    {"ID": 1, "MonsterID": 1, "Prefab": "TestMonster", "MovAI": 1, "MovAIValue": "0|0|0", "Hp": 10, "Mov": 10000, "DropID": "0_100"},
    {"ID": 2, "MonsterID": 2, "Prefab": "TestMonster", "MovAI": 1, "MovAIValue": "0|0|0", "Hp": 10, "Mov": 10000, "DropID": "0_100"},
    {"ID": 3, "MonsterID": 3, "Prefab": "TestMonster", "MovAI": 1, "MovAIValue": "0|0|0", "Hp": 10, "Mov": 10000, "DropID": "0_100"}]})";

// Sets just the tables the schedule needs. Stage 1 has three waves of 30000 ms each, so a
// StartTime of 40000 lies beyond the wave it belongs to, which the carry-over test relies on.
BattleTables Tables(const std::string& groups) {
    BattleTables t;
    t.Set("Monster", kMonsters);
    t.Set("MonsterGroup", groups);
    t.Set("Stage", R"({"Data": [{"ID": 1, "Prefab": "TestLevel", "BattleTime": "30000|30000|30000"}]})");
    return t;
}

// Each test has to call Make before anything else: w is null until then, and level() dereferences
// it without a check.
class SpawnTest : public ::testing::Test {
protected:
    // Builds a level by hand instead of loading one: templates for monsters and warnings, an open
    // grid, the parent for spawned monsters and a player hero. The default hero position is far
    // outside the grid, so distance to the hero rules out no tile unless a test places the hero on
    // it.
    void Make(const std::string& groups, int gridW = 20, int gridH = 20, Vec2 heroAt = {-100, -100}) {
        w = std::make_unique<BattleWorld>(LevelBattle(Tables(groups)));
        w->templates["TestMonster"] =
            R"({"name": "TestMonster", "components": [{"type": "HeroCharacter", "CharacterType": 2}]})";
        w->templates["RefreshNotice"] = R"({"name": "RefreshNotice"})";
        // Selects the Stage row above and, in the group table, the rows with MapID 1.
        level().CurrentLevelId = 1;
        level().tiles = test::OpenGrid(gridW, gridH);
        level().GetBounds();
        GameObject* enemies = w->engine.world.CreateObject("Enemies");
        level().EnemiesRoot = Ref<Transform>(&enemies->transform());
        GameObject* hero = w->engine.world.CreateObject("Hero");
        hero->transform().SetPosition(Vec3(heroAt, 0));
        auto* c = hero->AddComponent<HeroCharacter>();
        c->CharacterType = HeroCharacterType::Player;
        level()._character = Ref<HeroCharacter>(c);
    }
    HeroLevelManager& level() { return *w->level; }
    // Copies the ids in queue order and leaves the queue untouched, so a test that checks again
    // later sees the earlier spawns too unless it drops them.
    std::vector<int32_t> QueuedIds() {
        std::vector<int32_t> ids;
        for (auto& n : level().Spawns().QueuedSpawns()) ids.push_back(n.MonsterId);
        return ids;
    }
    std::unique_ptr<BattleWorld> w;
};

// Rows 1 and 3 share StartTime 0 and become one step, row 2 becomes the second, and rows 4 and 5
// are left out because their wave or map differs. A Monster value lists id_count pieces split by
// "|", so "3_1|1_2" gives two one-off entries: one monster 3 and two of monster 1.
TEST_F(SpawnTest, GroupsWithOneStartTimeFormOneStepAndQueueInRowOrder) {
    Make(R"({"Data": [
        {"ID": 1, "MapID": 1, "Wave": 1, "StartTime": 0, "IntervalTime": 3000, "Monster": "2_2"},
        {"ID": 2, "MapID": 1, "Wave": 1, "StartTime": 5000, "IntervalTime": -1, "Monster": "1_1"},
        {"ID": 3, "MapID": 1, "Wave": 1, "StartTime": 0, "IntervalTime": -1, "Monster": "3_1|1_2"},
        {"ID": 4, "MapID": 1, "Wave": 2, "StartTime": 0, "IntervalTime": -1, "Monster": "1_1"},
        {"ID": 5, "MapID": 2, "Wave": 1, "StartTime": 0, "IntervalTime": -1, "Monster": "1_1"}]})");
    level().wave = 1;
    level().LoadRefreshConfigNew();
    ASSERT_EQ(level().Spawns().Steps().size(), 2u);
    EXPECT_EQ(level().Spawns().Steps()[0].refreshSec, 0);
    EXPECT_EQ(level().Spawns().Steps()[0].monsters.size(), 1u);
    EXPECT_EQ(level().Spawns().Steps()[0].onceMonsters.size(), 2u);
    // The interval is converted to seconds (3000 becomes 3.0), while refreshSec keeps the table's
    // milliseconds, as the 5000 checked below shows.
    EXPECT_FLOAT_EQ(level().Spawns().Steps()[0].monsters[0].intervalSec, 3.0f);
    EXPECT_EQ(level().Spawns().Steps()[1].refreshSec, 5000);

    level().CheckRefresh(1.0f / 60);
    // One-off groups first (row order, each entry's monsters together), then the repeating ones.
    EXPECT_EQ(QueuedIds(), (std::vector<int32_t>{3, 1, 1, 2, 2}));
    // Starting a step takes it out of the pending list, so two steps become one; its repeating
    // groups go on from the current step.
    EXPECT_EQ(level().Spawns().Steps().size(), 1u);
}

// Calls CheckRefresh directly for 420 frames of 1/60 s, about 7 s. No engine frame runs, so
// nothing turns queue entries into warnings and the queue just grows.
TEST_F(SpawnTest, RepeatingGroupSpawnsEveryIntervalOneOffGroupOnce) {
    Make(R"({"Data": [
        {"ID": 1, "MapID": 1, "Wave": 1, "StartTime": 0, "IntervalTime": 2000, "Monster": "2_1"},
        {"ID": 2, "MapID": 1, "Wave": 1, "StartTime": 0, "IntervalTime": -1, "Monster": "1_1"}]})");
    level().wave = 1;
    level().LoadRefreshConfigNew();
    std::vector<float> spawnsOf2;
    int spawnsOf1 = 0;
    const float dt = 1.0f / 60;
    float t = 0;
    for (int frame = 0; frame < 60 * 7; ++frame) {
        t += dt;
        // Entries from this index on were added by this frame's check, which lets each spawn be
        // stamped with the time t.
        size_t before = level().Spawns().QueuedSpawns().size();
        level().CheckRefresh(t);
        for (size_t i = before; i < level().Spawns().QueuedSpawns().size(); ++i) {
            if (level().Spawns().QueuedSpawns()[i].MonsterId == 2)
                spawnsOf2.push_back(t);
            else
                ++spawnsOf1;
        }
    }
    EXPECT_EQ(spawnsOf1, 1);
    ASSERT_EQ(spawnsOf2.size(), 4u);  // at the start, then at least 2 s apart: ~0, ~2, ~4, ~6
    EXPECT_NEAR(spawnsOf2[0], dt, 1e-4);
    for (size_t i = 1; i < spawnsOf2.size(); ++i) {
        EXPECT_GE(spawnsOf2[i] - spawnsOf2[i - 1], 2.0f - 1e-4f);
        // The interval is tested once per frame, so a spawn can come up to one frame late but not
        // early; the small tolerance covers the rounding in the summed t.
        EXPECT_LT(spawnsOf2[i] - spawnsOf2[i - 1], 2.0f + dt + 1e-4f);
    }
}

// The search is repeated 50 times so that the limits are checked on many results, not on one lucky
// pick.
TEST_F(SpawnTest, PositionsAvoidTheHeroAndStayInsideTheCorners) {
    Make(R"({"Data": []})", 30, 30, {15, 15});
    const float playerRadius = GameConst().REFRESH_PLAYER_RADIUS;
    const float pointRadius = GameConst().REFRESH_POINT_RADIUS;
    for (int i = 0; i < 50; ++i) {
        std::vector<Vec2> ps = level().FindRefreshMonsterPos();
        ASSERT_FALSE(ps.empty());
        for (Vec2 p : ps) {
            EXPECT_GT(p.x, 0.5f);
            EXPECT_GT(p.y, 0.5f);
            EXPECT_LT(p.x, 29.5f);
            EXPECT_LT(p.y, 29.5f);
            // The centre is at least playerRadius from the hero and a point may lie up to
            // pointRadius from the centre, back towards the hero, so the difference of the two is
            // the closest a point can come.
            EXPECT_GE(Vec2::Distance(p, {15, 15}), playerRadius - pointRadius - 1e-3f);
        }
        // All results lie within the point radius of one centre: no two are further than twice it.
        for (Vec2 a : ps)
            for (Vec2 b : ps) EXPECT_LE(Vec2::Distance(a, b), 2 * pointRadius + 1e-3f);
    }
    // Without a grid there is nowhere to spawn.
    level().tiles.reset();
    EXPECT_TRUE(level().FindRefreshMonsterPos().empty());
}

TEST_F(SpawnTest, MoreMonstersThanPositionsAreSkippedWithTheError) {
    // A 5 × 5 grid leaves a 3 × 3 inside the corners: nine positions, none shared.
    Make(
        R"({"Data": [{"ID": 1, "MapID": 1, "Wave": 1, "StartTime": 0, "IntervalTime": -1, "Monster": "1_12"}]})",
        5, 5);
    level().wave = 1;
    level().LoadRefreshConfigNew();
    LogCapture capture;
    level().CheckRefresh(0.1f);
    EXPECT_EQ(level().Spawns().QueuedSpawns().size(), 9u);
    // Said once, the other skips counted (the line can come every frame).
    EXPECT_EQ(capture.Count("None Position for Refresh Monster"), 1u);
    // Twelve monsters for nine positions leave three skips: one is logged and the other two are
    // counted as repeats.
    EXPECT_EQ(RepeatedLog::Repeats("None Position for Refresh Monster"), 2u);
    std::vector<std::pair<float, float>> seen;
    for (auto& n : level().Spawns().QueuedSpawns()) seen.emplace_back(n.pos.x, n.pos.y);
    std::sort(seen.begin(), seen.end());
    // std::unique finds only neighbouring duplicates, hence the sort before it; getting the end
    // back means no two monsters share a position.
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

TEST_F(SpawnTest, NoCandidateCentreSkipsTheSpawnButCountsIt) {
    // The hero stands in the middle of a small grid: every tile is too close.
    Make(
        R"({"Data": [{"ID": 1, "MapID": 1, "Wave": 1, "StartTime": 0, "IntervalTime": 1000, "Monster": "1_2"}]})",
        6, 6, {3, 3});
    level().wave = 1;
    level().LoadRefreshConfigNew();
    LogCapture capture;
    level().CheckRefresh(0.5f);
    EXPECT_TRUE(level().Spawns().QueuedSpawns().empty());
    EXPECT_EQ(capture.Count("None Position for Refresh Monster"), 1u);
    EXPECT_EQ(RepeatedLog::Repeats("None Position for Refresh Monster"), 1u);
    // The spawn time is recorded even though both monsters were skipped. Otherwise the group would
    // still be due and would try again on each following frame.
    EXPECT_FLOAT_EQ(level().Spawns().CurrentStep()->monsters[0].lastRefreshSec, 0.5f);
    level().CheckRefresh(1.0f);  // less than the interval since the counted spawn
    EXPECT_EQ(RepeatedLog::Repeats("None Position for Refresh Monster"), 1u);
}

// Follows queue entries through their whole life: queued, shown as a warning, turned into a
// monster, and the warning returned to the pool. Unlike the tests that call CheckRefresh, it runs
// whole frames, with the level state and wave time set by hand.
TEST_F(SpawnTest, OneWarningPerFrameThenMonstersAfterTheWarningTime) {
    Make(R"({"Data": []})");
    level().CurrentLevelState = LevelStates::Running;
    level().waveSec = 100;
    w->Frames(3);  // empty queue, no warnings: nothing happens
    EXPECT_TRUE(level().Spawns().ActiveNotices().empty());

    // Each entry has its own x, from 2 to 11, so every monster can be matched to its queue entry
    // at the end.
    for (int i = 0; i < 10; ++i) level().Spawns().QueueSpawn({Vec2(2.0f + i, 3.0f), 2});
    std::vector<size_t> active;
    for (int f = 0; f < 10; ++f) {
        w->Frames(1);
        active.push_back(level().Spawns().ActiveNotices().size());
    }
    // One more warning per frame up to ten also shows that none has ended while the others were
    // still starting.
    EXPECT_EQ(active, (std::vector<size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(level().Spawns().QueuedSpawns().empty());

    // REFRESH_NOTICE_SECOND after it started, each warning becomes a monster at its spot.
    Transform* enemies = level().EnemiesRoot.Get();
    // (Counted in frame times, so a frame either way of the exact second.)
    const int noticeFrames = static_cast<int>(GameConst().REFRESH_NOTICE_SECOND * 60);
    // Ten frames have already run since queueing, so this stops at noticeFrames - 2, just before
    // the first warning is due.
    w->Frames(noticeFrames - 12);
    EXPECT_EQ(enemies->childCount(), 0u);
    int waited = 0;
    // The limit of ten frames makes a monster that never appears fail the assertion below instead
    // of looping forever.
    while (enemies->childCount() == 0 && waited < 10) {
        w->Frames(1);
        ++waited;
    }
    ASSERT_EQ(enemies->childCount(), 1u);
    EXPECT_GE(waited, 1);
    EXPECT_LE(waited, 4);
    for (size_t expected = 2; expected <= 10; ++expected) {
        w->Frames(1);
        EXPECT_EQ(enemies->childCount(), expected);  // one monster per frame, as the warnings started
    }
    EXPECT_TRUE(level().Spawns().ActiveNotices().empty());
    EXPECT_EQ(level().Spawns().IdleNotices().size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        auto* m = enemies->GetChild(i)->gameObject().GetComponent<HeroCharacter>();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->RoleID, 2);
        // Numbering starts at 1 and follows the order of the queue, as do the children of the
        // enemies root.
        EXPECT_EQ(m->Unique, static_cast<int64_t>(i + 1));  // unique numbers in creation order
        EXPECT_EQ(m->transform().position(), Vec3(2.0f + i, 3.0f, 0));
    }

    // Warnings come back from the pool with the visual they made the first time.
    RefreshNotice* pooled = level().Spawns().IdleNotices().front();
    Ref<GameObject> visual = pooled->Anim;
    // Counted before the next warning starts: an unchanged count afterwards proves that neither
    // the notice nor its visual was created anew.
    const size_t objects = w->engine.world.ObjectCount();
    level().Spawns().QueueSpawn({Vec2(5, 5), 1});
    w->Frames(1);
    ASSERT_EQ(level().Spawns().ActiveNotices().size(), 1u);
    EXPECT_EQ(level().Spawns().ActiveNotices()[0], pooled);
    EXPECT_EQ(pooled->Anim, visual);
    EXPECT_EQ(w->engine.world.ObjectCount(), objects);
    EXPECT_EQ(visual->transform().position(), Vec3(5, 5, 0));
}

// The same time is passed three times, so the clock does not move and each further step comes from
// the extra call alone.
TEST_F(SpawnTest, AtMostOneStepStartsPerFrameEvenWhenSeveralAreDue) {
    Make(R"({"Data": [
        {"ID": 1, "MapID": 1, "Wave": 1, "StartTime": 0, "IntervalTime": -1, "Monster": "1_1"},
        {"ID": 2, "MapID": 1, "Wave": 1, "StartTime": 1000, "IntervalTime": -1, "Monster": "2_1"},
        {"ID": 3, "MapID": 1, "Wave": 1, "StartTime": 2000, "IntervalTime": -1, "Monster": "3_1"}]})");
    level().wave = 1;
    level().LoadRefreshConfigNew();
    // A long frame: all three steps are due at once; they start one per frame, in order.
    level().CheckRefresh(5.0f);
    EXPECT_EQ(QueuedIds(), (std::vector<int32_t>{1}));
    EXPECT_EQ(level().Spawns().Steps().size(), 2u);
    level().CheckRefresh(5.0f);
    EXPECT_EQ(QueuedIds(), (std::vector<int32_t>{1, 2}));
    level().CheckRefresh(5.0f);
    EXPECT_EQ(QueuedIds(), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(SpawnTest, AStepBeyondTheWaveCarriesIntoTheNextWave) {
    Make(R"({"Data": [
        {"ID": 1, "MapID": 1, "Wave": 1, "StartTime": 0, "IntervalTime": -1, "Monster": "1_1"},
        {"ID": 2, "MapID": 1, "Wave": 1, "StartTime": 40000, "IntervalTime": -1, "Monster": "3_1"},
        {"ID": 3, "MapID": 1, "Wave": 2, "StartTime": 0, "IntervalTime": -1, "Monster": "2_1"},
        {"ID": 4, "MapID": 1, "Wave": 2, "StartTime": 40000, "IntervalTime": -1, "Monster": "2_1"}]})");
    level().wave = 1;
    level().LoadRefreshConfigNew();
    for (float t = 0.1f; t <= 30; t += 0.1f) level().CheckRefresh(t);
    EXPECT_EQ(QueuedIds(), (std::vector<int32_t>{1}));
    ASSERT_EQ(level().Spawns().Steps().size(), 1u);  // the 40 s step is still pending
    // Empties the queue but leaves the pending steps alone, so later checks see new spawns only.
    level().Spawns().DropQueuedSpawns();

    // The next wave adds its groups; the pending step merges with the wave's own 40 s step.
    level().wave = 2;
    // Loading adds to the pending steps instead of replacing them. Wave 2's start step goes in
    // front of the carried one, and the two 40000 groups share a step.
    level().LoadRefreshConfigNew();
    ASSERT_EQ(level().Spawns().Steps().size(), 2u);
    EXPECT_EQ(level().Spawns().Steps()[1].onceMonsters.size(), 2u);
    level().CheckRefresh(0.1f);
    EXPECT_EQ(QueuedIds(), (std::vector<int32_t>{2}));
    level().Spawns().DropQueuedSpawns();
    for (float t = 0.2f; t < 39.9f; t += 0.1f) level().CheckRefresh(t);
    EXPECT_TRUE(level().Spawns().QueuedSpawns().empty());
    level().CheckRefresh(40.0f);
    // The carried group (monster 3) comes before the one wave 2 added to the same step.
    EXPECT_EQ(QueuedIds(), (std::vector<int32_t>{3, 2}));
}

TEST_F(SpawnTest, TheLastStepStaysCurrentIntoTheNextWave) {
    Make(R"({"Data": [
        {"ID": 1, "MapID": 1, "Wave": 1, "StartTime": 0, "IntervalTime": 1000, "Monster": "1_1"},
        {"ID": 2, "MapID": 1, "Wave": 2, "StartTime": 5000, "IntervalTime": -1, "Monster": "2_1"}]})");
    level().wave = 1;
    level().LoadRefreshConfigNew();
    level().CheckRefresh(0.5f);
    level().CheckRefresh(1.5f);
    EXPECT_EQ(level().Spawns().QueuedSpawns().size(), 2u);
    level().Spawns().DropQueuedSpawns();
    // Wave 2's clock restarts at 0: the wave-1 step is still current, but its last spawn was at
    // 1.5 s, so it spawns again once the new clock passes 2.5 s.
    level().wave = 2;
    level().LoadRefreshConfigNew();
    level().CheckRefresh(1.0f);
    EXPECT_TRUE(level().Spawns().QueuedSpawns().empty());
    level().CheckRefresh(2.5f);
    EXPECT_EQ(QueuedIds(), (std::vector<int32_t>{1}));
    // A due step is taken before the current one's repeats: monster 1 is 2.5 s past its last
    // spawn, yet only monster 2 is added.
    level().CheckRefresh(5.0f);  // the wave-2 step replaces it
    EXPECT_EQ(QueuedIds(), (std::vector<int32_t>{1, 2}));
    // The new step has no repeating group, and monster 1's group ended with its step, so nothing
    // more is queued.
    level().CheckRefresh(9.0f);
    EXPECT_EQ(level().Spawns().QueuedSpawns().size(), 2u);
}

// Two frames turn two of the four entries into warnings. Clearing must then deal with both halves:
// the entries still queued are dropped, and the running warnings go back to the pool with their
// visuals hidden.
TEST_F(SpawnTest, EndingWarningsEarlyCreatesNoMonster) {
    Make(R"({"Data": []})");
    level().CurrentLevelState = LevelStates::Running;
    level().waveSec = 100;
    for (int i = 0; i < 4; ++i) level().Spawns().QueueSpawn({Vec2(2.0f + i, 3.0f), 1});
    w->Frames(2);
    ASSERT_EQ(level().Spawns().ActiveNotices().size(), 2u);
    level().ClearRefreshNotices();
    EXPECT_TRUE(level().Spawns().QueuedSpawns().empty());
    EXPECT_TRUE(level().Spawns().ActiveNotices().empty());
    EXPECT_EQ(level().Spawns().IdleNotices().size(), 2u);
    for (RefreshNotice* n : level().Spawns().IdleNotices()) EXPECT_FALSE(n->Anim->activeSelf());
    // Frames keep running after the clear, since an ended warning or a dropped entry must not
    // produce a monster later either.
    w->Frames(120);
    EXPECT_EQ(level().EnemiesRoot->childCount(), 0u);
}

TEST_F(SpawnTest, AMonsterWithoutARowIsNotCreated) {
    Make(R"({"Data": []})");
    LogCapture capture;
    EXPECT_EQ(level().CreateMonster({1, 1}, 99), nullptr);
    EXPECT_TRUE(capture.ContainsText("No Monster row 99"));
    // The failed creation uses up no unique number, so the counter stays at 0.
    EXPECT_EQ(level().LastMonsterUnique(), 0);
}

}  // namespace
}  // namespace cb
