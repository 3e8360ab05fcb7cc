// The weapon test mode between waves: entering on GameTestMode (targets at the "TestNodes"
// children, the hero at its check point, one sample list per weapon fed by its emitter), sampling
// every 0.25 s of game time with at most 20 samples kept, and leaving on ExitTestMode.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "FiringBattle.h"
#include "app/HeroGameEvents.h"
#include "battle/characters/HeroHealth.h"
#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/EmitterBase.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "battle/weapons/WeaponTestMode.h"
#include "platform/time/Time.h"

namespace cb {
namespace {

using test::BattleWorld;
using test::FiringBattle;

// Each round reports i twice before sampling, so sample i is worth 2 * i. Of 25 samples the list
// keeps 6 to 25, which puts 2 * 6 = 12 at the front and 2 * 25 = 50 at the back. The doubled
// values also show that reports between two samples add up instead of replacing each other.
TEST(WeaponTestInfo, KeepsTheLastTwentySamples) {
    WeaponTestInfo info;
    for (int i = 1; i <= 25; ++i) {
        info.UpdateDps(i);
        info.UpdateDps(i);
        info.Sample();
        // Taking a sample clears the running total, so damage counted in one sample is not counted
        // again in the next.
        EXPECT_EQ(info.totalDps, 0);
    }
    ASSERT_EQ(info.totalDpsQue.size(), 20u);
    EXPECT_EQ(info.totalDpsQue.front(), 12) << "samples 1 … 5 were dropped";
    EXPECT_EQ(info.totalDpsQue.back(), 50);
    // The total is 0 here after the last sample. The two reports add up to 4294966000, which a
    // wrapping 32-bit sum would turn into -1296.
    info.UpdateDps(2147483000);
    info.UpdateDps(2147483000);
    EXPECT_EQ(info.totalDps, 2147483647) << "saturates instead of wrapping";
}

TEST(WeaponTestMode, EntersSamplesEveryQuarterSecondAndLeaves) {
    BattleWorld w(FiringBattle());
    HeroCharacter* hero = w.SpawnBattleHero({5, 5});
    auto gun = w.AddSlot(*hero, 5001, 10100);
    auto blaster = w.AddSlot(*hero, 5002, 10200);
    ASSERT_TRUE(gun->IsNormal() && blaster->IsNormal());
    // Moved away from the spawn point (5, 5), so the later position check can pass only if
    // entering the mode places the hero there.
    w.levelRoot->transform().Find("CheckPoint_Player/PlayerCheckPoint")->SetPosition({16, 28, 0});
    w.level->CurrentLevelState = LevelStates::Fix;
    WeaponTestMode* mode = WeaponTestMode::Instance();
    ASSERT_NE(mode, nullptr);
    std::vector<GameObject*> displays;
    for (const char* name : {"TestModeTop", "TestModeDps", "TestModeText"}) {
        GameObject* d = w.engine.world.CreateObject(name);
        // Inactive at the start, so finding them active later shows that entering the mode
        // switched them on.
        d->SetActive(false);
        displays.push_back(d);
    }
    mode->TestModeTop = Ref<GameObject>(displays[0]);
    // The other two are found by their names (the battle screen's nodes).
    displays[1]->transform().SetParent(&w.engine.world.CreateObject("Battle_Main")->transform());
    int uiUpdates = 0, samples = 0;
    // Counts samples through the mode's own callback; the count is later compared with the length
    // of a weapon's sample list.
    mode->UpdateTestModeUI = [&] { ++samples; };
    EventListener<HeroGameEvents> listener;
    listener.Listen([&](const HeroGameEvents& e) {
        if (e.EventType == HeroGameEventTypes::GameTestModeUIUpdate) ++uiUpdates;
    });

    // No frame runs between this event and the checks below, so the whole entry has to be finished
    // when Trigger returns.
    HeroGameEvents::Trigger(HeroGameEventTypes::GameTestMode);

    EXPECT_EQ(w.level->CurrentLevelState, LevelStates::Test_Running);
    EXPECT_TRUE(mode->TestModeRun);
    EXPECT_EQ(uiUpdates, 1);
    for (GameObject* d : displays) EXPECT_TRUE(d->activeSelf());
    ASSERT_EQ(mode->weaponTestInfos.size(), 2u);
    EXPECT_EQ(mode->weaponTestInfos[0]->slot_icon, gun->_data.Icon);
    EXPECT_EQ(mode->weaponTestInfos[0]->weapon_icon, "Icon_Weapon_RivetGun");
    EXPECT_EQ(mode->weaponTestInfos[1]->weapon_icon, "Icon_Weapon_ScatterBlaster");
    EXPECT_EQ(hero->transform().position().xy(), Vec2(16, 28));
    // One training dummy at every child of the layout, the layout under the level.
    GameObject* nodes = mode->testNodes.Get();
    ASSERT_NE(nodes, nullptr);
    EXPECT_EQ(nodes->transform().parent(), &w.levelRoot->transform());
    std::vector<HeroCharacter*> targets;
    // Collected in child order, because target i is compared with layout node i below.
    for (Transform* c : w.level->EnemiesRoot->children())
        targets.push_back(c->gameObject().GetComponent<HeroCharacter>());
    ASSERT_EQ(targets.size(), nodes->transform().childCount());
    ASSERT_EQ(targets.size(), 5u);
    for (size_t i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(targets[i]->RoleID, 1);
        EXPECT_EQ(targets[i]->transform().position().xy(), nodes->transform().GetChild(i)->position().xy());
    }

    // Damage as the targets saw it: the health each has lost, summed over all of them.
    auto dealt = [&] {
        int64_t sum = 0;
        for (HeroCharacter* t : targets) sum += t->Health()->_max - t->Health()->_cur;
        return sum;
    };
    // Damage as the weapons reported it: the samples kept plus the running total not sampled yet.
    // It can match the health lost only while no sample has been dropped, so the comparison has to
    // come before the list passes 20 entries.
    auto reported = [&] {
        int64_t sum = 0;
        for (auto& info : mode->weaponTestInfos)
            sum += info->totalDps +
                   std::accumulate(info->totalDpsQue.begin(), info->totalDpsQue.end(), int64_t{0});
        return sum;
    };
    // 4 s of testing: about 16 samples, every damage dealt reported to its weapon's list.
    const double start = Time::time();
    // 240 frames make 4 s, and 4 / 0.25 = 16 samples; the bounds below allow one more or less for
    // where the first interval starts.
    w.Frames(240);
    EXPECT_GE(samples, 15);
    EXPECT_LE(samples, 17);
    EXPECT_EQ(static_cast<size_t>(samples), mode->weaponTestInfos[0]->totalDpsQue.size());
    EXPECT_GT(dealt(), 0);
    EXPECT_EQ(reported(), dealt());
    for (auto& info : mode->weaponTestInfos)
        EXPECT_GT(std::accumulate(info->totalDpsQue.begin(), info->totalDpsQue.end(), 0), 0)
            << info->weapon_icon;
    EXPECT_GE(Time::time() - start, 3.99);

    // Later samples push the oldest out: 20 are kept.
    w.Frames(120);
    // Another 2 s bring about 8 samples, some 24 in all. Requiring at least 22 makes sure the
    // limit of 20 was really passed before the list sizes are checked.
    EXPECT_GE(samples, 22);
    for (auto& info : mode->weaponTestInfos) EXPECT_EQ(info->totalDpsQue.size(), 20u);

    // The state, bullet, display and target checks follow without a frame in between, so leaving
    // must do this work within the event. The target pointers are also last read here, before
    // frames run again.
    HeroGameEvents::Trigger(HeroGameEventTypes::ExitTestMode);
    EXPECT_EQ(w.level->CurrentLevelState, LevelStates::Fix);
    EXPECT_FALSE(mode->TestModeRun);
    EXPECT_EQ(w.Bullets(), 0u);
    EXPECT_EQ(hero->State, HeroCharacterState::IDLE);
    for (GameObject* d : displays) EXPECT_FALSE(d->activeSelf());
    for (HeroCharacter* t : targets) EXPECT_EQ(t->State, HeroCharacterState::DEATH);
    EXPECT_FALSE(w.Emitter(gun)->damageStatistics) << "the emitters stop reporting";
    const int sampled = samples;
    // The layout's removal is checked only after these frames, both through the mode's reference
    // and by name under the level.
    w.Frames(2);
    EXPECT_FALSE(mode->testNodes);
    EXPECT_EQ(samples, sampled) << "no samples outside the test";
    EXPECT_EQ(w.levelRoot->transform().Find("TestNodes"), nullptr);
}

}  // namespace
}  // namespace cb
