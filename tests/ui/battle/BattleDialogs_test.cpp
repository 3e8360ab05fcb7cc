// The battle's pause dialog and result screen in the real battle scene: pause and resume, leaving
// through the quit question, the result routine's rows at their times, the commit (once) and the
// way back to the home scene.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/HeroGameEvents.h"
#include "battle/level/BattleEnd.h"
#include "platform/app/Engine.h"
#include "platform/core/Transform.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/battle/BattleDialogsWorld.h"
#include "ui/framework/SettingsPanel.h"

namespace cb {
namespace {

using test::BattleDialogsWorld;

std::string TextOf(GameObject* node) {
    Text* t = node ? node->GetComponent<Text>() : nullptr;
    return t ? t->text : std::string("<none>");
}

class BattleDialogs : public ::testing::Test {
protected:
    // Listening starts once the battle scene is up, so events raised while it loads are not in the
    // log.
    BattleDialogs() {
        listener.Listen([this](const HeroGameEvents& e) { raised.push_back(e.EventType); });
    }
    // The time scale is static and outlives the fixture. Putting it back here also covers a test
    // that an ASSERT ends while the battle is paused, which could otherwise hand a changed scale
    // to the next test.
    ~BattleDialogs() override { Time::SetTimeScale(1); }
    GameObject* Window() const { return b.screen->GameOverWindow.Get(); }
    // Child 0 of the list is not a reward row and is skipped, and inactive children do not count,
    // so a list holding nothing but child 0 gives 0.
    size_t RewardRows() const {
        GameObject* list = b.Below(b.screen->GameOverWindow, GameOverUI::kRewardList);
        if (!list) return 0;
        size_t n = 0;
        for (size_t i = 1; i < list->transform().childCount(); ++i)
            if (list->transform().GetChild(i)->gameObject().activeSelf()) ++n;
        return n;
    }
    // Row i is child i + 1, matching the skipped child 0 in RewardRows. The bound adds to i rather
    // than subtracting from the unsigned child count, which would wrap around on an empty list.
    // Inactive rows are returned too, so check RewardRows first.
    GameObject* Row(size_t i) const {
        GameObject* list = b.Below(b.screen->GameOverWindow, GameOverUI::kRewardList);
        return list && i + 1 < list->transform().childCount()
                   ? &list->transform().GetChild(i + 1)->gameObject()
                   : nullptr;
    }
    std::string RowIcon(size_t i) const {
        GameObject* row = Row(i);
        Transform* icon = row ? row->transform().Find(GameOverUI::kRowIcon) : nullptr;
        UiImage* img = icon ? icon->gameObject().GetComponent<UiImage>() : nullptr;
        return img ? img->sprite : "<none>";
    }
    std::string RowNum(size_t i) const {
        GameObject* row = Row(i);
        Transform* t = row ? row->transform().Find(GameOverUI::kRowNum) : nullptr;
        return TextOf(t ? &t->gameObject() : nullptr);
    }
    // Goes by the state in the hierarchy, so the button also counts as hidden while one of its
    // parents is inactive.
    bool QuitShown() const { return b.Shown(b.screen->GameOverWindow, "GameOver/QuitBtn"); }

    // Declared before the listener, so the scene is built first and is still there when the
    // listener is destroyed.
    BattleDialogsWorld b;
    EventListener<HeroGameEvents> listener;
    std::vector<HeroGameEventTypes> raised;
};

TEST_F(BattleDialogs, TheDialogsSitOnTheCanvasAndStartHidden) {
    ASSERT_NE(b.screen, nullptr);
    for (GameObject* dialog : {b.screen->PauseWindow.Get(), b.screen->GameOverWindow.Get()}) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->transform().parent(), b.w.canvas()) << dialog->name;
        EXPECT_FALSE(dialog->activeSelf()) << dialog->name;
    }
    EXPECT_EQ(b.screen->PauseWindow->name, "PauseWindow");
    EXPECT_EQ(b.screen->GameOverWindow->name, "GameOverWindow");
}

TEST_F(BattleDialogs, PauseShowsTheDialogContinueAndEscapeHideIt) {
    ASSERT_NE(b.screen, nullptr);
    b.screen->PressPause();
    b.w.Frames(1);
    EXPECT_TRUE(b.screen->PauseWindow->activeSelf());
    b.w.Tap(b.Below(b.screen->PauseWindow, PauseUI::kContinueButton));
    EXPECT_FALSE(b.screen->PauseWindow->activeSelf());
    EXPECT_NE(std::find(raised.begin(), raised.end(), HeroGameEventTypes::GameUnPause), raised.end());

    // Without this the event from the Continue tap would satisfy the second search, and Escape
    // would go untested.
    raised.clear();
    b.screen->PressPause();
    b.w.Frames(1);
    b.Key("Escape");  // the continue button is the dialog's back button
    EXPECT_FALSE(b.screen->PauseWindow->activeSelf());
    EXPECT_NE(std::find(raised.begin(), raised.end(), HeroGameEventTypes::GameUnPause), raised.end());
}

