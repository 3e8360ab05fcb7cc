/*
 * Checks how the battle screen handles gold: the payout of the store on the box event, and the
 * point that collected drops fly to. The first test runs on a bare engine without frames, the
 * second on a prepared battle stepped frame by frame.
 */
#include <gtest/gtest.h>

#include "app/HeroGameEvents.h"
#include "battle/level/DropItem.h"
#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "ui/battle/Battle_Main.h"
#include "ui/battle/PrepareBattle.h"

namespace cb {
namespace {

TEST(Battle_Main, TheCrystalBoxMovesTheWholeGoldStoreIntoTheBattleGold) {
    Engine engine;
    auto* data = engine.world.CreateObject("Data")->AddComponent<HeroDataManager>();
    data->m_record.gold = 5;
    data->m_record.goldStore = 40;
    auto* screen = engine.world.CreateObject("Battle_Main")->AddComponent<Battle_Main>();
    std::vector<HeroGameEventTypes> raised;
    EventListener<HeroGameEvents> listener;
    // Listens after the screen exists, so that it hears the box event before the screen's payout
    // raises its own events.
    listener.Listen([&](const HeroGameEvents& e) { raised.push_back(e.EventType); });

    HeroGameEvents::Trigger(HeroGameEventTypes::GetBoxDiamond);
    // 5 + 40 = 45, and the reward text ends in the 40 moved.
    EXPECT_EQ(data->m_record.gold, 45);
    EXPECT_EQ(data->m_record.goldStore, 0);
    EXPECT_EQ(screen->shownGold, 45);
    EXPECT_EQ(screen->shownReward, "100_0_40");
    // Latest listener first: ours sees the box event, then the three the payout raises in order.
    EXPECT_EQ(raised, (std::vector<HeroGameEventTypes>{
                          HeroGameEventTypes::GetBoxDiamond, HeroGameEventTypes::RefreshGoldStore,
                          HeroGameEventTypes::RefreshGold, HeroGameEventTypes::GoldStoreNotice}));
}

TEST(Battle_Main, TheDropsCollectedAtAWavesEndFlyToTheCrystalBoxButton) {
    test::PrepareBattle w;
    ASSERT_NE(w.screen, nullptr);
    ASSERT_FALSE(w.level->collectTarget) << "the level names no target of its own";
    GameObject* button = w.screen->CollectBtn.Get();
    ASSERT_NE(button, nullptr);
    button->transform().SetPosition({980, 260, 0});  // away from where a drop goes without a target
    DropItem* item = nullptr;
    // A draw can give null, so it repeats until the first item.
    for (int i = 0; i < 200 && !item; ++i) item = w.level->CreateDropItem(2);  // seeded draws
    ASSERT_NE(item, nullptr);
    item->Init({2, 3, 0});

    w.level->CollectDropItems();
    // Collecting may start some frames later; the cap turns a drop that never starts into a
    // failure, not a hang.
    for (int i = 0; i < 600 && !item->_isCollecting; ++i) w.Frames(1);
    ASSERT_TRUE(item->_isCollecting);
    EXPECT_EQ(item->endPos, Vec3(980, 260, 0));
}

}  // namespace
}  // namespace cb
