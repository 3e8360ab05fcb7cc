// The battle screen's top bar in the real battle scene: the countdown's last ten seconds (red pulse
// and a tick once per second), the wave text in a wave break, the gold after a change and the
// pause button tapped like a finger does.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BattleSceneFixture.h"
#include "app/HeroGameEvents.h"
#include "platform/anim/UiAnimator.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "presentation/HeroSoundManager.h"
#include "ui/battle/TopArea.h"
#include "ui/framework/SText.h"

namespace cb {
namespace {

using test::BattleSceneWorld;

// Each test gets a fresh English battle scene, built with the fixture itself, and drives the bar
// by raising game events; what it reads back are the bar's own nodes, animator and audio source.
class TopAreaTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests use these pointers
    // without checking them again.
    void SetUp() override {
        ASSERT_NE(w.screen, nullptr);
        top = w.screen->topArea.get();
        ASSERT_NE(top, nullptr) << "the screen made its top bar";
        ASSERT_TRUE(top->ColdDown && top->Wave && top->Gold && top->pauseBtn && top->_animator &&
                    top->_audio);
    }
    void Start(float sec, int32_t wave = 1, int32_t max = 10) {
        HeroGameEvents::Trigger(HeroGameEventTypes::GameStart, {}, sec, wave, max);
    }
    // Strong red with little green and blue; the exact shade is left open because the pulse may be
    // anywhere in its cycle when the colour is read.
    bool Red() const {
        const Color c = top->ColdDown->color;
        return c.r > 0.9f && c.g < 0.45f && c.b < 0.45f;
    }
    // The tick started by the event just raised (no game time has passed since).
    bool TickedNow() const { return top->_audio->isPlaying() && top->_audio->time() == 0; }
    // The state check alone would also hold for a clip that has been running for a while; a state
    // time of zero is what tells a fresh start.
    bool ClipStartedNow() const {
        return top->_animator->enabled() && top->_animator->IsInState(TopArea::kTimeChangeClip) &&
               top->_animator->stateTime() == 0;
    }

    BattleSceneWorld w{"en"};
    // Borrowed from the screen inside w, so it is valid just as long as w is.
    TopArea* top = nullptr;
};

TEST_F(TopAreaTest, StartsEmptyAndShowsOnGameStart) {
    EXPECT_FALSE(top->root->activeSelf());
    EXPECT_EQ(top->_lastSec, 9999);
    EXPECT_EQ(top->_animator->speed, -1);
    EXPECT_EQ(top->ColdDown->text, "0");
    EXPECT_EQ(top->Wave->text, "Wave ");
    // The fraction is cut off, not rounded: 30.9 seconds show as 30.
    Start(30.9f, 1, 10);
    EXPECT_TRUE(top->root->activeInHierarchy());
    EXPECT_EQ(top->ColdDown->text, "30");
    EXPECT_EQ(top->Wave->text, "Wave 1/10");
}

TEST_F(TopAreaTest, TheLastTenSecondsPulseAndTickOncePerSecond) {
    // Taken before the countdown starts, so that the steps outside the last ten seconds can be
    // compared with the untouched colour.
    const Color own = top->ColdDown->color;
    Start(12.7f);
    struct Step {
        float gameSec;
        const char* shown;
        bool tick;  // clip and sound start with this event
        bool red;   // after half a second
    };
    // A tick needs a new whole second below ten. 9.8 ticks as 9, 9.3 is still 9 and stays silent,
    // and 8.0 after 8.9 is still 8. 11.0 leaves the pulse, so 9.0 ticks once more. -1.2 shows -1,
    // since the cut goes towards zero.
    const std::vector<Step> steps = {
        {12.2f, "12", false, false}, {10.9f, "10", false, false}, {10.0f, "10", false, false},
        {9.8f, "9", true, true},     {9.3f, "9", false, true},    {8.9f, "8", true, true},
        {8.0f, "8", false, true},    {7.99f, "7", true, true},    {11.0f, "11", false, false},
        {9.0f, "9", true, true},     {0.4f, "0", true, true},     {-1.2f, "-1", true, true},
    };
    for (const Step& s : steps) {
        HeroGameEvents::Trigger(HeroGameEventTypes::UpdateUISec, {}, s.gameSec);
        EXPECT_EQ(top->ColdDown->text, s.shown) << s.gameSec;
        // Both start checks look for a time of zero, so they have to come before the frames below.
        EXPECT_EQ(TickedNow(), s.tick) << s.gameSec;
        EXPECT_EQ(ClipStartedNow(), s.tick) << s.gameSec;
        // One character means a single digit; "-1" has two, which is why negative times are named
        // separately.
        EXPECT_EQ(top->_animator->enabled(), std::string(s.shown).size() == 1 || s.gameSec < 0) << s.gameSec;
        w.Frames(30);
        EXPECT_EQ(Red(), s.red) << s.gameSec;
        if (!s.red) {
            // Exact equality catches a leftover tint that Red() would let pass.
            EXPECT_EQ(top->ColdDown->color, own) << s.gameSec;
        }
    }
}

TEST_F(TopAreaTest, TheWaveBreakShowsTheComingWave) {
    Start(30, 3, 10);
    // The event carries the wave just finished, 3, and the bar shows the one to come, 4.
    HeroGameEvents::Trigger(HeroGameEventTypes::OpenFixUI, {}, 0, 3, 10);
    EXPECT_EQ(top->Wave->text, "Wave 4/10");
    EXPECT_EQ(top->Wave->shownId(), TopArea::kWaveTextId);
}

TEST_F(TopAreaTest, GoldFollowsRefreshGold) {
    Start(30);
    for (int32_t gold : {0, 7, 1234, 98765}) {
        w.data->m_record.gold = gold;
        HeroGameEvents::Trigger(HeroGameEventTypes::RefreshGold);
        EXPECT_EQ(top->Gold->text, std::to_string(gold));
    }
}

TEST_F(TopAreaTest, ThePauseButtonRaisesGamePauseWithTheDecideSound) {
    Start(30);
    int pauses = 0;
    EventListener<HeroGameEvents> listener;
    // The comparison adds 0 or 1, so a tap that raised the event twice would be noticed.
    listener.Listen([&](const HeroGameEvents& e) { pauses += e.EventType == HeroGameEventTypes::GamePause; });
    HeroSoundManager* sound = HeroSoundManager::Instance();
    ASSERT_NE(sound, nullptr);
    w.Tap(&top->pauseBtn->gameObject());
    EXPECT_EQ(pauses, 1);
    EXPECT_TRUE(w.screen->pauseShown);
    EXPECT_EQ(sound->PlayingCount("SE_UI_Decide"), 1u);
}

// The fixture's scene is English, so this test builds its own; in Chinese the numbers stand inside
// the words.
TEST(TopAreaChinese, WaveTextInChinese) {
    BattleSceneWorld w("zh");
    ASSERT_NE(w.screen, nullptr);
    TopArea* top = w.screen->topArea.get();
    ASSERT_NE(top, nullptr);
    HeroGameEvents::Trigger(HeroGameEventTypes::GameStart, {}, 20, 2, 10);
    EXPECT_EQ(top->Wave->text, "第2/10波");
}

}  // namespace
}  // namespace cb
