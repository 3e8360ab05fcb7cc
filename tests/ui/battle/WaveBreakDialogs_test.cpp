// The wave break's flow and dialogs in a real battle of stage 1 (headless, taps and keys through the
// real input path): which window a wave break opens, the crystal box button (its icon, its hint and
// its payout with the reward window), the fight style choice, the first battle's guide with its
// arrows, and the way from a wave to the result screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/HeroGameEvents.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "platform/core/Transform.h"
#include "platform/input/InputEvents.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEventRouter.h"
#include "record/GameRecord.h"
#include "record/LevelRecord.h"
#include "ui/battle/PrepareBattle.h"
#include "ui/framework/WindowReward.h"

namespace cb {
namespace {

using test::PrepareBattle;

// Returns null for a missing root or path without failing the test, so the helpers below can ask
// for nodes that may not exist.
GameObject* Below(const Ref<GameObject>& root, const std::string& path) {
    Transform* t = root ? root->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}
// Looks at the whole chain of parents: a node switched on inside a closed window is not shown. A
// path that does not exist gives false as well.
bool Shown(const Ref<GameObject>& root, const std::string& path) {
    GameObject* n = Below(root, path);
    return n && n->activeInHierarchy();
}
bool Shown(const Ref<GameObject>& root) {
    return root && root->activeInHierarchy();
}
// The marker keeps a missing node or component apart from a text that is really empty.
std::string TextOf(GameObject* node) {
    Text* t = node ? node->GetComponent<Text>() : nullptr;
    return t ? t->text : std::string("<none>");
}
std::string SpriteOf(GameObject* node) {
    UiImage* img = node ? node->GetComponent<UiImage>() : nullptr;
    return img ? img->sprite : std::string("<none>");
}
// In canvas units, the same as the corners and lengths the arrow test compares it with.
Vec2 Center(GameObject* node) {
    const UiRect r = RectTransform::Of(*node)->CanvasBounds();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// One real battle per test. Tests bring the level into a state, raise events or send taps and
// keys, and then read the windows, the records and the list of raised events. Several tests run a
// table of cases in the same battle, so they clean up between cases.
class WaveBreak : public ::testing::Test {
protected:
    WaveBreak() {
        // Keeps the types of all events heard from here on, including those the test raises
        // itself. A test that asks about one action clears the list just before it.
        listener.Listen([this](const HeroGameEvents& e) { raised.push_back(e.EventType); });
        record = &w.data->m_gameData;
        battle = &w.data->m_record;
    }
    // The break after wave `wave` of stage `stage` opens (the collection of its drops has ended).
    void OpenBreak(int32_t stage, int32_t wave) {
        // Set before the event, so that the level and the event agree on the wave when the
        // listeners run.
        w.level->CurrentLevelId = stage;
        w.level->wave = wave;
        w.level->CurrentLevelState = LevelStates::Fix;
        HeroGameEvents::Trigger(HeroGameEventTypes::OpenFixUI, {}, 0, wave, w.level->WaveCount());
        w.Frames(2);
    }
    // Closes what a break opened, as the next wave's start does.
    void EndBreak() {
        HeroGameEvents::Trigger(HeroGameEventTypes::GameStart, {}, 30, 2, w.level->WaveCount());
        w.Frames(1);
    }
    // Press and release are queued together, then two frames run so that the scene can take in the
    // input and what follows from it.
    void Key(const char* key) {
        w.input->queue().Push(InputEvent::Key(InputEventType::KeyDown, key));
        w.input->queue().Push(InputEvent::Key(InputEventType::KeyUp, key));
        w.Frames(2);
    }
    // Marks a guide step as done, so that a wave break passes over that guide.
    void Complete(GuideEnum step) {
        record->QueryGuideComplated(step);
        record->GuideComplated(step);
    }
    // Tells whether the event came at least once since the list was last cleared, not how often or
    // in which order.
    bool Raised(HeroGameEventTypes t) const {
        return std::find(raised.begin(), raised.end(), t) != raised.end();
    }
    // Asks the navigator afresh on each call, because the list changes with the windows on show. A
    // button that is covered by a window is not in it, even though its node is active.
    bool Focusable(GameObject* node) const {
        Button* b = node ? node->GetComponent<Button>() : nullptr;
        const std::vector<Button*> all = FocusNavigator::Focusable();
        return b && std::find(all.begin(), all.end(), b) != all.end();
    }
    // Needs a screen, which is why the tests assert w.screen before anything else.
    Battle_Main& S() { return *w.screen; }
    // The icon of the first offer on show that opens an attribute window when tapped.
    GameObject* ShownOfferIcon() {
        // Goes through the cards in order and passes over those whose icon is missing or hidden,
        // so the result is null when no such offer is on show.
        for (int32_t i = 0; i < BattleShopUI::kCardCount; ++i) {
            GameObject* card = S().shopArea->Card(i);
            GameObject* icon = card ? Below(Ref<GameObject>(card), "Weapon&Passive/RewardIcon/Btn") : nullptr;
            if (icon && icon->activeInHierarchy()) return icon;
        }
        return nullptr;
    }

    PrepareBattle w;
    // This pointer and the next lead into w's data and are valid as long as w is. Writing through
    // them changes the running battle without raising an event.
    GameRecord* record = nullptr;
    LevelRecord* battle = nullptr;
    EventListener<HeroGameEvents> listener;
    std::vector<HeroGameEventTypes> raised;
};

TEST_F(WaveBreak, OpensTheGuideTheStyleChoiceOrTheShopByStageWaveAndGuideSteps) {
    ASSERT_NE(w.screen, nullptr);
    struct Case {
        int32_t stage, wave;
        bool buyWeaponDone, changeSlotDone;
        WaveBreakWindow window;
    };
    // In stage 1 an open guide step decides waves 1 and 3; with the step done, wave 1 offers the
    // style choice and wave 3 the shop. Wave 2 and the waves of stage 2 open the shop although no
    // step is done.
    const Case cases[] = {
        {1, 1, false, false, WaveBreakWindow::GuideBuyWeapon},
        {1, 1, true, false, WaveBreakWindow::SelectStyle},
        {1, 3, false, false, WaveBreakWindow::GuideChangeSlot},
        {1, 3, true, true, WaveBreakWindow::Shop},
        {1, 2, false, false, WaveBreakWindow::Shop},
        {2, 1, false, false, WaveBreakWindow::Shop},
        {2, 3, false, false, WaveBreakWindow::Shop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " wave " << c.wave << " guides "
                                        << c.buyWeaponDone << c.changeSlotDone);
        // The cases share one record and an opened guide may mark steps as done, so each case
        // starts from an empty one.
        record->guideRecord.clear();
        if (c.buyWeaponDone) Complete(GuideEnum::BUY_WEAPON);
        if (c.changeSlotDone) Complete(GuideEnum::CHANGE_SLOT);
        raised.clear();
        OpenBreak(c.stage, c.wave);
        EXPECT_EQ(S().waveBreakWindow, c.window);
        EXPECT_TRUE(Shown(S().PrepareArea));
        const bool guide =
            c.window == WaveBreakWindow::GuideBuyWeapon || c.window == WaveBreakWindow::GuideChangeSlot;
        EXPECT_EQ(Shown(S().ShopGuideWindow), guide);
        EXPECT_EQ(Shown(S().ShopGuideWindow, ShopGuideUI::kBuyWeapon),
                  c.window == WaveBreakWindow::GuideBuyWeapon);
        EXPECT_EQ(Shown(S().ShopGuideWindow, ShopGuideUI::kSwapSlot),
                  c.window == WaveBreakWindow::GuideChangeSlot);
        EXPECT_EQ(Shown(S().FightingStyleWindow), c.window == WaveBreakWindow::SelectStyle);
        EXPECT_EQ(S().shopArea->isOpen(), c.window == WaveBreakWindow::Shop);
        EXPECT_TRUE(Raised(HeroGameEventTypes::GoldStoreNotice));
        // The slot guide is left out on purpose: it just points at the rows, so the preparation
        // area has to stay usable beneath it.
        EXPECT_EQ(S().WaveBreakDialogOpen(),
                  c.window == WaveBreakWindow::GuideBuyWeapon || c.window == WaveBreakWindow::SelectStyle);
        // The start of the next wave has to close whatever this case opened, which the two checks
        // below confirm.
        EndBreak();
        EXPECT_FALSE(Shown(S().ShopGuideWindow));
        EXPECT_FALSE(Shown(S().FightingStyleWindow));
    }
}

TEST_F(WaveBreak, ResolvesTheChosenStyleAgainstTheRowWhenItOpens) {
    ASSERT_NE(w.screen, nullptr);
    w.SetRow({5001, 6001}, {10100, 0}, {10400});
    record->styleId = 1;  // chosen, but not resolved yet in this battle
    // Emptying the list puts the battle into the state where a style is recorded but its positions
    // have not been matched with the weapon row.
    w.shop->Styles().fightStyleList.clear();
    w.shop->Styles().CanSetStyle = false;
    OpenBreak(1, 2);
    ASSERT_EQ(w.shop->Styles().fightStyleList.size(), 4u);
    // Compares the objects themselves, not their ids: the first position has to hold the very
    // weapon that stands in the first slot.
    EXPECT_EQ(w.shop->Styles().fightStyleList[0].weapon.get(), w.weapons->slots[0]->weapon.get());
}

TEST_F(WaveBreak, TheCrystalBoxIconFollowsTheShareOfTheBoxThatIsFilled) {
    ASSERT_NE(w.screen, nullptr);
    // The box holds 20000 and the icon changes with each quarter. A full quarter still belongs to
    // the lower icon: 5000 shows the first, 5001 the second.
    const struct {
        int32_t store;
        const char* icon;
    } cases[] = {{0, "Icon_UI_CrystalBox_1"},     {5000, "Icon_UI_CrystalBox_1"},
                 {5001, "Icon_UI_CrystalBox_2"},  {10000, "Icon_UI_CrystalBox_2"},
                 {10001, "Icon_UI_CrystalBox_3"}, {15000, "Icon_UI_CrystalBox_3"},
                 {15001, "Icon_UI_CrystalBox_4"}, {20000, "Icon_UI_CrystalBox_4"}};
    for (const auto& c : cases) {
        battle->goldStore = c.store;
        // Writing the store does not redraw the button; this event does.
        HeroGameEvents::Trigger(HeroGameEventTypes::RefreshGoldStore);
        EXPECT_EQ(SpriteOf(Below(S().CollectBtn, Battle_Main::kCollectImg)), c.icon) << c.store;
        EXPECT_EQ(TextOf(Below(S().CollectBtn, Battle_Main::kCollectText)), std::to_string(c.store));
    }
}

TEST_F(WaveBreak, TheSweepHintShowsWhileTheBoxCanCloseTheGapToAPrice) {
    ASSERT_NE(w.screen, nullptr);
    w.shop->Stock().wavePriceIndex = 1;
    ShopItemInfo offer;
    offer.id = 10300;  // a weapon at 30
    offer.eType = ShopItemEnum::WEAPON;
    // The cases below are built around a price of 30, so the test stops here if the price data
    // changes.
    ASSERT_EQ(w.shop->GetItemPrice(offer), 30);
    // The hint needs gold below the price and gold plus store at or above it: 10 + 19 = 29 is not
    // enough, 10 + 20 = 30 is, and 30 gold needs no help from the box.
    const struct {
        int32_t gold, store;
        bool soldOut, hint;
    } cases[] = {
        {10, 0, false, false},   // nothing in the box
        {10, 19, false, false},  // one short
        {10, 20, false, true},   // exactly enough
        {29, 1, false, true},    //
        {30, 50, false, false},  // affordable without the box
        {10, 20, true, true},    // sold out offers count too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gold << " + " << c.store << (c.soldOut ? " sold out" : ""));
        // Set before the offer is copied into the stock; a later change would not reach the copy.
        offer.sellout = c.soldOut;
        w.shop->Stock().battleShopList = {offer};
        battle->gold = c.gold;
        battle->goldStore = c.store;
        HeroGameEvents::Trigger(HeroGameEventTypes::GoldStoreNotice);
        GameObject* sweep = Below(S().CollectBtn, Battle_Main::kSweep);
        ASSERT_NE(sweep, nullptr);
        // Reads the node's own switch, so the answer does not depend on whether the button around
        // it is on show.
        EXPECT_EQ(sweep->activeSelf(), c.hint);
    }
}

// Follows one payout from the button to the reward window: 5 gold and 120 in the box become 125
// gold and an empty box.
TEST_F(WaveBreak, TheCrystalBoxPaysTheStoreIntoTheBattleGoldAndShowsTheReward) {
    ASSERT_NE(w.screen, nullptr);
    w.SetRow({5001}, {10100});
    Complete(GuideEnum::BUY_WEAPON);
    Complete(GuideEnum::CHANGE_SLOT);
    battle->gold = 5;
    battle->goldStore = 120;
    OpenBreak(1, 2);  // the shop is open
    S().CollectBtn->SetActive(true);
    HeroGameEvents::Trigger(HeroGameEventTypes::RefreshGoldStore);
    // The shop window lies over the button: it is closed first (its backdrop's button).
    ASSERT_TRUE(S().shopArea->isOpen());
    ASSERT_TRUE(Below(S().shopArea->root, "BgBlack")->GetComponent<Button>()->Press());
    // Gives the window time to close; until then it would still cover the button.
    w.Frames(20);
    ASSERT_FALSE(S().shopArea->isOpen());
    EXPECT_TRUE(Focusable(S().CollectBtn.Get()));
    ASSERT_TRUE(w.Tap(S().CollectBtn.Get()));
    ASSERT_TRUE(Shown(S().AdGetDiamondWindow));
    EXPECT_EQ(TextOf(Below(S().AdGetDiamondWindow, BoxGetDiamondUI::kValue)), "120");
    EXPECT_EQ(TextOf(Below(S().AdGetDiamondWindow, BoxGetDiamondUI::kMaxValue)), "/20000");
    // The collect offer is always ready: every frame shows its ready mark, never its loading mark.
    Below(S().AdGetDiamondWindow, BoxGetDiamondUI::kReady)->SetActive(false);
    // Both marks are first set the wrong way round, so the checks hold just if the next frame puts
    // them right by itself.
    Below(S().AdGetDiamondWindow, BoxGetDiamondUI::kLoading)->SetActive(true);
    w.Frames(1);
    EXPECT_TRUE(Shown(S().AdGetDiamondWindow, BoxGetDiamondUI::kReady));
    EXPECT_FALSE(Shown(S().AdGetDiamondWindow, BoxGetDiamondUI::kLoading));
    EXPECT_TRUE(Focusable(Below(S().AdGetDiamondWindow, BoxGetDiamondUI::kCollectButton)));

    S().PressStartKey();  // Return / Space: the dialog covers the start button
    EXPECT_EQ(w.level->CurrentLevelState, LevelStates::Fix);
    // From here the list holds what the payout itself raises, not what opening the windows did.
    raised.clear();
    ASSERT_TRUE(w.Tap(Below(S().AdGetDiamondWindow, BoxGetDiamondUI::kCollectButton)));
    EXPECT_EQ(battle->gold, 125);
    EXPECT_EQ(battle->goldStore, 0);
    EXPECT_FALSE(Shown(S().AdGetDiamondWindow));
    EXPECT_TRUE(Raised(HeroGameEventTypes::GetBoxDiamond));
    EXPECT_TRUE(Raised(HeroGameEventTypes::RefreshGold));
    EXPECT_EQ(TextOf(Below(S().CollectBtn, Battle_Main::kCollectText)), "0");
    ASSERT_TRUE(S().rewardWindow);
    WindowReward* reward = S().rewardWindow->GetComponent<WindowReward>();
    ASSERT_NE(reward, nullptr);
    // The last part of the entry is the amount paid out, 120.
    EXPECT_EQ(reward->rewardList, (std::vector<std::string>{"100_0_120"}));
    EXPECT_TRUE(S().rewardWindow->activeInHierarchy());
    // The reward window hangs beside the button and not inside the box dialog, which is closed by
    // now and would hide it.
    EXPECT_EQ(S().rewardWindow->transform().parent(), S().CollectBtn->transform().parent());  // the canvas
    // The window belongs to the wave break: the next wave's start takes it away.
    const Ref<GameObject> window = S().rewardWindow;
    EndBreak();
    // The handle turns false when its object is destroyed, so hiding the window would not be
    // enough.
    EXPECT_FALSE(window);
}

// Closes the dialog twice, once by its backdrop and once by the key, and reads the amounts at the
// end: neither way may pay out.
TEST_F(WaveBreak, TheBoxDialogsBackdropAndEscapeCloseItWithoutPaying) {
    ASSERT_NE(w.screen, nullptr);
    battle->gold = 5;
    battle->goldStore = 40;
    S().boxUI->Show();
    w.Frames(1);
    ASSERT_TRUE(w.Tap(Below(S().AdGetDiamondWindow, BoxGetDiamondUI::kBackdrop)));
    EXPECT_FALSE(Shown(S().AdGetDiamondWindow));
    S().boxUI->Show();
    w.Frames(1);
    Key("Escape");
    EXPECT_FALSE(Shown(S().AdGetDiamondWindow));
    EXPECT_EQ(battle->goldStore, 40);
    EXPECT_EQ(battle->gold, 5);
}

TEST_F(WaveBreak, TheStartAndShopKeysActOnlyWhereATapCould) {
    ASSERT_NE(w.screen, nullptr);
    // Lets the screen handle its shortcut keys in the input stage of each frame, so that Key()
    // reaches them. The hook refers to this test and is removed at its end.
    const int hook = w.engine.AddStageHook(FrameStage::Input, [this] { S().HandleKeys(*w.input); });
    w.SetRow({5001, 6001}, {10100, 0});
    // Enough to pay for a refresh, so unchanged gold means that the keys were ignored and not that
    // money was short.
    battle->gold = 1000;
    OpenBreak(1, 2);
    ASSERT_TRUE(S().shopArea->isOpen());
    HeroGameEvents::Trigger(HeroGameEventTypes::ToolRefreshBattleShop);  // a stock on show
    w.Frames(30);
    auto stockIds = [this] {
        std::vector<int64_t> ids;
        for (const ShopItemInfo& item : w.shop->Stock().battleShopList) ids.push_back(item.id);
        return ids;
    };
    // Kept for comparison: a refresh that slipped through would replace these offers.
    const std::vector<int64_t> ids = stockIds();
    raised.clear();

    // The shop window lies over the start button.
    Key("Return");
    EXPECT_FALSE(Raised(HeroGameEventTypes::ToNextWave));

    // An offer's attribute window lies over the shop and the start button.
    GameObject* icon = ShownOfferIcon();
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(w.Tap(icon));
    w.Frames(2);
    EXPECT_FALSE(Focusable(S().shopArea->BuyButton(0)));
    // Sends the shop's shortcuts and the start key in one go. The checks after it cover what they
    // could change: the gold, the offers, the lock and the start of a wave.
    for (const char* key : {"1", "2", "R", "L", "Return"}) Key(key);
    EXPECT_EQ(battle->gold, 1000);
    EXPECT_EQ(stockIds(), ids);
    EXPECT_FALSE(w.shop->Stock().ShopLock);
    EXPECT_FALSE(Raised(HeroGameEventTypes::ToNextWave));

    // Escape takes the attribute window away, then the shop; each key then does what its button does.
    Key("Escape");
    w.Frames(30);
    ASSERT_TRUE(S().shopArea->isOpen());
    // The same key as above, now with nothing over the shop, so this time it has to cost gold.
    Key("R");
    EXPECT_LT(battle->gold, 1000) << "the refresh is charged";
    Key("Escape");
    w.Frames(30);
    EXPECT_FALSE(S().shopArea->isOpen());
    Key("Return");
    // The list was not cleared since the covered keys were tried, and the check there found no
    // such event, so this one comes from the last key.
    EXPECT_TRUE(Raised(HeroGameEventTypes::ToNextWave));
    w.engine.RemoveStageHook(hook);
}

TEST_F(WaveBreak, EscapePausesOnlyARunningWave) {
    ASSERT_NE(w.screen, nullptr);
    struct Case {
        const char* what;
        LevelStates state;
        bool testMode, pauses;
    };
    // The pause key works in a running wave alone; the weapon test is a state of its own and is
    // left out although something is running.
    const Case cases[] = {
        {"before the first wave", LevelStates::Prepare, false, false},
        {"a running wave", LevelStates::Running, false, true},
        {"the weapon test", LevelStates::Test_Running, true, false},
        {"a wave break", LevelStates::Fix, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EndBreak();  // the top bar with its pause button is on the screen
        // Written after EndBreak has raised its event, so that the case's state is the one in
        // force when the key is pressed.
        w.level->CurrentLevelState = c.state;
        S().runTestMode = c.testMode;
        S().PressPauseKey();
        w.Frames(1);
        EXPECT_EQ(S().pauseShown, c.pauses);
        // In the cases without a pause this second press must not open the dialog either.
        S().PressPauseKey();  // a second Escape takes the pause dialog away again
        w.Frames(1);
        EXPECT_FALSE(S().pauseShown);
    }
    S().runTestMode = false;
}

// Opens each window in turn and closes it with the keyboard and then with the gamepad. A new
// window that can be closed this way needs one more entry with how to open it and how to tell that
// it is open.
TEST_F(WaveBreak, EscapeAndGamepadBCloseTheTopWindow) {
    ASSERT_NE(w.screen, nullptr);
    auto shopIcon = [this] { return ShownOfferIcon(); };
    struct Case {
        const char* window;
        std::function<void()> open;
        std::function<bool()> shown;
    };
    const Case cases[] = {
        {"shop", [this] { OpenBreak(2, 1); }, [this] { return S().shopArea->isOpen(); }},
        {"attribute window over the shop",
         [&] {
             OpenBreak(2, 1);
             HeroGameEvents::Trigger(HeroGameEventTypes::ToolRefreshBattleShop);  // a stock on show
             w.Frames(30);
             // An assertion in here leaves just this function; the check of c.shown() in the loop
             // then stops the test.
             ASSERT_NE(shopIcon(), nullptr);
             ASSERT_TRUE(w.Tap(shopIcon()));
         },
         [this] { return Shown(S().weaponAttributeUI->root) && S().shopArea->isOpen(); }},
        {"crystal box dialog", [this] { S().boxUI->Show(); },
         [this] { return Shown(S().AdGetDiamondWindow); }},
        {"fight style choice",
         [this] {
             // Without this step the first break of stage 1 would open the weapon guide instead.
             Complete(GuideEnum::BUY_WEAPON);
             OpenBreak(1, 1);
         },
         [this] { return Shown(S().FightingStyleWindow); }},
        {"pause dialog", [this] { S().PressPause(); }, [this] { return S().pauseShown; }},
    };
    for (const char* button : {"Escape", "b"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.window << " by " << button);
            c.open();
            // Lets the opening movement finish, so the key meets a window that is fully there.
            w.Frames(30);
            ASSERT_TRUE(c.shown());
            if (std::string(button) == "b") {
                w.input->queue().Push(InputEvent::GamepadButton(InputEventType::GamepadButtonDown, 0, "b"));
                w.input->queue().Push(InputEvent::GamepadButton(InputEventType::GamepadButtonUp, 0, "b"));
                w.Frames(2);
            } else {
                Key(button);
            }
            w.Frames(30);
            EXPECT_FALSE(c.shown());
            // Cleans up after whichever window the case opened: the wave's start ends the break
            // and resuming ends a pause. The guide steps are cleared too, because the style case
            // marks one as done.
            EndBreak();
            S().PressResume();
            w.Frames(2);
            record->guideRecord.clear();
        }
    }
}

TEST_F(WaveBreak, ChoosingAStyleMakesItTheBattlesAndRedrawsTheRows) {
    ASSERT_NE(w.screen, nullptr);
    w.SetRow({5001, 6001, 6001}, {10400, 0, 0}, {11100});
    record->unlockStageStates = {110, 200};  // stage 1 cleared, stage 2 not yet, stage 3 unknown
    Complete(GuideEnum::BUY_WEAPON);
    OpenBreak(1, 1);
    ASSERT_TRUE(Shown(S().FightingStyleWindow));
    const Ref<GameObject>& dlg = S().FightingStyleWindow;
    auto row = [&](int id) { return "StyleList/Content/Style_" + std::to_string(id) + "/"; };
    // The stage states above unlock the first two styles and leave the other two locked.
    const struct {
        int id;
        bool locked;
    } rows[] = {{1, false}, {2, false}, {3, true}, {4, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(Shown(dlg, row(r.id) + SelectStyleUI::kLocked), r.locked);
        EXPECT_FALSE(Shown(dlg, row(r.id) + SelectStyleUI::kSelected));
        // The button's node is active in locked rows too, so being shown says nothing about being
        // reachable; the next check tells the rows apart.
        EXPECT_TRUE(Shown(dlg, row(r.id) + SelectStyleUI::kRowButton));
        // A locked row's button lies under its lock sign: neither a tap nor the keyboard reaches it.
        EXPECT_EQ(Focusable(Below(dlg, row(r.id) + SelectStyleUI::kRowButton)), !r.locked);
    }
    EXPECT_TRUE(Focusable(Below(dlg, SelectStyleUI::kCancelButton)));

    ASSERT_TRUE(w.Tap(Below(dlg, row(2) + SelectStyleUI::kRowButton)));
    EXPECT_EQ(record->styleId, 2);
    // A second record loaded from the same preferences proves that the choice was stored and not
    // just kept in memory.
    GameRecord saved(w.prefs.get());
    saved.Load();
    EXPECT_EQ(saved.styleId, 2);
    EXPECT_EQ(w.shop->Styles().fightStyleList.size(), 5u);  // style 2's five positions, resolved
    // Choosing leaves the dialog open, so the player can still change the choice; the cancel
    // button closes it.
    EXPECT_TRUE(Shown(dlg));
    EXPECT_FALSE(Shown(dlg, row(2) + SelectStyleUI::kRowButton));
    EXPECT_TRUE(Shown(dlg, row(2) + SelectStyleUI::kSelected));
    EXPECT_TRUE(Shown(dlg, row(1) + SelectStyleUI::kRowButton));

    // Going back to the first style has to redraw both rows: the old one gets its button back and
    // the new one its sign.
    ASSERT_TRUE(w.Tap(Below(dlg, row(1) + SelectStyleUI::kRowButton)));
    EXPECT_EQ(record->styleId, 1);
    EXPECT_TRUE(Shown(dlg, row(2) + SelectStyleUI::kRowButton));  // its button is back
    EXPECT_FALSE(Shown(dlg, row(2) + SelectStyleUI::kSelected));
    EXPECT_TRUE(Shown(dlg, row(1) + SelectStyleUI::kSelected));

    raised.clear();
    // Closing is also what tells the rest of the screen to redraw, by the event checked below.
    ASSERT_TRUE(w.Tap(Below(dlg, SelectStyleUI::kCancelButton)));
    EXPECT_FALSE(Shown(dlg));
    EXPECT_TRUE(Raised(HeroGameEventTypes::MainUIRefresh));
}

TEST_F(WaveBreak, TheStyleChoiceWorksFromTheKeyboard) {
    ASSERT_NE(w.screen, nullptr);
    Complete(GuideEnum::BUY_WEAPON);
    OpenBreak(1, 1);
    ASSERT_TRUE(Shown(S().FightingStyleWindow));
    // The first arrow focuses the top-left button, the first row's; Return chooses it.
    Key("Down");
    // Shows that the arrow key gave the focus to a button at all, before asking which one.
    Button* focused = w.ui->router().focus().focused();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(&focused->gameObject(),
              Below(S().FightingStyleWindow, "StyleList/Content/Style_1/Btn/Btn_Medium"));
    Key("Return");
    EXPECT_EQ(record->styleId, 1);
    // Escape is the cancel button.
    raised.clear();
    Key("Escape");
    EXPECT_FALSE(Shown(S().FightingStyleWindow));
    EXPECT_TRUE(Raised(HeroGameEventTypes::MainUIRefresh));
}

TEST_F(WaveBreak, TheWeaponGuideGivesEachOfItsThreeWeaponsAndGoesOnToEquip) {
    ASSERT_NE(w.screen, nullptr);
    // In the order of the cards, so the index picks both the card and the weapon it has to give.
    const int32_t gifts[] = {10500, 10400, 10300};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Starts each round with an empty bag and a free second row. Without that row the equip
        // step would close at once and the checks after the tap would fail.
        w.SetRow({5001, 5001}, {10100, 0});
        record->guideRecord.clear();
        OpenBreak(1, 1);
        ASSERT_EQ(S().waveBreakWindow, WaveBreakWindow::GuideBuyWeapon);
        const Ref<GameObject>& g = S().ShopGuideWindow;
        EXPECT_TRUE(Shown(g, ShopGuideUI::kShop));
        EXPECT_FALSE(Shown(g, ShopGuideUI::kPutOnTheWeapon));
        const std::string card = std::string(ShopGuideUI::kBuyWeapon) + "/Reward" + std::to_string(i);
        // The card's picture has to match the weapon's own data, so a card cannot show one weapon
        // and give another.
        EXPECT_EQ(SpriteOf(Below(g, card + "/Img_Icon")), w.data->GetWeaponBaseData(gifts[i])->Icon);
        EXPECT_TRUE(Focusable(Below(g, card + "/Btn_Buy")));
        ASSERT_TRUE(w.Tap(Below(g, card + "/Btn_Buy")));
        EXPECT_EQ(w.BagWeapons(), (std::vector<int32_t>{gifts[i]}));
        EXPECT_TRUE(record->QueryGuideComplated(GuideEnum::BUY_WEAPON));
        // The equip step counts as done as soon as its hint appears, before the player has moved
        // the weapon.
        EXPECT_TRUE(record->QueryGuideComplated(GuideEnum::EQUIP));
        // The next step: the bag's new weapon is to go onto the second row.
        EXPECT_TRUE(Shown(g));
        EXPECT_FALSE(Shown(g, ShopGuideUI::kShop));
        EXPECT_TRUE(Shown(g, ShopGuideUI::kPutOnTheWeapon));
        // The pointing step leaves the preparation area's buttons to the player.
        EXPECT_FALSE(S().WaveBreakDialogOpen());
        EXPECT_TRUE(Focusable(w.Node(PrepareArea::kStartButton)));
        EndBreak();
    }
}

TEST_F(WaveBreak, TheEquipArrowRunsFromTheBagsFirstWeaponToTheSecondRow) {
    ASSERT_NE(w.screen, nullptr);
    // Two weapons in the bag, so the test can tell that the arrow and the drag take the first one,
    // and a free second row to receive it.
    w.SetRow({5001, 5001, 5001}, {10100, 0, 0}, {10400, 10500});
    S().shopGuideUI->Show(GuideEnum::EQUIP);
    w.Frames(2);
    const Ref<GameObject>& g = S().ShopGuideWindow;
    ASSERT_TRUE(Shown(g, ShopGuideUI::kPutOnTheWeapon));
    // Index 1 gives the bag's first weapon, 10400, as the drag at the end shows, while Row(1)
    // below is the second row, counted from zero.
    GameObject* item = ShopGuideUI::Item(w.Node(PrepareArea::kBag), 1);
    GameObject* target = Below(Ref<GameObject>(w.Row(1)), ShopGuideUI::kTarget);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(target, nullptr);
    // The node sets where the arrow begins; the arrow beneath it carries the length and the
    // rotation.
    GameObject* node = Below(g, std::string(ShopGuideUI::kPutOnTheWeapon) + "/" + ShopGuideUI::kArrowNode);
    GameObject* arrow = Below(g, std::string(ShopGuideUI::kPutOnTheWeapon) + "/" + ShopGuideUI::kArrow);
    // The arrow starts on the weapon …
    const Vec2 from = Center(item);
    const Vec2 start = RectTransform::Of(*node)->LocalToCanvas({0, 0});
    EXPECT_NEAR(start.x, from.x, 1);
    EXPECT_NEAR(start.y, from.y, 1);
    // … is as long as the way to the target (canvas units: the screen is half the canvas wide) …
    const Vec2 to = Center(target);
    const float dx = std::fabs(to.x - from.x), dy = std::fabs(to.y - from.y);
    RectTransform* art = RectTransform::Of(*arrow);
    // The art stands upright, so its height is the straight distance: 300 across and 400 up or
    // down would give 500.
    EXPECT_NEAR(art->sizeDelta.y, std::sqrt(dx * dx + dy * dy), 2);
    // The angle is measured from the upright, which is why the way across is divided by the way
    // up. 300 across and 400 up give about 36.9 degrees, equal ways 45.
    EXPECT_NEAR(arrow->transform().localRotation(), std::atan(dx / dy) * 180 / 3.14159265, 0.1);
    // … and its tip ends on the target.
    const auto corners = art->CanvasCorners();  // bottom-left, top-left, top-right, bottom-right
    // The middle of the upper edge. The length and angle above come from absolute distances, so
    // this is the check that notices an arrow leaning to the wrong side.
    const Vec2 tip{(corners[1].x + corners[2].x) / 2, (corners[1].y + corners[2].y) / 2};
    EXPECT_TRUE(RectTransform::Of(*target)->ContainsCanvasPoint(tip)) << tip.x << "," << tip.y;
    // The pointing step leaves the drag it asks for to the preparation area.
    ASSERT_TRUE(w.Drag(item, target));
    EXPECT_EQ(w.SlotWeapons(), (std::vector<int32_t>{10100, 10400, 0}));
    EXPECT_FALSE(Shown(g));  // the drag hid the guide
}

TEST_F(WaveBreak, TheEquipStepClosesWithoutABagWeaponOrASecondRow) {
    ASSERT_NE(w.screen, nullptr);
    // Each case lacks one end of the arrow: the first has no weapon to start from, the second no
    // row to point at.
    const struct {
        std::vector<int32_t> slots, weapons, bag;
    } cases[] = {{{5001, 5001}, {10100, 0}, {}}, {{5001}, {10100}, {10400}}};
    for (const auto& c : cases) {
        w.SetRow(c.slots, c.weapons, c.bag);
        S().shopGuideUI->Show(GuideEnum::EQUIP);
        // Asked without running a frame: Show itself has to close the window.
        EXPECT_FALSE(Shown(S().ShopGuideWindow))
            << c.slots.size() << " rows, " << c.bag.size() << " in the bag";
    }
}

TEST_F(WaveBreak, TheSlotGuideGivesASlotAndTheSwapArrowStandsBesideTheFourthRow) {
    ASSERT_NE(w.screen, nullptr);
    // Three rows, so that the gift below makes the fourth the swap step points at.
    w.SetRow({5001, 6001, 5001}, {10100, 0, 0});
    record->QueryGuideComplated(GuideEnum::BUY_SLOT);
    S().shopGuideUI->Show(GuideEnum::BUY_SLOT);
    w.Frames(1);
    const Ref<GameObject>& g = S().ShopGuideWindow;
    ASSERT_TRUE(Shown(g, ShopGuideUI::kBuySlot));
    EXPECT_FALSE(Shown(g, ShopGuideUI::kBuyWeapon));
    EXPECT_FALSE(Focusable(w.Node(PrepareArea::kStartButton)));  // the gift card covers the screen
    EXPECT_TRUE(Focusable(Below(g, std::string(ShopGuideUI::kBuySlot) + "/" + ShopGuideUI::kBuySlotButton)));
    ASSERT_TRUE(w.Tap(Below(g, std::string(ShopGuideUI::kBuySlot) + "/" + ShopGuideUI::kBuySlotButton)));
    // The new slot goes to the end of the list, and the three before it keep their order.
    EXPECT_EQ(w.SlotIds(), (std::vector<int64_t>{5001, 6001, 5001, 5001}));
    EXPECT_TRUE(record->QueryGuideComplated(GuideEnum::BUY_SLOT));
    // CHANGE_SLOT follows: its arrow at the fourth row's height, beside the list.
    EXPECT_TRUE(record->QueryGuideComplated(GuideEnum::CHANGE_SLOT));
    EXPECT_FALSE(Shown(g, ShopGuideUI::kShop));
    ASSERT_TRUE(Shown(g, ShopGuideUI::kSwapSlot));
    // The rows are rebuilt for the new slot and the arrow is placed beside them, so both need
    // frames before they can be measured.
    w.Frames(2);
    ASSERT_EQ(w.area->slotList.size(), 4u);
    GameObject* node = Below(g, std::string(ShopGuideUI::kSwapSlot) + "/" + ShopGuideUI::kArrowNode);
    const float rowY = RectTransform::Of(*w.Row(3))->LocalToCanvas({0, 0}).y;
    // The height follows the fourth row, while the sideways position is a fixed value beside the
    // list.
    EXPECT_NEAR(RectTransform::Of(*node)->LocalToCanvas({0, 0}).y, rowY, 1);
    EXPECT_FLOAT_EQ(RectTransform::Of(*node)->anchoredPosition.x, ShopGuideUI::kSwapArrowX);
    HeroGameEvents::Trigger(HeroGameEventTypes::HideGuideUI);
    EXPECT_FALSE(Shown(g));

    // With three rows there is no fourth to point at: the hint shows without its arrow.
    w.SetRow({5001, 6001, 5001}, {10100, 0, 0});
    // The step still opens, unlike the equip step, which closes when its row is missing.
    S().shopGuideUI->Show(GuideEnum::CHANGE_SLOT);
    EXPECT_TRUE(Shown(g, std::string(ShopGuideUI::kSwapSlot) + "/Hint"));
    EXPECT_FALSE(Shown(g, std::string(ShopGuideUI::kSwapSlot) + "/" + ShopGuideUI::kArrowNode));
}

TEST_F(WaveBreak, TheShopFliesOutOfThePreparationAreasShopButton) {
    ASSERT_NE(w.screen, nullptr);
    Shop_Window* window = S().shopArea->window();
    ASSERT_NE(window, nullptr);
    GameObject* button = Below(S().PrepareArea, PrepareArea::kShopButton);
    // The window needs this very button, because its opening movement starts from there.
    EXPECT_EQ(window->shopButton.Get(), button);
    w.SetRow({5001}, {10100});
    HeroGameEvents::Trigger(HeroGameEventTypes::ToolRefreshBattleShop);
    // Few enough frames that the window is still on its way, so at least one of its offsets is not
    // yet zero.
    w.Frames(2);
    ASSERT_TRUE(S().shopArea->isOpen());
    EXPECT_TRUE(window->_offsetX != 0 || window->_offsetY != 0) << "the fly-in starts at the button";
}

TEST_F(WaveBreak, TheDevelopersShopRefreshRollsANewStockAndOpensTheShop) {
    ASSERT_NE(w.screen, nullptr);
    w.SetRow({5001}, {10100});
    // Emptied first, so the offers found afterwards can come from nothing but this event.
    w.shop->Stock().battleShopList.clear();
    HeroGameEvents::Trigger(HeroGameEventTypes::ToolRefreshBattleShop);
    w.Frames(2);
    EXPECT_GE(w.shop->Stock().battleShopList.size(), 3u);
    EXPECT_TRUE(S().shopArea->isOpen());
}

// Starts the first wave as the player would, reports the defeat by its event and follows the level
// to its end state, the result window and the hidden preparation area.
TEST_F(WaveBreak, DefeatInTheFirstWaveReachesTheResultScreen) {
    ASSERT_NE(w.screen, nullptr);
    S().StartNextWave();
    w.Frames(2);
    // Makes sure that the wave is really running, so that the end state below comes from the
    // defeat.
    ASSERT_EQ(w.level->CurrentLevelState, LevelStates::Running);
    ASSERT_EQ(w.level->wave, 1);
    HeroGameEvents::Trigger(HeroGameEventTypes::GameFailed);
    w.Frames(2);
    EXPECT_EQ(w.level->CurrentLevelState, LevelStates::End);
    ASSERT_TRUE(Shown(S().GameOverWindow));
    EXPECT_TRUE(Shown(S().GameOverWindow, GameOverUI::kFail));
    EXPECT_FALSE(Shown(S().PrepareArea));
}

TEST_F(WaveBreak, TheLastWavesEndReachesTheVictoryScreen) {
    ASSERT_NE(w.screen, nullptr);
    // Starting a wave counts up by one, so a stage of ten waves would go from 9 to 10 here, its
    // last.
    w.level->wave = w.level->WaveCount() - 1;
    S().StartNextWave();
    w.Frames(1);
    ASSERT_EQ(w.level->wave, w.level->WaveCount());
    // No event is raised by hand, unlike in the defeat test: the level has to notice by itself
    // that the time is up and decide on a victory.
    w.level->waveSec = 0;  // the last wave's time runs out
    w.Frames(2);
    EXPECT_EQ(w.level->CurrentLevelState, LevelStates::End);
    ASSERT_TRUE(Shown(S().GameOverWindow));
    EXPECT_TRUE(Shown(S().GameOverWindow, GameOverUI::kVictory));
    // Both results live in the same window, so the other one has to be switched off.
    EXPECT_FALSE(Shown(S().GameOverWindow, GameOverUI::kFail));
}

}  // namespace
}  // namespace cb
