// The progress rewards on the real home scene, opened by tapping the treasure box: the three
// points, the current point's items, the claim button / prompt 101 / to-be-continued sign for
// each state of the record, a claim paying gold, diamonds and energy into the record and opening
// the reward window, and the treasure box jumping exactly while something can be claimed.
#include "ui/home/Home_Main_ProgressReward.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/UiAnimator.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEventRouter.h"
#include "ui/framework/WindowReward.h"
#include "ui/home/HomeStageFixture.h"

namespace cb {
namespace {

using test::HomeStageWorld;

// Every progress point of the game's stage table, in order.
const std::vector<std::string> kAllPoints = {"1_3",  "1_6", "1_10", "2_4", "2_8",
                                             "2_12", "3_5", "3_10", "3_15"};

// What one slot of the progress list is expected to show. For a hidden slot the test stops after
// checking that it is hidden, so its texts and flag are left at placeholder values.
struct Module {
    bool shown;
    // The stage is compared with the prefix "Stage " put before it, the wave as the bare text.
    std::string stage, wave;
    bool received;
};

// One record and the panel it must give: the first fields feed the record, the rest are
// expectations.
struct PanelCase {
    const char* name;
    // An entry is stage * 100 + the wave reached, so 104 is stage 1 at wave 4 with three waves
    // cleared. A point is claimable once the wave is greater than the point's: 104 passes 1_3,
    // while 106 has not passed 1_6.
    std::vector<int32_t> progress;
    // Counts from the start of kAllPoints and must not exceed its nine entries, since it is added
    // to the begin iterator.
    size_t claimed;  // the first this many points are claimed
    // The current point is expected in the middle slot, its neighbours on either side. With
    // nothing claimed there is no earlier point, so slot 0 is hidden; with all nine claimed, 3_15
    // stays in the middle and slot 2 is hidden.
    Module modules[3];
    std::vector<std::pair<std::string, std::string>> items;  // icon, count
    // 0 shows the claim button, -1 the condition prompt, 1 the to-be-continued sign.
    int state;
    std::string prompt;  // shown instead of the claim button, or ""
    // The treasure box's animator flag; true in the one case below whose state is 0.
    bool jumps;
};

class ProgressPanel : public ::testing::TestWithParam<PanelCase> {};

// Fills a record, reads the treasure box on the home page, then opens the panel and compares its
// slots, reward rows and bottom area with the case.
TEST_P(ProgressPanel, ShowsThePointsAroundTheFirstUnclaimedOneAndWhatCanBeDone) {
    const PanelCase& c = GetParam();
    HomeStageWorld h("en");
    h.record().unlockStageStates = c.progress;
    h.record().progressRewardsGeted.assign(kAllPoints.begin(), kAllPoints.begin() + c.claimed);
    h.ShowHome();
    auto* box = h.HomeNode("Home_Main/TreasureBox/EffectControl")->GetComponent<UiAnimator>();
    // Read before the tap, because the box has to call for attention while the panel is still
    // closed.
    EXPECT_EQ(box->GetBool("jump"), c.jumps);

    h.Tap("Home_Main/TreasureBox/Btn");
    GameObject* panel = h.HomeNode("Home_Main_ProgressReward");
    ASSERT_TRUE(panel->activeSelf());
    EXPECT_EQ(panel->GetComponent<Home_Main_ProgressReward>()->state(), c.state);
    // Takes a path relative to the panel and dereferences what it finds, so it suits nodes the
    // scene is known to have, active or not.
    auto node = [&](const std::string& path) { return &panel->transform().Find(path)->gameObject(); };
    auto text = [&](const std::string& path) { return node(path)->GetComponent<Text>()->text; };
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::string m = "Panel/ProgressList/Content/Module_" + std::to_string(k);
        // A slot that is wrongly shown or hidden ends the test here, as its texts would tell
        // nothing more.
        ASSERT_EQ(node(m)->activeSelf(), c.modules[k].shown);
        if (!c.modules[k].shown) continue;
        EXPECT_EQ(text(m + "/Txt_StageName"), "Stage " + c.modules[k].stage);
        EXPECT_EQ(text(m + "/Txt_Num"), c.modules[k].wave);
        EXPECT_EQ(node(m + "/Sign_Received")->activeSelf(), c.modules[k].received);
    }
    GameObject* list = node("Panel/RewardList");
    // Walks the rows the scene has rather than the expected items, so a row beyond the last item
    // is checked to be switched off. With two items, row 2 and those after it must be inactive.
    for (size_t i = 0; i < list->transform().childCount(); ++i) {
        GameObject& row = list->transform().GetChild(i)->gameObject();
        ASSERT_EQ(row.activeSelf(), i < c.items.size()) << i;
        if (i >= c.items.size()) continue;
        EXPECT_EQ(
            row.transform().Find("Other/Item_Other/Img_Icon")->gameObject().GetComponent<UiImage>()->sprite,
            c.items[i].first);
        EXPECT_EQ(row.transform().Find("Other/Item_Other/Txt_Num")->gameObject().GetComponent<Text>()->text,
                  c.items[i].second);
    }
    // The next checks compare the three bottom elements with one state, so exactly one of them may
    // be active.
    EXPECT_EQ(node("Panel/Btn/Btn_Standard")->activeSelf(), c.state == 0);
    EXPECT_EQ(node("Panel/Sign_ConditionPrompt")->activeSelf(), c.state == -1);
    // The prompt's text matters while it is shown; in the other states the case leaves it empty.
    if (c.state == -1) {
        EXPECT_EQ(text("Panel/Sign_ConditionPrompt"), c.prompt);
    }
    EXPECT_EQ(node("Panel/Sign_ToBeContinued")->activeSelf(), c.state == 1);
}

// The cases cover nothing claimable, one point passed, the boundary where the wave equals the
// point's, and the end of the table. Their names become part of the test names, which gtest limits
// to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Records, ProgressPanel,
    ::testing::Values(
        PanelCase{"NewRecord",
                  {100},
                  0,
                  {{false, "", "", false}, {true, "1", "3", false}, {true, "1", "6", false}},
                  {{"Icon_Reward_Gold", "200"}, {"Icon_Reward_Energy", "5"}},
                  -1,
                  "Stage 1: clear 3 waves to claim",
                  false},
        PanelCase{"WaveThreeCleared",
                  {104},
                  0,
                  {{false, "", "", false}, {true, "1", "3", false}, {true, "1", "6", false}},
                  {{"Icon_Reward_Gold", "200"}, {"Icon_Reward_Energy", "5"}},
                  0,
                  "",
                  true},
        PanelCase{"ExactlyAtThePointIsStillAhead",
                  {106},
                  1,
                  {{true, "1", "3", true}, {true, "1", "6", false}, {true, "1", "10", false}},
                  {{"Icon_Reward_Gold", "400"}, {"Icon_Reward_Gem", "10"}},
                  -1,
                  "Stage 1: clear 6 waves to claim",
                  false},
        PanelCase{"EveryPointClaimed",
                  {111, 213, 316},
                  9,
                  {{true, "3", "10", true}, {true, "3", "15", false}, {false, "", "", false}},
                  {{"Icon_Reward_Gold", "3000"}, {"Icon_Reward_Gem", "100"}, {"Icon_Reward_Energy", "20"}},
                  1,
                  "",
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// Stage 2 at wave 5 has passed 2_4, the first point not in the claimed list, so the panel opens
// ready to claim it.
TEST(ProgressClaim, PaysGoldAndEnergyBeyondTheMaximumOpensTheWindowAndMovesOn) {
    HomeStageWorld h("en");
    h.record().unlockStageStates = {111, 205};
    h.record().progressRewardsGeted = {"1_3", "1_6", "1_10"};
    h.record().gold = 100;
    // Energy starts at the full 30, so the reward of 5 has to go past the maximum: 35 is expected
    // below, not a value held at 30.
    h.record().strength = 30;
    h.ShowHome();
    h.Tap("Home_Main/TreasureBox/Btn");
    GameObject* panel = h.HomeNode("Home_Main_ProgressReward");
    auto* rewards = panel->GetComponent<Home_Main_ProgressReward>();
    ASSERT_EQ(rewards->state(), 0);
    ASSERT_EQ(rewards->currentPoint(), "2_4");

    h.Tap("Home_Main_ProgressReward/Panel/Btn/Btn_Standard");
    // 100 from the start plus the 500 of point 2_4.
    EXPECT_EQ(h.record().gold, 600);
    EXPECT_EQ(h.record().strength, 35);
    EXPECT_EQ(h.record().progressRewardsGeted.back(), "2_4");
    // The reward window over the whole home screen, showing what was paid.
    WindowReward* window = nullptr;
    // Searches the siblings of the home page by component, since the window is opened beside it
    // and not inside the reward panel.
    for (Transform* child : h.HomeNode("Home_Main")->transform().parent()->children())
        if (auto* w = child->gameObject().GetComponent<WindowReward>()) window = w;
    ASSERT_NE(window, nullptr);
    // The last part of an entry is the amount: the first is the 500 gold, the second the 5 energy
    // added above.
    EXPECT_EQ(window->rewardList, (std::vector<std::string>{"1_0_500", "3_0_5"}));
    // The panel has moved on to the next point, still ahead.
    EXPECT_EQ(rewards->state(), -1);
    // Wave 5 has not passed wave 8, so the state falls back to -1 and the same reward cannot be
    // claimed again.
    EXPECT_EQ(rewards->currentPoint(), "2_8");
    EXPECT_TRUE(panel->transform()
                    .Find("Panel/ProgressList/Content/Module_0/Sign_Received")
                    ->gameObject()
                    .activeSelf());
    // The claimed point 2_4 has slid from the middle slot to slot 0, which therefore shows wave 4.
    EXPECT_EQ(panel->transform()
                  .Find("Panel/ProgressList/Content/Module_0/Txt_Num")
                  ->gameObject()
                  .GetComponent<Text>()
                  ->text,
              "4");
    EXPECT_FALSE(panel->transform().Find("Panel/Btn/Btn_Standard")->gameObject().activeSelf());

    // A tap closes the window, Escape then the panel; nothing is left to claim now.
    h.w.Tap(&window->closeBtn->gameObject());
    // The closed window is looked up after a frame has run, by which time it must be gone from the
    // scene.
    h.Frames(1);
    EXPECT_EQ(h.HomeNode("Window_Reward"), nullptr);
    h.Key("Escape");
    h.Frames(15);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(
        h.HomeNode("Home_Main/TreasureBox/EffectControl")->GetComponent<UiAnimator>()->GetBool("jump"));
}

// Plays the whole claim without a pointer: home page, treasure box, panel, claim button.
TEST(ProgressKeys, TheArrowsReachTheTreasureBoxAndReturnClaims) {
    HomeStageWorld h("en");
    h.record().unlockStageStates = {104};
    // Starting from zero makes the gold at the end equal to the reward alone.
    h.record().gold = 0;
    h.ShowHome();
    FocusNavigator& focus = h.w.ui->router().focus();
    Button* treasure = h.HomeNode("Home_Main/TreasureBox/Btn")->GetComponent<Button>();
    Button* stages = h.HomeNode("Home_Main/StageSelect/Btn_StageSelect")->GetComponent<Button>();
    EXPECT_TRUE(FocusNavigator::Reachable(*treasure));
    EXPECT_TRUE(FocusNavigator::Reachable(*stages));
    // From the start button up to the treasure box, which opens the panel.
    focus.SetFocus(h.HomeNode("Home_Main/Btn_Start")->GetComponent<Button>());
    h.Key("Up");
    // Return presses whatever is focused, so the test stops here if Up landed elsewhere.
    ASSERT_EQ(focus.focused(), treasure);
    h.Key("Return");
    h.Frames(15);
    GameObject* panel = h.HomeNode("Home_Main_ProgressReward");
    ASSERT_TRUE(panel->activeSelf());
    EXPECT_EQ(focus.focused(), nullptr) << "the panel covers the treasure box";
    // In the panel: the close button first (the top-most), then down to the claim button.
    h.Key("Down");
    // Opening the panel cleared the focus, so this first Down picks a starting button instead of
    // moving from one.
    EXPECT_EQ(focus.focused(), panel->GetComponent<Home_Main_ProgressReward>()->closeCornerBtn.Get());
    h.Key("Down");
    ASSERT_NE(focus.focused(), nullptr);
    EXPECT_EQ(focus.focused()->gameObject().name, "Btn_Standard");
    h.Key("Return");
    EXPECT_EQ(h.record().gold, 200);
    // The claimed list was never filled here, so it must hold exactly the point just paid.
    EXPECT_EQ(h.record().progressRewardsGeted, std::vector<std::string>{"1_3"});
}

}  // namespace
}  // namespace cb
