// The built-in player on the real battle screen, headless: everything it does reaches the game as
// taps and drags through the UI driver and the UI's own routing — a bag weapon dragged onto an
// empty slot, a slot row that cannot work where it is dragged behind the main slot, the start
// button, the shop's lock and buy buttons; a shop still open over the result screen closed first.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/HeroGameEvents.h"
#include "autoplay/AutoPlayer.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/shop/HeroBattleShop.h"
#include "config/HeroDataManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDriver.h"
#include "ui/battle/BattleShopUI.h"
#include "ui/battle/Battle_Main.h"
#include "ui/battle/GameOverUI.h"
#include "ui/battle/PrepareBattle.h"
#include "ui/battle/ShopWindowFixture.h"

namespace cb {
namespace {

AutoPlayer* Player(Engine& engine, UiDriver& driver) {
    GameObject* obj = engine.world.CreateObject("AutoPlayer");
    AutoPlayer* p = obj->AddComponent<AutoPlayer>();
    p->UseDriver(driver);
    p->quitWhenDone = false;
    return p;
}

TEST(AutoplayScreens, ABagWeaponIsDraggedOntoTheEmptySlotThenTheStartButtonTapped) {
    test::PrepareBattle b;
    b.SetRow({5001, 5001, 5001}, {10100, 0, 0}, {10400});
    AutoPlayer* p = Player(b.engine, *b.driver);
    for (int i = 0; i < 300 && b.SlotWeapons()[1] == 0; ++i) b.Frames(1);
    EXPECT_EQ(b.SlotWeapons(), (std::vector<int32_t>{10100, 10400, 0}));
    EXPECT_TRUE(b.BagWeapons().empty());
    for (int i = 0; i < 300 && b.level->CurrentLevelState == LevelStates::Prepare; ++i) b.Frames(1);
    EXPECT_EQ(p->equips, 1);
    EXPECT_EQ(b.level->CurrentLevelState, LevelStates::Running) << "the start button was tapped";
    EXPECT_EQ(p->gestures, 2) << "one drag, one tap";
    EXPECT_EQ(p->givenUp, 0);
}

TEST(AutoplayScreens, ABagWeaponHeldOffItsCentreLandsOnTheOccupiedFirstSlotAlone) {
    test::PrepareBattle b;
    b.SetRow({5001, 5001}, {10100, 10500}, {10400});
    // Something over the lower part of the bag weapon (a notice, a window on its way out): it can
    // only be taken hold of near its top, well off its centre.
    GameObject* item = b.Node("BottomArea/WeaponBag/List/Battle_Prepare_BagItem0");
    ASSERT_NE(item, nullptr);
    const UiRect r = RectTransform::Of(*item)->CanvasBounds();
    Canvas* canvas = RectTransform::Of(*item)->canvas();
    GameObject* cover = b.engine.world.CreateObject("Cover", &canvas->transform());
    auto* rt = cover->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->sizeDelta = {r.width, r.height * 0.8f};
    rt->anchoredPosition = {r.x + r.width / 2, r.y + r.height * 0.4f};
    cover->AddComponent<UiImage>()->color = {0, 0, 0, 0.3f};
    b.Frames(1);
    const std::optional<Vec2> grip = UiDriver::ReachPoint(*item);
    ASSERT_TRUE(grip);
    ASSERT_LT(grip->y, UiDriver::ScreenCentre(*item)->y - 20) << "held near its top (screen y down)";

    AutoPlayer* p = Player(b.engine, *b.driver);
    for (int i = 0; i < 300 && p->equips == 0 && p->givenUp == 0; ++i) b.Frames(1);
    // Into the first slot, whose weapon goes to the bag; the second slot keeps its own.
    EXPECT_EQ(b.SlotWeapons(), (std::vector<int32_t>{10400, 10500}));
    EXPECT_EQ(b.BagWeapons(), (std::vector<int32_t>{10100}));
    EXPECT_EQ(p->equips, 1);
    EXPECT_EQ(p->givenUp, 0);
}

TEST(AutoplayScreens, ASlotRowThatCannotWorkWhereItIsIsDraggedBehindTheMainSlot) {
    test::PrepareBattle b;
    // An auxiliary slot before the main slot it needs: it cannot fire there.
    b.SetRow({3001, 5001}, {10100, 10400});
    AutoPlayer* p = Player(b.engine, *b.driver);
    for (int i = 0; i < 300 && b.SlotIds().front() != 5001; ++i) b.Frames(1);
    EXPECT_EQ(b.SlotIds(), (std::vector<int64_t>{5001, 3001}));
    EXPECT_EQ(b.SlotWeapons(), (std::vector<int32_t>{10400, 10100})) << "the weapons moved with their slots";
    b.Frames(30);
    EXPECT_EQ(p->rowMoves, 1);
    EXPECT_EQ(p->givenUp, 0);
}

TEST(AutoplayScreens, TheShopIsUsedThroughItsLockAndBuyButtons) {
    test::ShopWindowWorld w;
    w.level->mainUI = Ref<Battle_Main>(w.screen);
    w.level->CurrentLevelState = LevelStates::Fix;
    w.EndWave(2);  // after wave 1 and wave 3 of the first stage its guide may come first
    ASSERT_TRUE(w.window->isOpen());
    const ShopItemInfo weapon{.id = 10400, .eType = ShopItemEnum::WEAPON};
    w.shop->Stock().battleShopList = {weapon};
    w.shop->OnShopChanged();
    const int32_t price = w.shop->GetItemPrice(0);
    ASSERT_GT(price, 10);

    // Just short of the price: the stock is kept for the next break.
    w.data->m_record.gold = price - 5;
    AutoPlayer* p = Player(w.engine, *w.driver);
    for (int i = 0; i < 300 && !w.shop->Stock().ShopLock; ++i) w.Frames(1);
    EXPECT_TRUE(w.shop->Stock().ShopLock);
    w.Frames(30);
    EXPECT_EQ(p->locks, 1);
    EXPECT_EQ(p->purchases, 0);
    EXPECT_EQ(w.data->m_record.gold, price - 5);

    // The next break, with the gold: bought through the card's button.
    // (The player looks away while the test lays the break out.)
    p->gameObject().SetActive(false);
    w.shop->Stock().ShopLock = false;
    w.level->CurrentLevelState = LevelStates::Fix;
    w.EndWave(4);
    w.shop->Stock().battleShopList = {weapon};
    w.shop->OnShopChanged();
    const int32_t price2 = w.shop->GetItemPrice(0);
    w.data->m_record.gold = price2 + 3;
    p->gameObject().SetActive(true);
    for (int i = 0; i < 300 && !w.shop->Stock().battleShopList[0].sellout; ++i) w.Frames(1);
    EXPECT_TRUE(w.shop->Stock().battleShopList[0].sellout) << w.data->m_record.gold;
    w.Frames(30);
    EXPECT_EQ(p->purchases, 1);
    EXPECT_EQ(w.data->m_record.gold, 3);
}

TEST(AutoplayScreens, AShopStillOpenOverTheResultIsClosedBeforeTheQuitButton) {
    test::ShopWindowWorld w;
    w.level->mainUI = Ref<Battle_Main>(w.screen);
    w.level->CurrentLevelState = LevelStates::Fix;
    w.EndWave(2);
    ASSERT_TRUE(w.window->isOpen());
    // The battle is lost as the wave break opens its shop.
    HeroGameEvents::Trigger(HeroGameEventTypes::GameFailed);
    ASSERT_TRUE(w.screen->gameOverShown);
    AutoPlayer* p = Player(w.engine, *w.driver);
    for (int i = 0; i < 600 && w.window->isOpen(); ++i) w.Frames(1);
    EXPECT_FALSE(w.window->isOpen()) << "the shop was closed";
    EXPECT_EQ(p->purchases, 0) << "nothing is bought after the end";
    const int32_t afterClose = p->gestures;
    GameOverUI* result = w.screen->gameOverUI.get();
    ASSERT_NE(result, nullptr);
    for (int i = 0; i < 1200 && p->gestures == afterClose; ++i) w.Frames(1);
    EXPECT_TRUE(result->quitShown());
    EXPECT_EQ(p->gestures, afterClose + 1) << "then the quit button";
}

}  // namespace
}  // namespace cb
