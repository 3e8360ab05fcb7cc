// The battle's quit question in the real battle scene: the pause dialog's home button opens the
// message panel with text 304 over the canvas; "No" closes it and resumes, "Yes" closes it, lets
// time run again and ends the battle as a defeat.
#include <gtest/gtest.h>

#include "app/HeroGameEvents.h"
#include "platform/core/Transform.h"
#include "platform/time/Time.h"
#include "platform/ui/Text.h"
#include "ui/battle/Battle_Main.h"
#include "ui/framework/UiFrameworkFixture.h"

namespace cb {
namespace {

using test::UiFrameworkWorld;

class QuitQuestion : public ::testing::Test {
protected:
    QuitQuestion() : w("GameScene") {
        GameObject* node = w.engine.world.Find("UICanvas/Battle_Main");
        screen = node ? node->GetComponent<Battle_Main>() : nullptr;
        listener.Listen([this](const HeroGameEvents& e) { raised.push_back(e.EventType); });
    }
    GameObject* Button(const char* path) const {
        Transform* t = screen->quitMessage ? screen->quitMessage->transform().Find(path) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
    UiFrameworkWorld w;
    Battle_Main* screen = nullptr;
    EventListener<HeroGameEvents> listener;
    std::vector<HeroGameEventTypes> raised;
};

TEST_F(QuitQuestion, NoClosesTheQuestionAndRunsWhatFollows) {
    ASSERT_NE(screen, nullptr);
    int resumed = 0;
    screen->PressHome([&] { ++resumed; });
    GameObject* window = screen->quitMessage.Get();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->transform().parent(), w.canvas());
    Transform* desc = window->transform().Find("Txt_Desc");
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->gameObject().GetComponent<Text>()->text,
              "Leave the battle? This run's progress will be lost.");
    screen->PressHome();  // one question at a time
    EXPECT_EQ(screen->quitMessage.Get(), window);

    w.Frames(12);  // faded in
    w.Tap(Button("Btn/NoBtn/Btn_Medium_Cancel"));
    EXPECT_EQ(resumed, 1);
    EXPECT_FALSE(screen->quitMessage);
    EXPECT_EQ(w.engine.world.Find("Main Camera/Canvas/Window_Message"), nullptr);
    EXPECT_TRUE(std::find(raised.begin(), raised.end(), HeroGameEventTypes::GameFailed) == raised.end());
}

TEST_F(QuitQuestion, YesEndsTheBattleAsADefeatWithTimeRunningAgain) {
    ASSERT_NE(screen, nullptr);
    screen->PressPause();
    Time::SetTimeScale(0);
    screen->PressHome();
    w.Frames(12);
    w.Tap(Button("Btn/YesBtn/Btn_Medium"));
    EXPECT_FALSE(screen->quitMessage);
    EXPECT_FALSE(screen->pauseShown);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(std::find(raised.begin(), raised.end(), HeroGameEventTypes::GameFailed) != raised.end());
    EXPECT_EQ(w.engine.world.Find("Main Camera/Canvas/Window_Message"), nullptr);
}

}  // namespace
}  // namespace cb
