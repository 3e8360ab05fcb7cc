// The home screen on real headless frames of the real "StartScene": the top bar showing and
// ticking the record's energy, the bottom navigation, the main page's stage and unlock list, and
// the start button tapped through the UI driver — paying the energy and loading "GameScene", or
// showing the notice 990117 when the energy is short.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/Const.h"
#include "app/Util.h"
#include "config/ConfigLoader.h"
#include "platform/anim/UiAnimator.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/framework/UiFrameworkFixture.h"
#include "ui/home/Home_Main.h"
#include "ui/home/StartScene.h"

namespace cb {
namespace {

using test::UiFrameworkWorld;

// Sixty of these steps make one simulated second, so a loop limit of 600 frames is ten seconds.
constexpr double kFrame = 1.0 / 60;
constexpr double kClockStart = 1.8e9;  // a fixed unix time for the simulated wall clock

// Builds the real scene from a record prepared in advance and runs it until the entrance is over.
// Tests then change the live record, run frames or tap, and read the result from the scene's
// nodes.
class HomeScreen : public ::testing::Test {
protected:
    HomeScreen() {
        w.engine.clock.UseSimulatedWallClock(kClockStart);
        record().strength = 30;
        // Read after the simulated clock is set, so the countdown starts at the fixed time rather
        // than the real one.
        record().strengthCountDownStart = Util::GetCurrentUTCSecond();
        // An entry is the stage number times 100 plus a phase, so 101 is stage 1 at phase 1. It is
        // set before Init so that the screen comes up with it.
        record().unlockStageStates = {101};
        w.manager->Init();
        home = Node("Main Camera/Canvas/Home");
        // If the home node is missing, `scene` stays null and the loop below is skipped.
        scene = home ? home->GetComponent<StartScene>() : nullptr;
        // The hero's entrance (1.5 s), its "step" clips and the tap mask going off.
        for (int i = 0; i < 600 && scene && !scene->entered(); ++i) w.Frames(1, kFrame);
    }
    GameRecord& record() { return w.data->m_gameData; }
    // The first part of the path names a root object and the rest is searched below it: "Main
    // Camera/Canvas/Home" looks for "Canvas/Home" under "Main Camera". The slash in the comparison
    // keeps a root called "Main" from matching. If one root lacks the node, the next is tried. A
    // root's name on its own finds nothing.
    GameObject* Node(const std::string& path) {
        for (GameObject* root : w.engine.world.Roots())
            if (path.rfind(root->name + "/", 0) == 0)
                if (Transform* t = root->transform().Find(path.substr(root->name.size() + 1)))
                    return &t->gameObject();
        return nullptr;
    }
    GameObject* HomeNode(const std::string& path) { return Node("Main Camera/Canvas/Home/" + path); }
    std::string TextOf(const std::string& path) {
        GameObject* n = HomeNode(path);
        Text* t = n ? n->GetComponent<Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    // Whether an active text under `root` shows `s`.
    static bool Shows(Transform& root, const std::string& s) {
        // An inactive node ends the search of its whole branch, since nothing below it is visible.
        if (!root.gameObject().activeInHierarchy()) return false;
        if (Text* t = root.gameObject().GetComponent<Text>(); t && t->text == s) return true;
        for (Transform* c : root.children())
            if (Shows(*c, s)) return true;
        return false;
    }

    UiFrameworkWorld w{"StartScene", "en"};
    GameObject* home = nullptr;
    StartScene* scene = nullptr;
};

TEST_F(HomeScreen, ComesUpAfterTheHeroEntrance) {
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->entering());
    // The mask has to be off by now, or the taps of the other tests would be blocked.
    EXPECT_FALSE(w.manager->tapMask->activeSelf());
    EXPECT_FLOAT_EQ(RectTransform::Of(*HomeNode("Home_Main/RoleHero"))->anchoredPosition.x,
                    StartScene::kHeroTargetX);
    for (const char* page : {"Home_Main", "Home_TopResourcesBar", "Home_BottomNavigationBar"})
        EXPECT_TRUE(HomeNode(page)->activeInHierarchy()) << page;
    EXPECT_EQ(TextOf("Home_Main/StageSelect/Txt_StageName"), "Mossy Outskirts");
    EXPECT_EQ(TextOf("Home_Main/Btn_Start/Cost/CostValue"), std::to_string(GameConst().BATTLE_COST_STRENGTH));
}

TEST_F(HomeScreen, StartWithExactlyTheCostPaysItAndLoadsTheBattle) {
    // The edge case: energy equal to the cost must be enough, and paying leaves exactly 0.
    record().strength = GameConst().BATTLE_COST_STRENGTH;
    w.Tap(HomeNode("Home_Main/Btn_Start"));
    EXPECT_TRUE(scene->warping());
    EXPECT_EQ(record().strength, GameConst().BATTLE_COST_STRENGTH) << "paid only after the warp";
    // Allows two simulated seconds for the warp and the scene load, and stops early once the
    // battle scene is active.
    for (int i = 0; i < 120 && w.engine.scenes.activeScene() != StartScene::kGameScene; ++i)
        w.Frames(1, kFrame);
    EXPECT_EQ(w.engine.scenes.activeScene(), StartScene::kGameScene);
    EXPECT_EQ(record().strength, 0);
}

TEST_F(HomeScreen, TheWarpPlaysTheScreensClipThenTheHerosAndOnlyThenPays) {
    ASSERT_NE(scene->battleUI.Get(), nullptr);
    ASSERT_NE(scene->roleAnimator.Get(), nullptr);
    // Both animators start from the same step, so each later change of step belongs to the warp.
    EXPECT_EQ(scene->battleUI->GetInteger(StartScene::kStepParameter), StartScene::kStepEntered);
    EXPECT_EQ(scene->roleAnimator->GetInteger(StartScene::kStepParameter), StartScene::kStepEntered);
    const int32_t before = record().strength;
    w.Tap(HomeNode("Home_Main/Btn_Start"));
    EXPECT_EQ(scene->battleUI->GetInteger(StartScene::kStepParameter), StartScene::kStepWarp);
    EXPECT_TRUE(w.manager->tapMask->activeSelf());
    // The frame at which each event was first seen; -1 means not yet.
    int screenDone = -1, heroStep = -1, paid = -1;
    // The battle scene replaces the home screen once paid: read the animators only while they live.
    const Ref<UiAnimator> screen = scene->battleUI, hero = scene->roleAnimator;
    // Each pass looks first and then advances one frame, and the loop ends as soon as the energy
    // changes.
    for (int frame = 0; frame < 300 && paid < 0; ++frame) {
        // The state is checked together with finished(), so an earlier clip that has ended is not
        // taken for the warp.
        if (screen && screenDone < 0 && screen->IsInState("Warp") && screen->finished()) screenDone = frame;
        if (hero && heroStep < 0 && hero->GetInteger(StartScene::kStepParameter) == StartScene::kStepWarp)
            heroStep = frame;
        if (record().strength != before) paid = frame;
        w.Frames(1, kFrame);
    }
    // Must hold before the comparisons below, which would mean little against a -1.
    ASSERT_GE(screenDone, 0);
    // The same frame is allowed, as both events can be seen in one pass. A hero that never warped
    // stays at -1 and fails here.
    EXPECT_GE(heroStep, screenDone) << "the hero warps once the screen's clip has played";
    // 0.4 s is about 24 frames. Two are given away for the frame-by-frame sampling, so payment
    // must come more than about 22 frames after the hero's step.
    EXPECT_GT(paid, heroStep + static_cast<int>(0.4 / kFrame) - 2) << "paid after the hero's clip";
    EXPECT_EQ(record().strength, before - GameConst().BATTLE_COST_STRENGTH);
}

TEST_F(HomeScreen, StartShortOfEnergyShowsTheNoticeAndStaysHome) {
    // One unit below the cost, the largest amount that must still be refused.
    const int32_t shortBy1 = GameConst().BATTLE_COST_STRENGTH - 1;
    record().strength = shortBy1;
    // Restarts the countdown now, so that no unit is regained during the test and makes the energy
    // sufficient.
    record().strengthCountDownStart = Util::GetCurrentUTCSecond();
    w.Frames(1, kFrame);
    EXPECT_EQ(HomeNode("Home_Main/Btn_Start/Cost/CostValue")->GetComponent<Text>()->color.r,
              Home_Main::kCostShort.r);
    w.Tap(HomeNode("Home_Main/Btn_Start"));
    EXPECT_FALSE(scene->warping());
    // The notice is searched for under the whole home screen, so the test does not depend on where
    // it is attached.
    EXPECT_TRUE(Shows(home->transform(), w.data->GetCurText(StartScene::kNoEnergyText)));
    // One more second of frames gives a late scene change or payment time to show itself.
    w.Frames(60, kFrame);
    EXPECT_EQ(w.engine.scenes.activeScene(), "StartScene");
    EXPECT_EQ(record().strength, shortBy1);
}

TEST_F(HomeScreen, TopBarShowsTheRecordAndTicksTheEnergy) {
    record().exp = 0;
    record().diamond = 12;
    record().gold = 345;
    record().strength = 25;
    // Places the start so that 125 seconds of the current unit remain, which the bar must show as
    // 02:05.
    record().strengthCountDownStart = Util::GetCurrentUTCSecond() - (GameConst().GET_STRENGTH_SEC - 125);
    w.Frames(1, kFrame);
    EXPECT_EQ(TextOf("Home_TopResourcesBar/Energy/Txt_Num"), "25/30");
    EXPECT_EQ(TextOf("Home_TopResourcesBar/Energy/Txt_Countdown"), "02:05");
    EXPECT_EQ(TextOf("Home_TopResourcesBar/Level/Txt_Level"), "Lv.1");
    EXPECT_FLOAT_EQ(HomeNode("Home_TopResourcesBar/Level/ExpBar/Fill")->GetComponent<UiImage>()->fillAmount,
                    0);
    EXPECT_EQ(TextOf("Home_TopResourcesBar/Gem/Txt_Num"), "12");
    EXPECT_EQ(TextOf("Home_TopResourcesBar/Gold/Txt_Num"), "345");

    // One short of the maximum with its countdown run out: the unit comes, the countdown hides.
    record().strength = 29;
    // Exactly one full period has passed, so exactly one unit is due: 29 becomes 30, the maximum,
    // and nothing is left to count down.
    record().strengthCountDownStart = Util::GetCurrentUTCSecond() - GameConst().GET_STRENGTH_SEC;
    w.Frames(2, kFrame);
    EXPECT_EQ(record().strength, 30);
    EXPECT_EQ(TextOf("Home_TopResourcesBar/Energy/Txt_Num"), "30/30");
    EXPECT_FALSE(HomeNode("Home_TopResourcesBar/Energy/Txt_Countdown")->activeSelf());

    record().exp = 1 << 30;  // beyond the level table
    w.Frames(1, kFrame);
    // Past the last level there is no number to show, and the bar below stays full.
    EXPECT_EQ(TextOf("Home_TopResourcesBar/Level/Txt_Level"), "max");
    EXPECT_FLOAT_EQ(HomeNode("Home_TopResourcesBar/Level/ExpBar/Fill")->GetComponent<UiImage>()->fillAmount,
                    1);
}

TEST_F(HomeScreen, TappingTheSelectedNavigationButtonDoesNothing) {
    GameObject* fight = HomeNode("Home_BottomNavigationBar/ButtonList/Btn_Battle");
    ASSERT_NE(fight, nullptr);
    w.Tap(fight);
    // The battle page is already selected after the entrance, so the tap must leave the selection
    // and both button faces as they were.
    EXPECT_EQ(scene->curNaviSelected, StartScene::Buttons::Fight);
    EXPECT_TRUE(HomeNode("Home_BottomNavigationBar/ButtonList/Btn_Battle/Selected")->activeSelf());
    EXPECT_FALSE(HomeNode("Home_BottomNavigationBar/ButtonList/Btn_Battle/NotSelected")->activeSelf());
    EXPECT_FALSE(w.manager->tapMask->activeSelf()) << "no fade started";
    EXPECT_FALSE(HomeNode("Home_Support")->activeSelf());
    EXPECT_TRUE(HomeNode("Home_BottomNavigationBar/ButtonList/Btn_Support")->activeSelf());
}

TEST_F(HomeScreen, AWonStageShowsItsClearTagAndOneAtItsLastWaveItsUnlocks) {
    const Stage* first = w.data->GetLevelConfig(1);
    ASSERT_NE(first, nullptr);
    Home_Main* page = HomeNode("Home_Main")->GetComponent<Home_Main>();
    // Stage 1 at its last phase, taken from the table so the test follows the data. With a
    // MaxPhase of 10 this would be 110: reached but not yet won.
    record().unlockStageStates = {static_cast<int32_t>(100 + first->MaxPhase)};
    // The record was changed behind the page's back, so the page is told to read it again.
    page->Refresh();
    EXPECT_FALSE(page->CurrentStageInfo->IsCleard);
    EXPECT_FALSE(HomeNode("Home_Main/StageSelect/Txt_StageClearTag")->activeSelf());
    // The unlock box shows exactly when there is something to list, and the list holds one child
    // per entry, with none left over from an earlier refresh.
    EXPECT_EQ(HomeNode("Home_Main/StageSelect/Unlock")->activeSelf(), !page->shownUnlocks().empty());
    EXPECT_EQ(HomeNode("Home_Main/StageSelect/Unlock/List")->transform().children().size(),
              page->shownUnlocks().size());

    // One past the last phase marks the stage as won: 111 in the example of 10 phases. The 201
    // adds stage 2, yet the page stays on stage 1.
    record().unlockStageStates = {static_cast<int32_t>(100 + first->MaxPhase + 1), 201};
    page->Refresh();
    EXPECT_TRUE(page->CurrentStageInfo->IsCleard);
    EXPECT_TRUE(HomeNode("Home_Main/StageSelect/Txt_StageClearTag")->activeSelf());
    EXPECT_FALSE(HomeNode("Home_Main/StageSelect/Unlock")->activeSelf());
    page->SelectStage(-1);  // ignored
    EXPECT_EQ(page->CurrentStageInfo->ID, 1);
}

TEST_F(HomeScreen, TheUnlockListStopsAtThreeAndSkipsUnknownIds) {
    // Two slots (after an id without a row), two weapons and a passive.
    Stage stage;
    // The first id has no row and must not use up one of the three places. Five known ids remain,
    // in the order slots, weapons, passive, so the list ends after weapon 11100, and 11200 and 807
    // are dropped.
    stage.UnlockSlot = "999999|2001|3001";
    stage.UnlockWeapon = "11100|11200";
    stage.UnlockPassive = "807";
    // If a table change removed these rows, the ids would be skipped silently, so their presence
    // is checked first.
    ASSERT_NE(w.data->GetWeaponSlotData(2001), nullptr);
    ASSERT_NE(w.data->GetWeaponBaseData(11100), nullptr);
    const std::vector<UnlockEntry> shown = Home_Main::UnlockEntries(stage, *w.data);
    // Stops here on a wrong size, because the lines below index the list.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].id, 2001);
    EXPECT_EQ(shown[1].id, 3001);
    EXPECT_EQ(shown[2].kind, UnlockEntry::Kind::Weapon);
    EXPECT_EQ(shown[2].id, 11100);
}

TEST_F(HomeScreen, ArrowsReachEveryHomeButtonAndEnterStartsTheBattle) {
    Button* start = HomeNode("Home_Main/Btn_Start")->GetComponent<Button>();
    Button* fight = HomeNode("Home_BottomNavigationBar/ButtonList/Btn_Battle")->GetComponent<Button>();
    // Brings the layout up to date before focus and reachability are worked out.
    w.ui->Layout();
    const std::vector<Button*> focusable = FocusNavigator::Focusable();
    EXPECT_NE(std::find(focusable.begin(), focusable.end(), start), focusable.end());
    EXPECT_NE(std::find(focusable.begin(), focusable.end(), fight), focusable.end());
    EXPECT_TRUE(FocusNavigator::Reachable(*start));
    EXPECT_TRUE(FocusNavigator::Reachable(*fight));
    for (const char* other :
         {"Home_BottomNavigationBar/ButtonList/Btn_Support", "Home_BottomNavigationBar/Btn_Settings"})
        EXPECT_TRUE(FocusNavigator::Reachable(*HomeNode(other)->GetComponent<Button>())) << other;
    // From the fight button up to the stage's unlock entries, along them to the first and back to the
    // last, down to the start button, and pressed there.
    GameObject* list = HomeNode("Home_Main/StageSelect/Unlock/List");
    ASSERT_NE(list, nullptr);
    // The moves below are written for exactly three entries.
    ASSERT_EQ(list->transform().childCount(), 3u);
    // Looks the button up on each call instead of keeping pointers to the list's children.
    auto entry = [&](size_t i) { return list->transform().GetChild(i)->gameObject().GetComponent<Button>(); };
    FocusNavigator focus;
    focus.SetFocus(fight);
    EXPECT_TRUE(focus.Move({0, 1}));
    // Which entry the upward move lands on depends on the layout, so any of the three is accepted.
    EXPECT_TRUE(focus.focused() == entry(0) || focus.focused() == entry(1) || focus.focused() == entry(2));
    // Two moves left reach the first entry from any of the three. Their results are ignored,
    // because a move from the first entry may have nowhere to go.
    focus.Move({-1, 0});
    focus.Move({-1, 0});
    EXPECT_EQ(focus.focused(), entry(0));
    EXPECT_TRUE(focus.Move({1, 0}));
    EXPECT_EQ(focus.focused(), entry(1));
    EXPECT_TRUE(focus.Move({1, 0}));
    EXPECT_EQ(focus.focused(), entry(2));
    // Down is negative y. From the last entry it must lead to the start button, not back to the
    // navigation bar.
    EXPECT_TRUE(focus.Move({0, -1}));
    EXPECT_EQ(focus.focused(), start);
    // Pressing the focused button has to start the warp just as a tap does.
    EXPECT_TRUE(focus.PressFocused());
    EXPECT_TRUE(scene->warping());
}

}  // namespace
}  // namespace cb
