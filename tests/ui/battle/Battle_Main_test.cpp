#include <gtest/gtest.h>

#include "app/HeroGameEvents.h"
#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "ui/battle/Battle_Main.h"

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
    listener.Listen([&](const HeroGameEvents& e) { raised.push_back(e.EventType); });

    HeroGameEvents::Trigger(HeroGameEventTypes::GetBoxDiamond);
    EXPECT_EQ(data->m_record.gold, 45);
    EXPECT_EQ(data->m_record.goldStore, 0);
    EXPECT_EQ(screen->shownGold, 45);
    EXPECT_EQ(screen->shownReward, "100_0_40");
    // Latest listener first: ours sees the box event, then the three the payout raises in order.
    EXPECT_EQ(raised, (std::vector<HeroGameEventTypes>{
                          HeroGameEventTypes::GetBoxDiamond, HeroGameEventTypes::RefreshGoldStore,
                          HeroGameEventTypes::RefreshGold, HeroGameEventTypes::GoldStoreNotice}));
}

}  // namespace
}  // namespace cb
