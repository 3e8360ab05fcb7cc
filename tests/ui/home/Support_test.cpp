// The support page on real headless frames of the real "StartScene": opened through the bottom
// navigation with pointer taps, its tiles' five states and the groups' heights, the info window of
// the selected tile, the upgrade with its effect under the tap mask, and the notice when the gold
// is short.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Util.h"
#include "config/ConfigLoader.h"
#include "platform/anim/UiAnimator.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "presentation/HeroSoundManager.h"
#include "support/TempDir.h"
#include "ui/framework/UiFrameworkFixture.h"
#include "ui/home/Home_Support.h"
#include "ui/home/Home_SupportItem.h"
#include "ui/home/StartScene.h"

namespace cb {
namespace {

using test::UiFrameworkWorld;

constexpr double kFrame = 1.0 / 60;
constexpr int32_t kExpLevel2 = 150;           // account level 2
constexpr int32_t kExpBeyondTable = 1 << 30;  // every support visible and unlocked

Support Row(int64_t supportId, int64_t group, int64_t lv, int64_t maxLv, int64_t price, int64_t unlock,
            int64_t visible) {
    Support r;
    r.ID = supportId * 100 + lv;
    r.SupportID = supportId;
    r.Group = group;
    r.Lv = lv;
    r.MaxLv = maxLv;
    r.Name = 800001;
    r.Describe = 810001;
    r.Icon = "Icon_Support_SharpTools";
    r.Price = price;
    r.UnlockPlayerLv = unlock;
    r.VisiblePlayerLv = visible;
    return r;
}

class SupportPage : public ::testing::Test {
protected:
    SupportPage() {
        w.engine.clock.UseSimulatedWallClock(1.8e9);
        record().strength = 30;
        record().strengthCountDownStart = Util::GetCurrentUTCSecond();
        record().unlockStageStates = {101};
        w.manager->Init();
        scene = HomeNode("")->GetComponent<StartScene>();
        for (int i = 0; i < 600 && !scene->entered(); ++i) w.Frames(1, kFrame);
    }
    GameRecord& record() { return w.data->m_gameData; }
    GameObject* HomeNode(const std::string& path) {
        Transform* t = w.canvas()->Find(path.empty() ? "Home" : "Home/" + path);
        return t ? &t->gameObject() : nullptr;
    }
    // Taps the support button and lets the page's fade finish.
    void OpenPage() {
        w.Tap(HomeNode("Home_BottomNavigationBar/ButtonList/Btn_Support"));
        for (int i = 0; i < 60 && w.manager->tapMask->activeSelf(); ++i) w.Frames(1, kFrame);
        page = HomeNode("Home_Support")->GetComponent<Home_Support>();
    }
    Home_SupportItem* Tile(int64_t supportId) {
        for (const Ref<Home_SupportItem>& t : page->supportItemList)
            if (t && t->SupportID == supportId) return t.Get();
        return nullptr;
    }
    static GameObject* Below(Component* c, const std::string& path) {
        Transform* t = c->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    static bool Shown(Component* c, const std::string& path) {
        GameObject* n = Below(c, path);
        return n && n->activeInHierarchy();
    }
    static std::string TextAt(Component* c, const std::string& path) {
        GameObject* n = Below(c, path);
        Text* t = n ? n->GetComponent<Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    // Whether an active text under `root` shows `s`.
    static bool ShowsText(Transform& root, const std::string& s) {
        if (!root.gameObject().activeInHierarchy()) return false;
        if (Text* t = root.gameObject().GetComponent<Text>(); t && t->text == s) return true;
        for (Transform* c : root.children())
            if (ShowsText(*c, s)) return true;
        return false;
    }
    // Reads the tables again from a copy of the game's own whose support table is `rows`.
    void UseSupportTable(const std::vector<Support>& rows) {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::directory_iterator(fs::path(CB_SOURCE_DIR) / "content" / "tables"))
            fs::copy_file(entry.path(), tables.Path() / entry.path().filename());
        nlohmann::json doc = {{"Data", nlohmann::json::array()}};
        for (const Support& r : rows)
            doc["Data"].push_back({{"ID", r.ID},
                                   {"SupportID", r.SupportID},
                                   {"Group", r.Group},
                                   {"Lv", r.Lv},
                                   {"MaxLv", r.MaxLv},
                                   {"Name", r.Name},
                                   {"Describe", r.Describe},
                                   {"Icon", r.Icon},
                                   {"Buff", 0},
                                   {"Price", r.Price},
                                   {"UnlockPlayerLv", r.UnlockPlayerLv},
                                   {"VisiblePlayerLv", r.VisiblePlayerLv}});
        test::WriteFile(tables.Path() / "Support.json", doc.dump());
        w.data->OK = false;  // read the tables again
        ASSERT_TRUE(w.data->Init(FolderTableProvider(tables.Path().string())));
        ASSERT_EQ(w.data->m_configLoader->m_SupportData.Data.size(), rows.size());
    }
    size_t DecideSounds() { return HeroSoundManager::Instance()->PlayingCount(HeroUIManager::kDecideSound); }
    void WaitForSilence() {
        for (int i = 0; i < 600 && DecideSounds() > 0; ++i) w.Frames(1, kFrame);
        ASSERT_EQ(DecideSounds(), 0u);
    }

    test::TempDir tables;
    UiFrameworkWorld w{"StartScene", "en"};
    StartScene* scene = nullptr;
    Home_Support* page = nullptr;
};

TEST(SupportTileState, FollowsTheConditionsInTheirOrder) {
    struct Case {
        Support row;
        int32_t accountLevel;
        int64_t gold;
        int32_t state;
    };
    const Case cases[] = {
        {Row(1, 1, 5, 5, 0, 1, 3), 2, 9999, Home_SupportItem::kHidden},           // visibility first
        {Row(1, 1, 5, 5, 0, 9, 1), 2, 0, Home_SupportItem::kLvMax},               // maximum before lock
        {Row(1, 1, 0, 5, 120, 3, 1), 2, 9999, Home_SupportItem::kLocked},         // not bought, too low
        {Row(1, 1, 2, 5, 700, 5, 1), 2, 9999, Home_SupportItem::kNotUpgradable},  // bought, too low
        {Row(1, 1, 2, 5, 700, 2, 1), 2, 699, Home_SupportItem::kGoldShort},
        {Row(1, 1, 2, 5, 700, 2, 1), 2, 700, Home_SupportItem::kUpgradable},  // exactly the price
        {Row(1, 1, 0, 5, 120, 2, 2), 2, 120, Home_SupportItem::kUpgradable},  // at the visible level
    };
    for (const Case& c : cases)
        EXPECT_EQ(Home_Support::ItemState(c.row, c.accountLevel, c.gold), c.state)
            << "Lv " << c.row.Lv << " unlock " << c.row.UnlockPlayerLv << " gold " << c.gold;
}

TEST(SupportGroupHeight, RowsOfThreeAt260LessTheLastGap) {
    const std::pair<int32_t, float> cases[] = {{0, -40}, {1, 220}, {3, 220}, {4, 480}, {6, 480}, {7, 740}};
    for (auto [tiles, height] : cases) EXPECT_EQ(Home_Support::GroupHeight(tiles), height) << tiles;
}

TEST_F(SupportPage, HiddenTilesDoNotCountTowardTheirGroupsHeight) {
    // Four tiles in group 1 and one in group 2 that the account level does not show yet.
    const std::vector<Support> table = {
        Row(1, 1, 0, 2, 100, 1, 1), Row(1, 1, 1, 2, 100, 1, 1), Row(1, 1, 2, 2, 0, 1, 1),
        Row(2, 1, 0, 1, 100, 1, 1), Row(2, 1, 1, 1, 0, 1, 1),   Row(3, 1, 0, 1, 100, 1, 1),
        Row(3, 1, 1, 1, 0, 1, 1),   Row(4, 1, 0, 1, 100, 1, 1), Row(4, 1, 1, 1, 0, 1, 1),
        Row(5, 2, 0, 1, 100, 1, 9), Row(5, 2, 1, 1, 0, 1, 9)};
    UseSupportTable(table);
    record().exp = 0;
    OpenPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->supportItemList.size(), 5u) << "one tile per support";
    EXPECT_EQ(page->group1Height(), 480);
    EXPECT_EQ(page->group2Height(), -40);
    EXPECT_EQ(page->content->sizeDelta.y, 580);
    EXPECT_EQ(Tile(5)->State, Home_SupportItem::kHidden);
    EXPECT_FALSE(Tile(5)->gameObject().activeSelf());
    EXPECT_EQ(RectTransform::Of(*page->group_1)->sizeDelta.y, 480);
    EXPECT_EQ(RectTransform::Of(*page->group_2)->sizeDelta.y, -40);
    // The level rises: the tile shows and its group grows.
    record().exp = kExpLevel2 * 100;
    page->RefreshItemInfo();
    EXPECT_TRUE(Tile(5)->gameObject().activeSelf());
    EXPECT_EQ(page->group2Height(), 220);
    EXPECT_EQ(page->content->sizeDelta.y, 480 + 220 + 140);
}

TEST_F(SupportPage, LockedAndNotUpgradableFaces) {
    record().exp = kExpLevel2;
    record().gold = 5000;
    record().supportInfos.Set(1, 2);  // bought up to 2; its next level needs account level 5
    OpenPage();
    // Support 2: not bought, unlocks at account level 3 — the lock and no level text.
    Home_SupportItem* locked = Tile(2);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->State, Home_SupportItem::kLocked);
    EXPECT_TRUE(Shown(locked, "Lv_Locked"));
    EXPECT_FALSE(Shown(locked, "Lv_Normal"));
    EXPECT_FALSE(Shown(locked, "Lv_Normal/Txt_Lv"));
    EXPECT_EQ(TextAt(locked, "Lv_Locked/Condition/Txt_ConditionLv"), "Unlocks at account level 3");
    // Support 1 at level 2: the normal face with its level and the not-upgradable condition.
    Home_SupportItem* bought = Tile(1);
    EXPECT_EQ(bought->State, Home_SupportItem::kNotUpgradable);
    EXPECT_TRUE(Shown(bought, "Lv_Normal"));
    EXPECT_TRUE(Shown(bought, "Lv_NotUpgradable"));
    EXPECT_FALSE(Shown(bought, "Lv_Normal/Sign_Upgrade"));
    EXPECT_EQ(TextAt(bought, "Lv_Normal/Txt_Lv"), "Lv.2/5");
    EXPECT_EQ(TextAt(bought, "Lv_NotUpgradable/Condition/Txt_ConditionLv"), "Unlocks at account level 5");
    // Support 4 (group 2) can be bought: the arrow.
    EXPECT_EQ(Tile(4)->State, Home_SupportItem::kUpgradable);
    EXPECT_TRUE(Shown(Tile(4), "Lv_Normal/Sign_Upgrade"));
    EXPECT_FALSE(Shown(Tile(4), "Lv_Normal/Txt_Lv")) << "level 0 shows no level";
    // The info window of the locked tile shows its condition, not the price.
    w.Tap(&locked->gameObject());
    EXPECT_TRUE(Shown(page, "InfoWindow/Locked"));
    EXPECT_FALSE(Shown(page, "InfoWindow/Normal"));
    EXPECT_EQ(TextAt(page, "InfoWindow/Locked/Txt_ConditionLv"), "Unlocks at account level 3");
    EXPECT_EQ(TextAt(page, "InfoWindow/Txt_Name"), w.data->GetCurText(800002));
    EXPECT_FALSE(Shown(page, "InfoWindow/Txt_Lv")) << "level 0 shows no level";
    // The bought one's window shows its level and, below its unlock level, the condition too.
    w.Tap(&bought->gameObject());
    EXPECT_TRUE(Shown(page, "InfoWindow/Txt_Lv"));
    EXPECT_EQ(TextAt(page, "InfoWindow/Txt_Lv"), "Lv.2/5");
    EXPECT_TRUE(Shown(page, "InfoWindow/Locked"));
    EXPECT_EQ(TextAt(page, "InfoWindow/Locked/Txt_ConditionLv"), "Unlocks at account level 5");
}

TEST_F(SupportPage, TappingTheSelectedTileAgainRedrawsTheInfoWindowWithoutTheSound) {
    record().exp = 0;
    record().gold = 500;
    OpenPage();
    WaitForSilence();
    Home_SupportItem* tile = Tile(1);
    w.Tap(&tile->gameObject());
    EXPECT_GT(DecideSounds(), 0u) << "a new selection sounds";
    EXPECT_TRUE(tile->selected());
    EXPECT_EQ(page->curItem.Get(), tile);
    EXPECT_EQ(TextAt(page, "InfoWindow/Normal/Cost/Gold/Txt_Value"), "120");
    EXPECT_EQ(page->info_Price->color.g, Home_Support::gold_Normal.g);
    WaitForSilence();

    // The gold runs short meanwhile; the same tile again: redrawn, silent.
    record().gold = 10;
    page->RefreshItemInfo();
    w.Tap(&tile->gameObject());
    EXPECT_EQ(DecideSounds(), 0u);
    EXPECT_EQ(page->info_Price->color.g, Home_Support::gold_NotEnough.g);
    // Another tile moves the selection, with the sound.
    w.Tap(&Tile(4)->gameObject());
    EXPECT_GT(DecideSounds(), 0u);
    EXPECT_FALSE(tile->selected());
    EXPECT_TRUE(Tile(4)->selected());
}

TEST_F(SupportPage, AnUpgradeReachingMaxLvShowsTheMaximumWhileTheEffectPlays) {
    record().exp = kExpBeyondTable;
    record().supportInfos.Set(7, 2);  // Light Boots: MaxLv 3, the next level costs 700
    record().gold = 700;
    OpenPage();
    Home_SupportItem* tile = Tile(7);
    ASSERT_NE(tile, nullptr);
    w.Tap(&tile->gameObject());
    EXPECT_EQ(tile->State, Home_SupportItem::kUpgradable);
    GameObject* upgrade = Below(page, "InfoWindow/Normal/Btn_Upgrade/Btn_Medium");
    ASSERT_TRUE(w.driver->Tap(*upgrade));
    for (int i = 0; i < 5 && !page->upgrading(); ++i) w.Frames(1, kFrame);
    ASSERT_TRUE(page->upgrading());
    // While the burst plays: paid, raised, the maximum faces shown, the screen held.
    EXPECT_EQ(record().gold, 0);
    EXPECT_EQ(record().GetSupportLevel(7), 3);
    EXPECT_EQ(tile->Lv, 3);
    EXPECT_EQ(tile->State, Home_SupportItem::kLvMax);
    EXPECT_TRUE(Shown(tile, "Lv_Max"));
    EXPECT_TRUE(Shown(page, "InfoWindow/LvMax"));
    EXPECT_FALSE(Shown(page, "InfoWindow/Normal"));
    EXPECT_EQ(TextAt(page, "InfoWindow/Txt_Lv"), "Lv.3/3");
    EXPECT_TRUE(w.manager->tapMask->activeSelf());
    EXPECT_TRUE(Shown(page, "InfoWindow/Effect_Upgrade"));
    EXPECT_TRUE(page->info_EffectUpgrade->GetBool("Upgrade"));
    for (int i = 0; i < 120 && page->upgrading(); ++i) w.Frames(1, kFrame);
    EXPECT_FALSE(page->upgrading());
    EXPECT_FALSE(Shown(page, "InfoWindow/Effect_Upgrade"));
    EXPECT_FALSE(w.manager->tapMask->activeSelf());
}

TEST_F(SupportPage, ShortOfGoldTheUpgradeShowsTheNoticeAndChangesNothing) {
    record().exp = 0;
    record().gold = 119;
    OpenPage();
    w.Tap(&Tile(1)->gameObject());
    EXPECT_EQ(Tile(1)->State, Home_SupportItem::kGoldShort);
    EXPECT_TRUE(Shown(page, "InfoWindow/Normal"));
    w.Tap(Below(page, "InfoWindow/Normal/Btn_Upgrade/Btn_Medium"));
    EXPECT_FALSE(page->upgrading());
    EXPECT_EQ(record().gold, 119);
    EXPECT_EQ(record().GetSupportLevel(1), 0);
    // The notice sits under the home screen, beside the main page (not on the page itself).
    const std::string notice = w.data->GetCurText(Home_Support::kGoldShortText);
    EXPECT_TRUE(ShowsText(HomeNode("")->transform(), notice));
    EXPECT_FALSE(ShowsText(page->transform(), notice));
}

TEST_F(SupportPage, TheNavigationOpensAndClosesThePageAndTheDotFollowsWhatCanBeBought) {
    record().exp = 0;
    record().gold = 0;
    w.Frames(1, kFrame);
    GameObject* dot = HomeNode("Home_BottomNavigationBar/ButtonList/Btn_Support/NotSelected/RedPoint");
    EXPECT_FALSE(dot->activeSelf());
    record().gold = 120;  // support 1's first level
    w.Frames(1, kFrame);
    EXPECT_TRUE(dot->activeSelf());

    // The page fades in under the tap mask.
    GameObject* support = HomeNode("Home_BottomNavigationBar/ButtonList/Btn_Support");
    w.Tap(support);
    CanvasGroup* group = HomeNode("Home_Support")->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_LT(group->alpha, 1.0f);
    EXPECT_TRUE(w.manager->tapMask->activeSelf());
    for (int i = 0; i < 60 && w.manager->tapMask->activeSelf(); ++i) w.Frames(1, kFrame);
    page = HomeNode("Home_Support")->GetComponent<Home_Support>();
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(scene->curNaviSelected, StartScene::Buttons::Support);
    EXPECT_TRUE(HomeNode("Home_Support")->activeSelf());
    // Tapping the selected page's button again does nothing.
    w.Tap(support);
    EXPECT_FALSE(w.manager->tapMask->activeSelf());
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(HomeNode("Home_Support")->activeSelf());
    EXPECT_TRUE(HomeNode("Home_BottomNavigationBar/ButtonList/Btn_Support/Selected")->activeSelf());
    w.Tap(&Tile(1)->gameObject());
    w.Tap(HomeNode("Home_BottomNavigationBar/ButtonList/Btn_Battle"));
    for (int i = 0; i < 60 && w.manager->tapMask->activeSelf(); ++i) w.Frames(1, kFrame);
    EXPECT_FALSE(HomeNode("Home_Support")->activeSelf());
    EXPECT_FALSE(Shown(page, "InfoWindow"));
    EXPECT_FALSE(Tile(1)->selected()) << "hiding the page hides the selection";
    EXPECT_EQ(page->curItem.Get(), Tile(1)) << "and keeps the tile";
}

TEST_F(SupportPage, KeysReachEveryTileAndTheUpgradeButton) {
    record().exp = kExpBeyondTable;
    record().gold = 120;
    OpenPage();
    w.ui->Layout();
    for (const Ref<Home_SupportItem>& t : page->supportItemList) {
        ASSERT_TRUE(t);
        EXPECT_TRUE(FocusNavigator::Reachable(*t->c_btn)) << t->SupportID;
    }
    // Focus on a tile, Enter: the info window opens; the upgrade button is reachable and buys.
    FocusNavigator focus;
    focus.SetFocus(Tile(1)->c_btn.Get());
    EXPECT_TRUE(focus.PressFocused());
    w.Frames(1, kFrame);
    EXPECT_TRUE(Shown(page, "InfoWindow"));
    w.ui->Layout();
    Button* upgrade = Below(page, "InfoWindow/Normal/Btn_Upgrade/Btn_Medium")->GetComponent<Button>();
    EXPECT_TRUE(FocusNavigator::Reachable(*upgrade));
    focus.SetFocus(upgrade);
    EXPECT_TRUE(focus.PressFocused());
    EXPECT_EQ(record().GetSupportLevel(1), 1);
}

}  // namespace
}  // namespace cb
