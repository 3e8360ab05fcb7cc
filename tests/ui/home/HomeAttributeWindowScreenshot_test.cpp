// The home screen's slot window over the main page as a player sees it: a --screenshot style
// picture (software renderer, 540 × 960) in English and Chinese, opened by tapping the stage's first
// unlock entry, with checks that its named nodes are drawn where their rectangles are. Set
// CB_KEEP_SCREENSHOTS to a folder to keep the pictures for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Transform.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ScreenshotService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/battle/HomeAttributeWindows.h"
#include "ui/home/HomeShot.h"

namespace cb {
namespace {

class HomeWindowShot : public test::HomeShotTest {
protected:
    HomeWindowShot() { EXPECT_TRUE(w.EnterHome()); }
};

TEST_P(HomeWindowShot, TheSlotWindowOfAnUnlockEntry) {
    GameObject* list = HomeNode("Home_Main/StageSelect/Unlock/List");
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->transform().childCount(), 0u);
    w.Tap(&list->transform().GetChild(0)->gameObject());
    GameObject* page = HomeNode("Home_Main");
    GameObject* window = &page->transform().GetChild(page->transform().childCount() - 1)->gameObject();
    ASSERT_NE(window->GetComponent<Window_Slot>(), nullptr);
    auto at = [&](const char* path) {
        Transform* t = window->transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return ScreenRect(&t->gameObject());
    };
    const Image p = Shoot(std::string("home_slot_") + GetParam() + ".png");
    ASSERT_EQ(p.width, 540);
    auto dark = [](Rgba c) { return c.r < 90 && c.g < 90 && c.b < 110; };
    auto brown = [](Rgba c) {
        return c.r > 95 && c.r < 160 && c.g > 85 && c.g < 140 && c.b > 60 && c.b < 120 && c.r > c.b + 15;
    };
    const UiRect panel = at("Bg");
    EXPECT_GT(Count(p, panel, [](Rgba c) { return c.r > 215 && c.g > 205 && c.b > 180; }),
              panel.width * panel.height / 3);
    EXPECT_GT(Count(p, at("Txt_Name"), dark), 60);
    EXPECT_GT(Count(p, at("Txt_Value"), dark), 40);
    EXPECT_GT(Count(p, at("Txt_Desc"), brown), 60);
    // Stage 1's first entry is an auxiliary slot: its blue frame around the type icon.
    const UiRect frame = at("SlotIcon/BattleElement_Slot_Aux/Img_Frame");
    EXPECT_GT(Count(p, frame, [](Rgba c) { return c.b > 200 && c.g > 180 && c.r < 150; }),
              frame.width * frame.height / 8);
    const UiRect icon = at("SlotIcon/BattleElement_Slot_Aux/Img_TypeIcon");
    EXPECT_GT(Count(p, icon, [](Rgba c) { return !(c.b > 200 && c.g > 180 && c.r < 150); }),
              icon.width * icon.height / 5);
    EXPECT_GT(Count(p, at("Btn_Close/Txt"), [](Rgba c) { return c.r > 200 && c.g > 200 && c.b > 200; }), 40);
}

INSTANTIATE_TEST_SUITE_P(Languages, HomeWindowShot, ::testing::Values("en", "zh"));

}  // namespace
}  // namespace cb
