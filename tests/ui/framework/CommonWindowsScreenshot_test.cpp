// The common windows as a player sees them: a --screenshot style picture (software renderer,
// 540 × 960) of the home scene's canvas with a message panel over a notice bar, and of the reward
// window, in English and Chinese. The words are drawn inside their nodes' rectangles and the
// buttons show their art. Set CB_KEEP_SCREENSHOTS to a folder to keep the pictures for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/app/CommandLine.h"
#include "platform/core/Transform.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ScreenshotService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "support/TempDir.h"
#include "support/UiShot.h"
#include "ui/framework/UiFrameworkFixture.h"
#include "ui/framework/WindowReward.h"

namespace cb {
namespace {

using test::UiFrameworkWorld;

class CommonWindowsShot : public ::testing::TestWithParam<const char*> {
protected:
    CommonWindowsShot() : w("StartScene", GetParam()) {}
    Image Shoot(const std::string& name) { return shot.Shoot(dir, name); }
    // The node's rectangle in screen pixels.
    static UiRect ScreenRect(GameObject* node) { return test::UiShot::ScreenRect(node); }
    template <typename P>
    static int Count(const Image& p, UiRect r, P pred) {
        return test::UiShot::Count(p, r, pred);
    }
    static GameObject* Below(GameObject* root, const char* path) {
        Transform* t = root->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }

    UiFrameworkWorld w;
    test::UiShot shot{w.engine, *w.archive, *w.ui, w.input.get()};
    test::TempDir dir;
};

bool Dark(Rgba c) {
    return c.r < 90 && c.g < 90 && c.b < 110;
}
bool White(Rgba c) {
    return c.r > 200 && c.g > 200 && c.b > 200;
}
bool Green(Rgba c) {
    return c.g > 130 && c.r < 120 && c.b < 100;
}

TEST_P(CommonWindowsShot, MessagePanelOverANoticeBar) {
    const std::string language = GetParam();
    w.manager->OpenNoticeBar(990112, w.canvas());
    w.Frames(70);  // the bar at full alpha
    GameObject* window = w.manager->OpenMessagePannel(304, w.canvas(), nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    w.Frames(1);
    const Image shot = Shoot("message_" + language + ".png");
    ASSERT_EQ(shot.width, 540);

    // Dark words on the light panel, inside the text's rectangle; white words on both buttons.
    const UiRect desc = ScreenRect(Below(window, "Txt_Desc"));
    EXPECT_GT(Count(shot, desc, Dark), 300) << language;
    for (const char* button : {"Btn/NoBtn/Btn_Medium_Cancel/Txt", "Btn/YesBtn/Btn_Medium/Txt"})
        EXPECT_GT(Count(shot, ScreenRect(Below(window, button)), White), 40) << language << " " << button;
    EXPECT_GT(Count(shot, ScreenRect(Below(window, "Btn/YesBtn/Btn_Medium")), Green), 1500) << language;
    // Nothing of the words spills above the panel.
    const UiRect panel = ScreenRect(Below(window, "Bg"));
    EXPECT_EQ(Count(shot, {panel.x, panel.y - 30, panel.width, 25}, White), 0) << language;
}

TEST_P(CommonWindowsShot, RewardWindow) {
    const std::string language = GetParam();
    WindowReward* window = WindowReward::Open(w.canvas(), "1_0_500;3_0_5");
    ASSERT_NE(window, nullptr);
    GameObject* reward = &window->gameObject();
    w.Frames(40);  // both rows are on show
    const Image shot = Shoot("reward_" + language + ".png");
    EXPECT_GT(Count(shot, ScreenRect(Below(reward, "Panel/Title/Txt_Title")), White), 60) << language;
    EXPECT_GT(Count(shot, ScreenRect(Below(reward, "Txt_TapClose")), [](Rgba c) { return c.r > 180; }), 60)
        << language;
    // Each row's icon art and its count are drawn inside their own rectangles.
    GameObject* list = window->ListParent.Get();
    ASSERT_EQ(list->transform().childCount(), 3u);
    const auto gold = [](Rgba c) { return c.r > 180 && c.g > 120 && c.b < 90; };
    const auto energy = [](Rgba c) { return c.r > 160 && c.g > 160 && c.b < 90; };
    GameObject* goldRow = &list->transform().GetChild(1)->gameObject();
    GameObject* energyRow = &list->transform().GetChild(2)->gameObject();
    EXPECT_GT(Count(shot, ScreenRect(Below(goldRow, WindowReward::kRowIcon)), gold), 80) << language;
    EXPECT_GT(Count(shot, ScreenRect(Below(energyRow, WindowReward::kRowIcon)), energy), 30) << language;
    for (GameObject* row : {goldRow, energyRow})
        EXPECT_GT(Count(shot, ScreenRect(Below(row, WindowReward::kRowNum)), Dark), 40) << language;
}

INSTANTIATE_TEST_SUITE_P(Languages, CommonWindowsShot, ::testing::Values("en", "zh"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace cb
