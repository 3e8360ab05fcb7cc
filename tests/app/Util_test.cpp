/*
 * Pins the helpers for text, time, rotation, random numbers and damage texts to exact results,
 * then the fallback constants, the event channel and a panel that listens to it. The time test
 * runs on a simulated wall clock and the random test on a fixed seed, so they see the same input
 * on each run. Events reach their listeners through HeroGameEvents::Trigger, with an Engine
 * created beforehand.
 */
#include <gtest/gtest.h>

#include "app/Const.h"
#include "app/HeroGameEvents.h"
#include "app/Util.h"
#include "platform/app/Engine.h"
#include "platform/random/Random.h"

namespace cb {
namespace {

TEST(Util, TextFormatting) {
    EXPECT_EQ(Util::ToFitZero(7, 2), "07");
    EXPECT_EQ(Util::ToFitZero(123, 2), "123");
    EXPECT_EQ(Util::ToFitZero(0, 3), "000");
    EXPECT_EQ(Util::FormatString("a{0}b{1}{0}", {"X", "Y"}), "aXbYX");
    EXPECT_EQ(Util::FormatString("{0}", {"{1}", "Z"}), "Z") << "an inserted {1} is replaced at index 1";
    EXPECT_EQ(Util::FormatString("keep {0}", {}), "keep {0}");
    // In this format month and day stay unpadded while hours, minutes and seconds are filled to
    // two digits.
    EXPECT_EQ(Util::GetFormatTimeString({2024, 3, 5, 9, 7, 2}, 4), "2024-3-5 09:07:02");
}

TEST(Util, CalendarSecondsAndDates) {
    Engine engine;
    engine.clock.UseSimulatedWallClock(0);
    // Unix time 0 must read as this offset; the next check adds a real time to the same offset, so
    // both the base and the unit are fixed.
    EXPECT_EQ(Util::GetCurrentUTCSecond(), 62135596800);
    engine.clock.UseSimulatedWallClock(1709629622);  // 2024-03-05 09:07:02 UTC
    EXPECT_EQ(Util::GetCurrentUTCSecond(), 62135596800 + 1709629622);
    DateTime t = DateTime::FromUnixSeconds(1709629622);
    EXPECT_EQ(Util::GetFormatTimeString(t, 4), "2024-3-5 09:07:02");
    DateTime leap = DateTime::FromUnixSeconds(951782400);  // 2000-02-29
    EXPECT_EQ(leap.month, 2);
    EXPECT_EQ(leap.day, 29);
}

TEST(Util, RotationIsClockwiseForPositiveAngles) {
    // With y pointing up, a quarter turn takes (1, 0) to (0, -1) and (0, 1) to (1, 0), which is
    // clockwise.
    Vec2 r = Util::RotationVec2({1, 0}, 90);
    EXPECT_NEAR(r.x, 0, 1e-6);
    EXPECT_NEAR(r.y, -1, 1e-6);
    r = Util::RotationVec2({0, 1}, 90);
    EXPECT_NEAR(r.x, 1, 1e-6);
}

TEST(Util, RandomRangesAndDamageTypeTexts) {
    Random::Instance().Seed(5);
    // The integer overload excludes its upper bound, so (0, 1) can only give 0. The float overload
    // below may return either end.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Util::Random(0, 1), 0);
    for (int i = 0; i < 100; ++i) {
        float f = Util::Random(2.0f, 3.0f);
        EXPECT_GE(f, 2.0f);
        EXPECT_LE(f, 3.0f);
    }
    // In these cases an odd type gives attribute text 990011 and an even one 990012, while adding
    // 4 changes the range text from 990014 to 990013. Type 5 has both: 990011 and 990013.
    struct Case {
        int64_t type, attr, range;
    } cases[] = {{0, 990012, 990014}, {1, 990011, 990014}, {4, 990012, 990013}, {5, 990011, 990013}};
    for (auto& c : cases) {
        int64_t attr = 0, range = 0;
        Util::GetWeaponDamageTypeTextID(c.type, attr, range);
        EXPECT_EQ(attr, c.attr) << c.type;
        EXPECT_EQ(range, c.range) << c.type;
    }
    Color used = Util::GetSlotColor(SlotLightState::USED);
    EXPECT_NEAR(used.g, 237 / 255.0f, 1e-6);
}

TEST(Const, DefaultsWithoutAGameManager) {
    Engine engine;
    const Const& c = GameConst();
    EXPECT_EQ(c.BATTLE_SHOP_REFRESH_COST, 5);
    EXPECT_FLOAT_EQ(c.BEAT_BACK_COOLDOWN, 0.08f);
    EXPECT_EQ(c.GameOverTimes().showEveyReward, 1);
    Const empty;
    // With no entries to choose from, the lookup must yield zero times instead of reading an
    // element of the empty list.
    empty.gameOverUITimeSet.clear();
    EXPECT_EQ(empty.GameOverTimes().showStage, 0);
}

TEST(HeroGameEvents, TriggerPublishesTheRecordToEnabledListeners) {
    Engine engine;
    std::vector<HeroGameEvents> seen;
    EventListener<HeroGameEvents> listener;
    listener.Listen([&](const HeroGameEvents& e) { seen.push_back(e); });
    HeroGameEvents::Trigger(HeroGameEventTypes::GameStart, {}, 30, 2, 10);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].EventType, HeroGameEventTypes::GameStart);
    EXPECT_FLOAT_EQ(seen[0].GameSec, 30);
    EXPECT_EQ(seen[0].Wave, 2);
    EXPECT_EQ(seen[0].MaxWave, 10);
    EXPECT_TRUE(seen[0].Param.empty());
    listener.Stop();
    HeroGameEvents::Trigger(HeroGameEventTypes::GameFix);
    EXPECT_EQ(seen.size(), 1u);
    // Fixes the numeric value: an event type inserted ahead of this one would shift it and fail
    // here.
    EXPECT_EQ(static_cast<int>(HeroGameEventTypes::ToolRefreshBattleShop), 53);
}

}  // namespace
}  // namespace cb

#include "app/TestUI.h"

namespace cb {
namespace {

TEST(TestUI, ShowsWholeSecondsAndHidesItsButtonWhenAWaveStarts) {
    Engine engine;
    GameObject* panel = engine.world.CreateObject("TestUI");
    GameObject* label = engine.world.CreateObject("Text", &panel->transform());
    GameObject* button = engine.world.CreateObject("Button", &panel->transform());
    // Starts hidden so that the later check proves GameStart switched it on.
    label->SetActive(false);
    auto* ui = panel->AddComponent<TestUI>();
    ui->textNode = label;
    ui->button = button;
    HeroGameEvents::Trigger(HeroGameEventTypes::UpdateUISec, {}, 12.9f);
    EXPECT_EQ(ui->text, "12") << "truncated toward zero";
    HeroGameEvents::Trigger(HeroGameEventTypes::UpdateTotalSec, {}, 3.0f);
    EXPECT_EQ(ui->text, "12") << "nothing handles the total seconds";
    HeroGameEvents::Trigger(HeroGameEventTypes::GameStart, {}, 30, 1, 10);
    EXPECT_TRUE(label->activeSelf());
    EXPECT_FALSE(button->activeSelf());
    // The text must stay "12" after this; a panel still listening would show "5".
    panel->SetActive(false);
    HeroGameEvents::Trigger(HeroGameEventTypes::UpdateUISec, {}, 5.0f);
    EXPECT_EQ(ui->text, "12") << "a disabled panel hears nothing";
}

}  // namespace
}  // namespace cb
