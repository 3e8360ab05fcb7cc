// Dropped items: the weighted choice, pools per reward, the hero's pick-up through real trigger
// contacts, and the wave-end collection into the gold store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/characters/CharacterLinks.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/level/DropItem.h"
#include "battle/level/LevelBattle.h"
#include "platform/random/Random.h"

namespace cb {
namespace {

using test::BattleTables;
using test::BattleWorld;
using test::LevelBattle;

// Builds small inline tables whose drop lists each set up one case for the tests below, and the
// fixture hands them to the battle. CreateDropItem draws a reward by weight, Init places the item,
// and RecoveryDropItem returns it to the pool of its reward ID. From there an item is either
// picked up by the hero, which adds to the gold, or collected at the wave's end, which fills the
// gold store.
BattleTables Tables() {
    BattleTables t;
    // A drop list holds reward_weight pairs parted by "|". In "0_80|1001_20" the ID 0 has no
    // reward row, so 80 draws in 100 give nothing and 20 give reward 1001.
    t.Set("Monster", R"({"Data": [
        {"ID": 1, "MonsterID": 1, "Prefab": "M", "DropID": "0_80|1001_20"},
        {"ID": 2, "MonsterID": 2, "Prefab": "M", "DropID": "1001_1|2001_3"},
        {"ID": 3, "MonsterID": 3, "Prefab": "M", "DropID": "1003_1"},
        {"ID": 4, "MonsterID": 4, "Prefab": "M", "DropID": ""},
        {"ID": 5, "MonsterID": 5, "Prefab": "M", "DropID": "0_0"},
        {"ID": 6, "MonsterID": 6, "Prefab": "M", "DropID": "1001_-5|x_3|1003_1"}]})");
    // Parameter is the amount for gold: one pick-up of 1003 adds 12000. Two of them come to 24000,
    // which is over the gold store's limit.
    t.Set("BattleReward", R"({"Data": [
        {"ID": 1001, "Prefab": "Drop_Gold_Small", "Type": 1, "Parameter": 2},
        {"ID": 1003, "Prefab": "Drop_Gold_Large", "Type": 1, "Parameter": 12000},
        {"ID": 2001, "Prefab": "Drop_Health", "Type": 2, "Parameter": 25}]})");
    t.Set("Player",
          R"({"Data": [{"ID": 1, "RoleID": 1, "Prefab": "Tinker", "Hp": 100, "MoveSpeed": 45000}]})");
    return t;
}

// Records each event with its game time, from construction on, so it has to be created before the
// action under test. The listener captures this, so the object must stay where it was built.
struct GameEvents {
    EventListener<HeroGameEvents> listener;
    std::vector<std::pair<HeroGameEventTypes, double>> seen;  // type, game time
    GameEvents() {
        listener.Listen([this](const HeroGameEvents& e) { seen.emplace_back(e.EventType, Time::time()); });
    }
    int Count(HeroGameEventTypes t) const {
        int n = 0;
        for (auto& [type, at] : seen) n += type == t;
        return n;
    }
    // Gives the time of the first event of the type, or -1 if there was none, so check the count
    // before using it in a difference.
    double At(HeroGameEventTypes t) const {
        for (auto& [type, at] : seen)
            if (type == t) return at;
        return -1;
    }
};

class DropsTest : public ::testing::Test {
protected:
    DropsTest() : w(LevelBattle(Tables())) {
        w.EnablePhysics();
        // A fixed seed repeats the same draws on each run, which keeps the statistical bounds
        // below from failing now and then.
        Random::Instance().Seed(1234);
        GameObject* levelObj = w.engine.world.CreateObject("Level");
        w.level->Level = Ref<GameObject>(levelObj);
        button = w.engine.world.CreateObject("CrystalBoxBtn");
        button->transform().SetPosition({980, 260, 0});  // a screen point of the battle screen
        w.level->collectTarget = Ref<Transform>(&button->transform());
    }
    // The hero is placed and initialised before the battle manager is given it as the current
    // character.
    HeroCharacter* MakeHero(Vec3 at) {
        GameObject* obj = w.engine.Instantiate("Tinker");
        obj->transform().SetPosition(at);
        auto* hero = obj->GetComponent<HeroCharacter>();
        hero->Init();
        w.level->_character = Ref<HeroCharacter>(hero);
        return hero;
    }
    // Passes on the null of a draw that yields nothing. Only a real item is placed, so callers
    // have to check the result.
    DropItem* Drop(int64_t monster, Vec3 at) {
        DropItem* item = w.level->CreateDropItem(monster);
        if (item) item->Init(at);
        return item;
    }

    BattleWorld w;
    GameObject* button = nullptr;
};

