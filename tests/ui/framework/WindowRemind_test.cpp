// The notice bar's run: fade in, hold, fade out and hand back, rising all the while; frames of
// 1/64 s keep every sum exact.
#include "ui/framework/WindowRemind.h"

#include <gtest/gtest.h>

#include "platform/core/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "ui/framework/UiFrameworkFixture.h"

namespace cb {
namespace {

using test::UiFrameworkWorld;

class WindowRemindRun : public ::testing::Test {
protected:
    WindowRemindRun() {
        bar = w.engine.Instantiate("Window_Remind", w.canvas());
        remind = bar->GetComponent<WindowRemind>();
        group = bar->GetComponent<CanvasGroup>();
        rect = RectTransform::Of(*bar);
        remind->Close = [this](GameObject* b) { closed.push_back(b); };
    }
    static constexpr double kFrame = 1.0 / 64;
    UiFrameworkWorld w;
    GameObject* bar = nullptr;
    WindowRemind* remind = nullptr;
    CanvasGroup* group = nullptr;
    RectTransform* rect = nullptr;
    std::vector<GameObject*> closed;
};

TEST_F(WindowRemindRun, TheTemplateKeepsTheDefaultSettings) {
    EXPECT_EQ(remind->UpSpeed, 0.5f);
    EXPECT_EQ(remind->InSpeed, 1.0f);
    EXPECT_EQ(remind->OutSpeed, 1.0f);
    EXPECT_EQ(remind->ChangeTime, 0.1f);
    EXPECT_FALSE(remind->bRun);
    WindowRemind plain;
    EXPECT_EQ(plain.UpSpeed, 0.5f);
    EXPECT_EQ(plain.ChangeTime, 0.1f);
    EXPECT_TRUE(plain.bIn);
    EXPECT_EQ(plain.totalTime, 0.0f);
}

TEST_F(WindowRemindRun, RunPlacesTheBarAcrossItsParentInvisible) {
    group->alpha = 0.7f;
    rect->anchoredPosition = {33, 400};
    rect->SetOffsetMin({50, rect->offsetMin().y});
    const float bottom = rect->offsetMin().y - rect->anchoredPosition.y;
    bar->transform().SetLocalScale({2, 2, 1});
    remind->Run();
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_EQ(rect->anchoredPosition.x, 0.0f);
    EXPECT_EQ(rect->anchoredPosition.y, 120.0f);
    EXPECT_EQ(rect->offsetMin().x, 0.0f);
    EXPECT_EQ(rect->offsetMax().x, 0.0f);
    EXPECT_EQ(rect->offsetMin().y - rect->anchoredPosition.y, bottom) << "the height is kept";
    EXPECT_EQ(bar->transform().localScale().x, 1.0f);
    EXPECT_TRUE(remind->bRun);
    EXPECT_TRUE(remind->bIn);
    w.Frames(1);
    EXPECT_EQ(rect->CanvasBounds().width, 1080.0f);
}

TEST_F(WindowRemindRun, FadesInForOneSecondHoldsATenthAndFadesOutForOneSecond) {
    remind->Run();
    // 64 frames of 1/64 s: fully in.
    w.Frames(32, kFrame);
    EXPECT_EQ(group->alpha, 0.5f);
    w.Frames(32, kFrame);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(remind->bIn);
    EXPECT_EQ(remind->totalTime, static_cast<float>(kFrame));
    // Held until the held time reaches 0.1 s: 7 frames (0.109 s) counting the one that reached 1.
    w.Frames(5, kFrame);
    EXPECT_TRUE(remind->bIn);
    EXPECT_EQ(group->alpha, 1.0f);
    w.Frames(1, kFrame);
    EXPECT_FALSE(remind->bIn);
    EXPECT_EQ(group->alpha, 1.0f);
    // Out in 64 frames; Close once, at the end.
    w.Frames(63, kFrame);
    EXPECT_TRUE(closed.empty());
    EXPECT_TRUE(remind->bRun);
    EXPECT_EQ(group->alpha, static_cast<float>(kFrame));
    w.Frames(1, kFrame);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0], bar);
    EXPECT_FALSE(remind->bRun);
    EXPECT_EQ(group->alpha, 0.0f);
    // Rose half a unit (32 canvas units) per second over the 2.1 s run, and stays put afterwards.
    const float risen = 134 * static_cast<float>(kFrame) * 0.5f * WindowRemind::kCanvasUnitsPerUnit;
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 120 + risen);
    w.Frames(10, kFrame);
    EXPECT_EQ(closed.size(), 1u);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 120 + risen);
}

TEST_F(WindowRemindRun, TemplateSettingsChangeTheRun) {
    remind->InSpeed = 4;
    remind->OutSpeed = 2;
    remind->ChangeTime = 0.5f;
    remind->UpSpeed = 0;
    remind->Run();
    w.Frames(16, kFrame);  // 0.25 s: in
    EXPECT_EQ(group->alpha, 1.0f);
    w.Frames(30, kFrame);  // held 31/64 s counting the frame that reached 1
    EXPECT_TRUE(remind->bIn);
    w.Frames(1, kFrame);
    EXPECT_FALSE(remind->bIn);
    w.Frames(32, kFrame);  // 0.5 s out
    EXPECT_EQ(closed.size(), 1u);
    EXPECT_EQ(rect->anchoredPosition.y, 120.0f);
}

}  // namespace
}  // namespace cb
