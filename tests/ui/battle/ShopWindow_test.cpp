// The battle shop window on real headless frames of a battle: what its cards, prices, marks and
// buttons show for the shop's stock, and what tapping them does.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/HeroGameEvents.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/shop/HeroBattleShop.h"
#include "config/HeroDataManager.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/battle/BattleShopUI.h"
#include "ui/battle/Battle_Main.h"
#include "ui/battle/ShopWindowFixture.h"

namespace cb {
namespace {

using test::ShopWindowWorld;

// Fields not named here keep ShopItemInfo's defaults; only PassiveUpgrade sets the upgrade flag
// and the entry id.
ShopItemInfo NewWeapon(int32_t id) {
    return {.id = id, .eType = ShopItemEnum::WEAPON};
}
ShopItemInfo NewPassive(int32_t id) {
    return {.id = id, .eType = ShopItemEnum::PASSIVE};
}
ShopItemInfo Slot(int32_t id) {
    return {.id = id, .eType = ShopItemEnum::SLOT};
}
// The tests pass the same entry id here as they give to UpgradePassive for that passive.
ShopItemInfo PassiveUpgrade(int32_t id, int32_t entry) {
    return {.id = id, .eType = ShopItemEnum::PASSIVE, .isUpgrade = true, .entryId = entry};
}

// A stock the test chooses, drawn through the shop's own redraw hook.
void SetStock(ShopWindowWorld& w, std::vector<ShopItemInfo> stock) {
    // Replaces the whole stock, so call this after EndWave, whose refresh may put other items in
    // the list.
    w.shop->Stock().battleShopList = std::move(stock);
    // Stops before an unset hook is called. ASSERT returns from this helper only, so the calling
    // test still runs on.
    ASSERT_TRUE(w.shop->OnShopChanged);
    w.shop->OnShopChanged();
    w.Frames(1);
}

// Packs id and type into one number, so equal ids of different types stay apart as long as type
// values are below 10: id 801 gives 8010 plus its type. Order counts when two results are
// compared, but sold-out marks, upgrade flags and entry ids are left out.
std::vector<int32_t> Ids(const std::vector<ShopItemInfo>& stock) {
    std::vector<int32_t> out;
    for (const auto& i : stock) out.push_back(i.id * 10 + static_cast<int32_t>(i.eType));
    return out;
}

// Gives the clear colour when the node or its text is missing, so a wrong path reaches the
// comparison instead of dereferencing null.
Color TextColour(ShopWindowWorld& w, const std::string& path) {
    GameObject* n = w.Node(path);
    auto* t = n ? n->GetComponent<Text>() : nullptr;
    return t ? t->color : Color::Clear();
}

TEST(ShopWindow, AWaveBreakOpensTheWindowWithTheStockOnItsCards) {
    ShopWindowWorld w;
    // Set before the break, so the amount is already there when the window draws its header.
    w.data->m_record.gold = 123;
    w.EndWave(2);
    ASSERT_TRUE(w.window->isOpen());
    ASSERT_FALSE(w.shop->Stock().battleShopList.empty());
    // Compared with the stock's own size, because the refresh decides how many offers there are.
    EXPECT_EQ(w.window->shownCards, static_cast<int32_t>(w.shop->Stock().battleShopList.size()));
    EXPECT_EQ(w.TextOf("EffectControl/CurCrystal/Txt_Value"), "123");
    EXPECT_EQ(w.TextOf("EffectControl/Refresh/Cost/Txt_Value"),
              std::to_string(w.shop->Stock().battleShopPrice));
    // The panel has flown in from the shop button to its resting place.
    auto* panel = w.Node("EffectControl")->GetComponent<RectTransform>();
    // The frames run by EndWave cover the flight; half a unit is allowed for rounding.
    EXPECT_NEAR(panel->anchoredPosition.x, 0, 0.5f);
    EXPECT_NEAR(panel->anchoredPosition.y, 0, 0.5f);
    // The next wave hides it.
    w.screen->StartNextWave();
    w.Frames(1);
    EXPECT_FALSE(w.window->root->activeInHierarchy());
}

TEST(ShopWindow, ABattleEndingAsTheShopOpensClosesItUnderTheResult) {
    ShopWindowWorld w;
    // The fixture does not link the level back to its screen, so this test does it before the
    // break.
    w.level->mainUI = Ref<Battle_Main>(w.screen);
    w.EndWave(2);
    ASSERT_TRUE(w.window->isOpen());
    HeroGameEvents::Trigger(HeroGameEventTypes::GameFailed);
    ASSERT_TRUE(w.screen->gameOverShown);
    // Checked before another frame runs: the window must count as closed at once, not when its
    // closing animation ends.
    EXPECT_FALSE(w.window->isOpen());
    // Gives the closing animation time to finish before the backdrop is examined.
    w.Frames(60);
    EXPECT_FALSE(w.Node("BgBlack")->GetComponent<UiImage>()->raycastTarget) << "its backdrop takes no taps";
}

TEST(ShopWindow, RefreshWithTooLittleGoldShowsTheNoticeAndChangesNothing) {
    ShopWindowWorld w;
    w.EndWave(2);
    w.shop->Stock().battleShopPrice = 10;
    // One less than the price of 10, the nearest amount that must still be refused.
    w.data->m_record.gold = 9;
    // Gold and price were written straight into the data, so the window has to be told to redraw.
    w.shop->OnShopChanged();
    const auto before = Ids(w.shop->Stock().battleShopList);
    ASSERT_TRUE(w.Tap(w.Node("EffectControl/Refresh/Btn_Refresh/Btn_Medium")));
    const auto notices = w.NoticeTexts();
    EXPECT_NE(std::find(notices.begin(), notices.end(), "Not enough gold"), notices.end());
    EXPECT_EQ(Ids(w.shop->Stock().battleShopList), before);
    EXPECT_EQ(w.data->m_record.gold, 9);
    EXPECT_EQ(w.TextOf("EffectControl/CurCrystal/Txt_Value"), "9");

    // With the gold it is paid and the header redrawn.
    w.data->m_record.gold = 50;
    ASSERT_TRUE(w.Tap(w.Node("EffectControl/Refresh/Btn_Refresh/Btn_Medium")));
    // 50 less the price of 10 set above.
    EXPECT_EQ(w.data->m_record.gold, 40);
    EXPECT_EQ(w.TextOf("EffectControl/CurCrystal/Txt_Value"), "40");
    // Read back from the stock, since a paid refresh may change the price of the next one.
    EXPECT_EQ(w.TextOf("EffectControl/Refresh/Cost/Txt_Value"),
              std::to_string(w.shop->Stock().battleShopPrice));
}

TEST(ShopWindow, LockingReplacesTheButtonByTheMarkUntilTheNextBreakConsumesIt) {
    ShopWindowWorld w;
    w.EndWave(2);
    EXPECT_TRUE(w.Shown("EffectControl/Lock/Btn_Lock"));
    EXPECT_FALSE(w.Shown("EffectControl/Lock/Sign_Locked"));
    ASSERT_TRUE(w.Tap(w.Node("EffectControl/Lock/Btn_Lock/Btn_Medium_Icon_Blue")));
    EXPECT_TRUE(w.shop->Stock().ShopLock);
    EXPECT_TRUE(w.Shown("EffectControl/Lock/Sign_Locked"));
    EXPECT_FALSE(w.Shown("EffectControl/Lock/Btn_Lock"));
    // Taken after the lock, as the list that the next break must leave as it is.
    const auto locked = Ids(w.shop->Stock().battleShopList);

    w.screen->StartNextWave();
    // The same wave number is enough, since each call runs the wave-end refresh again. With the
    // lock set, that refresh keeps the stock and clears the lock, so one lock lasts for one break.
    w.EndWave(2);
    EXPECT_EQ(Ids(w.shop->Stock().battleShopList), locked);  // the locked stock carried over
    EXPECT_FALSE(w.shop->Stock().ShopLock);
    EXPECT_TRUE(w.Shown("EffectControl/Lock/Btn_Lock"));
    EXPECT_FALSE(w.Shown("EffectControl/Lock/Sign_Locked"));
}

TEST(ShopWindow, ATappedPurchaseRedrawsTheCardsWithTheSoldOutMark) {
    ShopWindowWorld w;
    w.EndWave(2);
    SetStock(w, {NewWeapon(10500), NewPassive(801), Slot(5001)});
    const int32_t price = w.shop->GetItemPrice(0);
    // Buys card 0 and leaves exactly 7, which must be less than card 1's price for the colour
    // check at the end.
    w.data->m_record.gold = price + 7;
    // Redraws with the new gold, which was written to the record without any event.
    w.shop->OnShopChanged();
    ASSERT_TRUE(w.Shown("EffectControl/RewardList/Content/Card_0/Btn_Buy"));
    EXPECT_FALSE(w.Shown("EffectControl/RewardList/Content/Card_0/Btn_SoldOut"));

    ASSERT_TRUE(w.Tap(w.Node("EffectControl/RewardList/Content/Card_0/Btn_Buy")));
    EXPECT_TRUE(w.shop->Stock().battleShopList[0].sellout);
    // The two buttons swap: exactly one of them is visible before the purchase and after it.
    EXPECT_TRUE(w.Shown("EffectControl/RewardList/Content/Card_0/Btn_SoldOut"));
    EXPECT_FALSE(w.Shown("EffectControl/RewardList/Content/Card_0/Btn_Buy"));
    EXPECT_EQ(w.TextOf("EffectControl/CurCrystal/Txt_Value"), "7");
    // The others stay on sale, now too dear.
    EXPECT_TRUE(w.Shown("EffectControl/RewardList/Content/Card_1/Btn_Buy"));
    EXPECT_EQ(TextColour(w, "EffectControl/RewardList/Content/Card_1/Btn_Buy/Cost/Txt_Value"),
              BattleShopUI::currency_NotEnough);
}

TEST(ShopWindow, ThreeOffersLeaveTheFourthCardHiddenAndAFourthGetsTheOfferButton) {
    struct Case {
        size_t offers;
        bool fourthShown;
    };
    // Each case builds its own world, so the purchase in one cannot affect the other.
    for (const Case c : {Case{3, false}, Case{4, true}}) {
        ShopWindowWorld w;
        w.EndWave(2);
        std::vector<ShopItemInfo> stock{NewWeapon(10500), NewPassive(801), Slot(5001), NewWeapon(10400)};
        // Cuts the list from the end: 3 drops the second weapon, 4 keeps the whole list.
        stock.resize(c.offers);
        SetStock(w, stock);
        EXPECT_EQ(w.window->shownCards, static_cast<int32_t>(c.offers));
        EXPECT_EQ(w.Shown("EffectControl/RewardList/Content/Card_3"), c.fourthShown) << c.offers;
        EXPECT_EQ(w.Shown("EffectControl/RewardList/Content/Card_3/Btn_BuyAdFree/Btn_Medium_Icon_Blue"),
                  c.fourthShown);
        // The offer button shows no price.
        EXPECT_EQ(w.Node("EffectControl/RewardList/Content/Card_3/Btn_Buy"), nullptr);
        if (c.fourthShown) {
            // With no gold at all, a sale that charged a price could not go through.
            w.data->m_record.gold = 0;
            ASSERT_TRUE(
                w.Tap(w.Node("EffectControl/RewardList/Content/Card_3/Btn_BuyAdFree/Btn_Medium_Icon_Blue")));
            EXPECT_TRUE(w.shop->Stock().battleShopList[3].sellout);  // granted without gold
            EXPECT_TRUE(w.Shown("EffectControl/RewardList/Content/Card_3/Btn_SoldOut"));
            EXPECT_FALSE(w.Shown("EffectControl/RewardList/Content/Card_3/Btn_BuyAdFree"));
        }
    }
}

// The boundary is inclusive: gold equal to the price still gets the normal colour. For a price of
// 30, 31 and 30 are normal while 29 and 0 are not enough.
TEST(ShopWindow, ThePriceTurnsToTheNotEnoughColourOnceTheGoldIsBelowIt) {
    ShopWindowWorld w;
    w.EndWave(2);
    SetStock(w, {NewWeapon(10500), NewPassive(801), Slot(5001)});
    const int32_t price = w.shop->GetItemPrice(1);
    // A price of zero would make one less than it negative, and would make no gold at all enough.
    ASSERT_GT(price, 0);
    const std::string cost = "EffectControl/RewardList/Content/Card_1/Btn_Buy/Cost/Txt_Value";
    struct Case {
        int32_t gold;
        Color colour;
    };
    for (const Case c :
         {Case{price + 1, BattleShopUI::currency_Normal}, Case{price, BattleShopUI::currency_Normal},
          Case{price - 1, BattleShopUI::currency_NotEnough}, Case{0, BattleShopUI::currency_NotEnough}}) {
        w.data->m_record.gold = c.gold;
        // The colour is worked out on redraw, so each new amount of gold needs one.
        w.shop->OnShopChanged();
        EXPECT_EQ(TextColour(w, cost), c.colour) << "gold " << c.gold;
        // Only the colour depends on the gold; the number stays the same.
        EXPECT_EQ(w.TextOf(cost), std::to_string(price));
    }
}

TEST(ShopWindow, AnUpgradeCardShowsTheLevelNowAndAfterBuying) {
    ShopWindowWorld w;
    w.EndWave(2);
    // The hero must own the passive before it can be upgraded. The loop then raises it to level 2,
    // from which the card's "+2" and "+3" follow.
    ASSERT_TRUE(w.shop->AddPassive(801));
    while (w.hero->PassiveLevel(801) < 2) ASSERT_TRUE(w.shop->UpgradePassive(801, 20101));
    // The loop only guarantees at least 2, so this rules out an upgrade that jumped past it.
    ASSERT_EQ(w.hero->PassiveLevel(801), 2);
    SetStock(w, {PassiveUpgrade(801, 20101), NewPassive(802), Slot(5001)});
    const std::string card = "EffectControl/RewardList/Content/Card_0/";
    EXPECT_TRUE(w.Shown(card + "Weapon&Passive/LvUp"));
    EXPECT_EQ(w.TextOf(card + "Weapon&Passive/LvUp/Txt_LvOld"), "+2");
    EXPECT_EQ(w.TextOf(card + "Weapon&Passive/LvUp/Txt_LvNew"), "+3");
    // An upgrade card shows the level change in place of the new mark and the name.
    EXPECT_FALSE(w.Shown(card + "Sign_New"));
    EXPECT_FALSE(w.Shown(card + "Weapon&Passive/Txt_Name"));
    // A new item's card shows its name and the new mark instead.
    EXPECT_FALSE(w.Shown("EffectControl/RewardList/Content/Card_1/Weapon&Passive/LvUp"));
    EXPECT_TRUE(w.Shown("EffectControl/RewardList/Content/Card_1/Sign_New"));
    // A slot card shows its slot part.
    EXPECT_TRUE(w.Shown("EffectControl/RewardList/Content/Card_2/Slot"));
    EXPECT_FALSE(w.Shown("EffectControl/RewardList/Content/Card_2/Weapon&Passive"));
}

TEST(ShopWindow, TheBackdropFliesTheWindowBackIntoTheShopButton) {
    ShopWindowWorld w;
    w.EndWave(2);
    // The panel covers the backdrop's centre: the backdrop's button is pressed as Escape presses it.
    ASSERT_TRUE(w.Node("BgBlack")->GetComponent<Button>()->Press());
    // One frame is enough for the window to count as closed, although the panel is still flying;
    // the next wait lets it land.
    w.Frames(1);
    EXPECT_FALSE(w.window->isOpen());
    w.Frames(30);
    auto* panel = w.Node("EffectControl")->GetComponent<RectTransform>();
    Shop_Window* sw = w.window->window();
    // The offsets are the window's own record of where the button lies. The checks against 100
    // further down matter as well: with offsets near zero, a panel that never moved would pass
    // these two.
    EXPECT_NEAR(panel->anchoredPosition.x, sw->_offsetX, 0.5f);
    EXPECT_NEAR(panel->anchoredPosition.y, sw->_offsetY, 0.5f);
    // Towards the preparation area's shop button, right of the window's centre and above it.
    EXPECT_GT(sw->_offsetX, 100);
    EXPECT_GT(sw->_offsetY, 100);
}

TEST(ShopWindow, KeysBuyTheCardsRefreshAndLockWhileTheWindowIsOpen) {
    ShopWindowWorld w;
    InputSystem* in = w.input.get();
    BattleShopUI* window = w.window;
    // Passes the input to the window in each frame's input stage. The hook holds plain pointers
    // into this world, so it is removed at the end of the test.
    const int hook = w.engine.AddStageHook(FrameStage::Input, [in, window] { window->HandleKeys(*in); });
    // Presses and releases in separate frames, so that the window sees the key held for a frame
    // before it comes up.
    auto press = [&](const char* key) {
        InputEvent down;
        down.type = InputEventType::KeyDown;
        down.key = key;
        in->queue().Push(down);
        InputEvent up = down;
        up.type = InputEventType::KeyUp;
        w.Frames(1);
        in->queue().Push(up);
        w.Frames(1);
    };
    w.EndWave(2);
    SetStock(w, {NewWeapon(10500), NewPassive(801), Slot(5001), NewWeapon(10400)});
    // No redraw is needed here, because buying checks the gold in the record and not the amount on
    // screen.
    w.data->m_record.gold = 1000;
    // Keys count from 1 and the stock from 0, so "2" buys the item at index 1.
    press("2");
    EXPECT_TRUE(w.shop->Stock().battleShopList[1].sellout);
    EXPECT_FALSE(w.shop->Stock().battleShopList[0].sellout);
    press("4");
    EXPECT_TRUE(w.shop->Stock().battleShopList[3].sellout);
    // Kept before the refresh, which may change the price.
    const int32_t cost = w.shop->Stock().battleShopPrice;
    press("R");
    // Only the passive and the refresh were paid for: the fourth card, bought with "4", is granted
    // without gold. The price is asked for by item because the refresh has replaced the stock.
    EXPECT_EQ(w.data->m_record.gold, 1000 - w.shop->GetItemPrice(NewPassive(801)) - cost);
    press("L");
    EXPECT_TRUE(w.shop->Stock().ShopLock);

    // Flown back into the shop button, the window leaves the keys alone.
    ASSERT_TRUE(w.Node("BgBlack")->GetComponent<Button>()->Press());
    w.Frames(1);
    // Taken once the window is closed, so any later difference could only come from the two key
    // presses below.
    const auto stock = Ids(w.shop->Stock().battleShopList);
    const int32_t gold = w.data->m_record.gold;
    press("1");
    press("R");
    EXPECT_EQ(w.data->m_record.gold, gold);
    EXPECT_EQ(Ids(w.shop->Stock().battleShopList), stock);
    w.engine.RemoveStageHook(hook);
}

}  // namespace
}  // namespace cb