TEST_F(DropsTest, ChoiceFollowsTheWeightsAndMissingRewardsDropNothing) {
    int none = 0, gold = 0;
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        DropItem* item = w.level->CreateDropItem(1);
        if (!item) {
            ++none;
            continue;
        }
        ++gold;
        EXPECT_EQ(item->_data.ID, 1001);
        // Returning the item on each pass keeps the active list from growing and lets the pool
        // serve the next draw.
        w.level->RecoveryDropItem(*item);
    }
    // Of 2000 draws about 1600 should give nothing. The bounds of 1500 and 1700 lie more than five
    // standard deviations (about 18 each) away.
    EXPECT_GT(none, n * 75 / 100);
    EXPECT_LT(none, n * 85 / 100);
    EXPECT_EQ(gold, n - none);
    // Empty lists and all-zero weights drop nothing; an unknown monster neither.
    EXPECT_EQ(w.level->CreateDropItem(4), nullptr);
    EXPECT_EQ(w.level->CreateDropItem(5), nullptr);
    EXPECT_EQ(w.level->CreateDropItem(99), nullptr);

    // Weights 1 : 3 between gold and health.
    int health = 0;
    for (int i = 0; i < 1000; ++i) {
        DropItem* item = w.level->CreateDropItem(2);
        ASSERT_NE(item, nullptr);
        health += item->_data.ID == 2001;
        w.level->RecoveryDropItem(*item);
    }
    // Three parts in four of 1000 draws is 750, with 50 allowed on either side.
    EXPECT_GT(health, 700);
    EXPECT_LT(health, 800);

    // A negative weight and a piece that is not two numbers are left out: the rest still drops.
    for (int i = 0; i < 20; ++i) {
        // Only "1003_1" is left of this monster's list, so each draw has to give 1003 and never
        // null.
        DropItem* item = w.level->CreateDropItem(6);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->_data.ID, 1003);
        w.level->RecoveryDropItem(*item);
    }
}

TEST_F(DropsTest, ARecycledItemIsReusedForTheSameReward) {
    DropItem* first = Drop(3, {1, 1, 0});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(w.level->DropItems().size(), 1u);
    w.level->RecoveryDropItem(*first);
    EXPECT_TRUE(w.level->DropItems().empty());
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_EQ(w.level->Drops().IdleCount(1003), 1u);

    // The count is taken while the first item lies idle. An unchanged count after the next drop
    // shows that no object was created.
    const size_t objects = w.engine.world.ObjectCount();
    DropItem* second = Drop(3, {4, 5, 0});
    EXPECT_EQ(second, first);
    EXPECT_EQ(w.engine.world.ObjectCount(), objects);
    EXPECT_TRUE(second->gameObject().activeSelf());
    EXPECT_EQ(second->transform().position(), Vec3(4, 5, 0));
    EXPECT_TRUE(w.level->Drops().IdleCount(1003) == 0u);
    // Two at once: the second is a new object.
    DropItem* third = Drop(3, {0, 0, 0});
    // The pool for 1003 is empty here because its one item is in use again.
    EXPECT_NE(third, second);
    EXPECT_EQ(w.level->DropItems().size(), 2u);
}

TEST_F(DropsTest, TheHeroPicksGoldUpThroughItsPickUpRange) {
    HeroCharacter* hero = MakeHero({10, 10, 0});
    GameEvents events;
    // Inside the pick-up radius (1.8) but clear of the body (0.35 + 0.2).
    DropItem* item = Drop(3, {11.2f, 10, 0});
    ASSERT_NE(item, nullptr);
    // The object is watched through its own reference, since its deactivation is what marks the
    // end of the pick-up.
    Ref<GameObject> obj(&item->gameObject());
    w.Frames(1);
    EXPECT_TRUE(item->_isPicking);
    EXPECT_FALSE(item->bForward);
    // The item lies 1.2 to the right of the hero, so the hop goes as far again on the other side:
    // 11.2 + (11.2 - 10) = 12.4.
    EXPECT_EQ(item->_target, Vec3(12.4f, 10, 0));  // mirrored about the pick-up trigger

    // It hops away first, then flies in, and the hero's body applies it.
    float furthest = 0;
    ASSERT_TRUE(w.RunUntil(
        [&] {
            furthest = std::max(furthest, item->transform().position().x);
            return !obj->activeSelf();
        },
        300));
    // The position is sampled between frames and may miss the exact turning point, hence 12.3
    // rather than 12.4.
    EXPECT_GT(furthest, 12.3f);
    // A pick-up by the hero goes straight to the gold and leaves the store alone, the reverse of
    // the wave-end collection.
    EXPECT_EQ(w.levelRecord().gold, 12000);
    EXPECT_EQ(w.levelRecord().goldStore, 0);
    EXPECT_EQ(events.Count(HeroGameEventTypes::RefreshGold), 1);
    EXPECT_TRUE(w.level->DropItems().empty());
    EXPECT_EQ(w.level->Drops().IdleCount(1003), 1u);
    (void)hero;
}