TEST_F(BattleDialogs, ThePauseDialogsSettingsButtonOpensTheSettingsOverIt) {
    ASSERT_NE(b.screen, nullptr);
    b.screen->PressPause();
    b.w.Frames(1);
    b.w.Tap(b.Below(b.screen->PauseWindow, PauseUI::kSettingsButton));
    Transform* panel = b.w.canvas()->Find(SettingsPanel::kTemplate);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->gameObject().activeInHierarchy());
    EXPECT_GT(panel->GetSiblingIndex(), b.screen->PauseWindow->transform().GetSiblingIndex())
        << "drawn over it";
    EXPECT_TRUE(b.screen->PauseWindow->activeSelf()) << "the battle stays paused behind it";
    // Escape closes the settings first, then the pause dialog.
    b.Key("Escape");
    // The panel can no longer be found under the canvas, which is more than being hidden. The
    // pause dialog still showing proves that one Escape closes one dialog only.
    EXPECT_EQ(b.w.canvas()->Find(SettingsPanel::kTemplate), nullptr);
    EXPECT_TRUE(b.screen->PauseWindow->activeSelf());
}

TEST_F(BattleDialogs, DefeatInWaveOneShowsItsRewardsAtTheirTimesAndCommitsOnce) {
    ASSERT_NE(b.screen, nullptr);
    b.AtWave(1);
    // Stage 1 pays "60|25" gold and "20|8" experience: a defeat in wave 1 counts no wave.
    HeroGameEvents::Trigger(HeroGameEventTypes::GameFailed);
    HeroGameEvents::Trigger(HeroGameEventTypes::GameWin);  // a second end changes nothing
    b.screen->gameOverUI->Show(std::any(true));            // nor a second start of the routine
    ASSERT_TRUE(Window()->activeSelf());
    // The first end decides the outcome: neither the GameWin event nor the second Show turns the
    // defeat into a win.
    EXPECT_FALSE(b.screen->gameOverWin);
    EXPECT_TRUE(b.Shown(b.screen->GameOverWindow, GameOverUI::kFail));
    EXPECT_FALSE(b.Shown(b.screen->GameOverWindow, GameOverUI::kVictory));
    EXPECT_FALSE(b.Shown(b.screen->GameOverWindow, GameOverUI::kProgress));
    EXPECT_FALSE(QuitShown());
    EXPECT_EQ(RewardRows(), 0u);

    // The waits of the constants' first record: 1 s each.
    b.Seconds(0.9);
    // The checks sit 0.1 s either side of each whole second. Seconds() rounds to frames, so 0.9 s
    // is 54 frames and the next 0.2 s adds 12, which makes 66 frames or 1.1 s.
    EXPECT_FALSE(b.Shown(b.screen->GameOverWindow, GameOverUI::kProgress));
    b.Seconds(0.2);  // 1.1 s
    EXPECT_TRUE(b.Shown(b.screen->GameOverWindow, GameOverUI::kProgress));
    EXPECT_EQ(TextOf(b.Below(b.screen->GameOverWindow, GameOverUI::kStageName)), "Stage 1");
    // The label shows the wave being played, while the reward counts the waves before it: wave 1
    // on the label, 60 + 25 × 0 = 60 gold in the row.
    EXPECT_EQ(TextOf(b.Below(b.screen->GameOverWindow, GameOverUI::kWaveNum)), "1");
    EXPECT_EQ(RewardRows(), 0u);
    b.Seconds(0.8);  // 1.9 s
    EXPECT_EQ(RewardRows(), 0u);
    b.Seconds(0.2);  // 2.1 s: the gold row
    ASSERT_EQ(RewardRows(), 1u);
    EXPECT_EQ(RowIcon(0), GameOverUI::kGoldIcon);
    EXPECT_EQ(RowNum(0), "60");
    EXPECT_EQ(b.w.data->m_gameData.gold, 1000);  // not yet in the record
    b.Seconds(0.8);                              // 2.9 s
    EXPECT_EQ(RewardRows(), 1u);
    b.Seconds(0.2);  // 3.1 s: the experience row, and the commit
    ASSERT_EQ(RewardRows(), 2u);
    EXPECT_EQ(RowIcon(1), GameOverUI::kExpIcon);
    EXPECT_EQ(RowNum(1), "20");
    // The world starts the record at 1000 gold and 0 experience, so the commit gives 1000 + 60 and
    // 0 + 20.
    EXPECT_EQ(b.w.data->m_gameData.gold, 1060);
    EXPECT_EQ(b.w.data->m_gameData.exp, 20);
    EXPECT_FALSE(QuitShown());
    b.Seconds(0.8);  // 3.9 s
    EXPECT_FALSE(QuitShown());
    b.Seconds(0.2);  // 4.1 s: the button
    EXPECT_TRUE(QuitShown());

    // In the file, once; a later commit (as the autoplay player makes) adds nothing.
    BattleEnd::Commit(false);
    b.Seconds(1);
    EXPECT_EQ(b.w.data->m_gameData.gold, 1060);
    // Saved() loads a fresh record from the store, so these checks show what was written and not
    // what is merely held in memory.
    const GameRecord saved = b.Saved();
    EXPECT_EQ(saved.gold, 1060);
    EXPECT_EQ(saved.exp, 20);
    EXPECT_EQ(saved.unlockStageStates, (std::vector<int32_t>{100}));  // a defeat saves no progress here
}