TEST_F(DropsTest, WaveEndCollectionFillsTheGoldStoreUpToItsLimit) {
    MakeHero({-50, -50, 0});  // far from the items
    // Set explicitly because the check on the opening time below adds these 3 seconds to the first
    // one.
    w.constants->WAIT_FOR_COLLECT_COMPLATE_SEC = 3;
    GameEvents events;
    DropItem* a = Drop(3, {0, 0, 0});
    DropItem* b = Drop(3, {1, 0, 0});
    DropItem* health = nullptr;
    // Monster 2 drops gold or health by weight, so it is drawn again until health comes up. Gold
    // drawn on the way goes back to the pool, which leaves exactly three items on the map.
    for (int i = 0; i < 50 && !health; ++i) {
        DropItem* d = w.level->CreateDropItem(2);
        if (d && d->_data.ID == 2001) {
            health = d;
            d->Init({2, 0, 0});
        } else if (d) {
            w.level->RecoveryDropItem(*d);
        }
    }
    ASSERT_TRUE(a && b && health);
    ASSERT_EQ(w.level->DropItems().size(), 3u);

    HeroGameEvents::Trigger(HeroGameEventTypes::CollectGold);  // what the battle screen does...
    const double collectAt = Time::time();
    w.level->CollectDropItems();  // ...on that event
    w.Frames(59);
    EXPECT_FALSE(a->_isCollecting);  // the routine waits a second first
    w.Frames(2);
    EXPECT_TRUE(a->_isCollecting);
    EXPECT_FALSE(health->_isCollecting);  // a restore does not fly

    ASSERT_TRUE(w.RunUntil([&] { return events.Count(HeroGameEventTypes::OpenFixUI) > 0; }, 60 * 6));
    // 12000 + 12000 would be 24000: the store stops at MAX_DROP_ITEM_COLLECTION_CNT.
    EXPECT_EQ(w.levelRecord().goldStore, w.constants->MAX_DROP_ITEM_COLLECTION_CNT);
    EXPECT_EQ(w.levelRecord().gold, 0);
    // Both gold items announce a refresh, even though the limit cuts the second one's amount
    // short.
    EXPECT_EQ(events.Count(HeroGameEventTypes::RefreshGoldStore), 2);
    EXPECT_TRUE(w.level->DropItems().empty());
    EXPECT_FALSE(health->gameObject().activeSelf());
    // One second before the flight plus three of waiting make four. The small tolerance absorbs
    // rounding in the summed frame times.
    EXPECT_GE(events.At(HeroGameEventTypes::OpenFixUI) - collectAt, 1.0 + 3.0 - 1e-6);
    // Running on shows that the routine opens the wave break once and does not repeat it.
    w.Frames(120);
    EXPECT_EQ(events.Count(HeroGameEventTypes::OpenFixUI), 1);
}

TEST_F(DropsTest, ItemsStillFlyingWhenTheRemovalReachesThemAddNothing) {
    MakeHero({-50, -50, 0});
    // With no waiting time the removal follows the start of the flight so closely that no item can
    // reach the button.
    w.constants->WAIT_FOR_COLLECT_COMPLATE_SEC = 0;
    GameEvents events;
    for (int i = 0; i < 4; ++i) Drop(3, {-5.0f + i, -10, 0});  // far from the button
    w.level->CollectDropItems();
    ASSERT_TRUE(w.RunUntil([&] { return events.Count(HeroGameEventTypes::OpenFixUI) > 0; }, 200));
    EXPECT_EQ(w.levelRecord().goldStore, 0);
    EXPECT_EQ(events.Count(HeroGameEventTypes::RefreshGoldStore), 0);
    EXPECT_TRUE(w.level->DropItems().empty());
    // The four items were out at the same time, so they are four objects, and all of them return
    // to the pool although none was credited.
    EXPECT_EQ(w.level->Drops().IdleCount(1003), 4u);
}

TEST_F(DropsTest, AnEmptyMapOpensTheWaveBreakASecondLater) {
    GameEvents events;
    const double start = Time::time();
    w.level->CollectDropItems();
    ASSERT_TRUE(w.RunUntil([&] { return events.Count(HeroGameEventTypes::OpenFixUI) > 0; }, 120));
    // With nothing to collect only the first second passes. The upper bound of 1.1 shows that no
    // collection wait is added.
    EXPECT_GE(events.At(HeroGameEventTypes::OpenFixUI) - start, 1.0 - 1e-6);
    EXPECT_LT(events.At(HeroGameEventTypes::OpenFixUI) - start, 1.1);
}

}  // namespace
}  // namespace cb