TEST_F(BattleDialogs, VictorySavesTheStageProgressAndOpensTheNextStage) {
    ASSERT_NE(b.screen, nullptr);
    b.AtWave(10);  // the last wave of stage 1
    HeroGameEvents::Trigger(HeroGameEventTypes::GameWin);
    EXPECT_TRUE(b.Shown(b.screen->GameOverWindow, GameOverUI::kVictory));
    EXPECT_FALSE(b.Shown(b.screen->GameOverWindow, GameOverUI::kFail));
    // Long enough for all four waits of 1 s, with 0.2 s to spare.
    b.Seconds(4.2);
    EXPECT_TRUE(QuitShown());
    ASSERT_EQ(RewardRows(), 2u);
    EXPECT_EQ(RowNum(0), "310");  // 60 + 25 × 10
    EXPECT_EQ(RowNum(1), "100");  // 20 + 8 × 10
    EXPECT_EQ(TextOf(b.Below(b.screen->GameOverWindow, GameOverUI::kWaveNum)), "10");
    const GameRecord saved = b.Saved();
    EXPECT_EQ(saved.gold, 1310);
    EXPECT_EQ(saved.exp, 100);
    // The entry 100 for stage 1 became 100 + 10 for the wave reached, and 200 was added for the
    // next stage.
    EXPECT_EQ(saved.unlockStageStates, (std::vector<int32_t>{110, 200}));
}

TEST_F(BattleDialogs, QuitFromPauseEndsAsADefeatAndTheButtonReturnsHomeWithTheRecordSaved) {
    ASSERT_NE(b.screen, nullptr);
    b.AtWave(3);
    b.screen->PressPause();
    b.w.Frames(1);
    b.w.Tap(b.Below(b.screen->PauseWindow, PauseUI::kHomeButton));
    ASSERT_TRUE(b.screen->quitMessage);
    // 12 frames are 0.2 s; the tap has to wait until the question has faded in.
    b.w.Frames(12);  // faded in
    b.w.Tap(b.Below(b.screen->quitMessage, "Btn/YesBtn/Btn_Medium"));
    EXPECT_FALSE(b.screen->PauseWindow->activeSelf());
    // Read before the fixture's destructor resets the scale, so it shows that leaving through the
    // quit question ends the pause by itself.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    ASSERT_TRUE(Window()->activeSelf());
    EXPECT_TRUE(b.Shown(b.screen->GameOverWindow, GameOverUI::kFail));

    b.Seconds(4.2);
    ASSERT_TRUE(QuitShown());
    ASSERT_EQ(RewardRows(), 2u);
    EXPECT_EQ(RowNum(0), "110");  // 60 + 25 × (3 − 1)
    EXPECT_EQ(RowNum(1), "36");   // 20 + 8 × (3 − 1)

    // Keyboard: the button is reachable by focus and Return presses it.
    b.Key("Down");
    b.Key("Return");
    // The scene change may take some frames. The loop gives up after 30, and the expectation below
    // then reports the failure.
    for (int i = 0; i < 30 && b.w.engine.scenes.activeScene() != "StartScene"; ++i) b.w.Frames(1);
    EXPECT_EQ(b.w.engine.scenes.activeScene(), "StartScene");
    EXPECT_EQ(b.w.data->m_record.stage, 0);  // the battle record is cleared
    // The store belongs to the test world and not to the scene, so the file can still be read
    // after the change. b.screen pointed into the battle scene and must not be used from here on.
    const GameRecord saved = b.Saved();
    EXPECT_EQ(saved.gold, 1110);
    EXPECT_EQ(saved.exp, 36);
}

TEST_F(BattleDialogs, TheQuitButtonTappedReturnsToTheStartScene) {
    ASSERT_NE(b.screen, nullptr);
    b.AtWave(2);
    HeroGameEvents::Trigger(HeroGameEventTypes::GameFailed);
    b.Seconds(4.2);
    b.w.Tap(b.Below(b.screen->GameOverWindow, GameOverUI::kQuitButton));
    for (int i = 0; i < 30 && b.w.engine.scenes.activeScene() != "StartScene"; ++i) b.w.Frames(1);
    EXPECT_EQ(b.w.engine.scenes.activeScene(), "StartScene");
    // The record's 1000 gold plus 85 for the one wave before wave 2.
    EXPECT_EQ(b.Saved().gold, 1085);  // 60 + 25 × 1
}

}  // namespace
}  // namespace cb
