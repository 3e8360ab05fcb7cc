// The home page as a player sees it: a --screenshot style picture (software renderer, 540 × 960)
// of the real home scene after the hero's entrance, in English and Chinese — the background art,
// the stage panel with its mini map, the start button and both bars drawn where their nodes are.
// Set CB_KEEP_SCREENSHOTS to a folder to keep the pictures for a look.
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
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/framework/SettingsPanel.h"
#include "ui/home/HomeShot.h"
#include "ui/home/Home_Support.h"
#include "ui/home/StartScene.h"

namespace cb {
namespace {

class HomeShot : public test::HomeShotTest {
protected:
    HomeShot() {
        w.manager->Init();
        StartScene* scene = HomeNode("")->GetComponent<StartScene>();
        for (int i = 0; i < 600 && scene && !scene->entered(); ++i) w.Frames(1, 1.0 / 60);
    }
};

TEST_P(HomeShot, TheHomePageIsDrawnInItsLanguage) {
    const Image p = Shoot(std::string("home_") + GetParam() + ".png");
    ASSERT_EQ(p.width, 540);
    // The start button's green art and white word.
    GameObject* start = HomeNode("Home_Main/Btn_Start");
    ASSERT_NE(start, nullptr);
    const UiRect button = ScreenRect(start);
    EXPECT_GT(Count(p, button, [](Rgba c) { return c.g > 140 && c.r < 120 && c.b < 90; }),
              button.width * button.height / 3);
    EXPECT_GT(Count(p, button, [](Rgba c) { return c.r > 230 && c.g > 230 && c.b > 230; }), 50);
    // The stage's mini map is drawn in its frame (not the flat frame colour alone).
    const UiRect map = ScreenRect(HomeNode("Home_Main/StageSelect/MiniMap/Img_Map"));
    EXPECT_GT(Count(p, map, [](Rgba c) { return !(c.r == 58 && c.g == 54 && c.b == 49); }),
              map.width * map.height / 4);
    // The stage name in the current language, drawn dark on the panel.
    const UiRect name = ScreenRect(HomeNode("Home_Main/StageSelect/Txt_StageName"));
    EXPECT_EQ(HomeNode("Home_Main/StageSelect/Txt_StageName")->GetComponent<Text>()->text,
              w.data->GetCurText(1001));
    EXPECT_GT(Count(p, name, [](Rgba c) { return c.r < 90 && c.g < 90 && c.b < 110; }), 100);
}

TEST_P(HomeShot, TheSupportPageIsDrawnInItsLanguage) {
    w.data->m_gameData.exp = 150;  // account level 2: some supports locked, some shown
    w.Tap(HomeNode("Home_BottomNavigationBar/ButtonList/Btn_Support"));
    for (int i = 0; i < 60 && w.manager->tapMask->activeSelf(); ++i) w.Frames(1, 1.0 / 60);
    GameObject* tile = HomeNode("Home_Support/SupportItem/Content/Group_1/Support_1");
    ASSERT_NE(tile, nullptr);
    w.Tap(tile);
    const Image p = Shoot(std::string("support_") + GetParam() + ".png");
    ASSERT_EQ(p.width, 540);
    // The selected tile: its light card with the gold frame round it.
    const UiRect card = ScreenRect(tile);
    EXPECT_GT(Count(p, card, [](Rgba c) { return c.r > 225 && c.g > 215 && c.b > 195; }),
              card.width * card.height / 3);
    EXPECT_GT(Count(p, card, [](Rgba c) { return c.r > 200 && c.g > 150 && c.g < 210 && c.b < 120; }), 40);
    // A locked tile is shaded dark.
    const UiRect locked = ScreenRect(HomeNode("Home_Support/SupportItem/Content/Group_1/Support_2"));
    EXPECT_GT(Count(p, locked, [](Rgba c) { return c.r < 110 && c.g < 110 && c.b < 110; }),
              locked.width * locked.height / 3);
    // The page title, white on its banner.
    const UiRect title = ScreenRect(HomeNode("Home_Support/Title/Txt_Title"));
    EXPECT_GT(Count(p, title, [](Rgba c) { return c.r > 235 && c.g > 235 && c.b > 235; }), 50);
    // The info window: the support's name drawn dark, the green upgrade button with its word.
    GameObject* name = HomeNode("Home_Support/InfoWindow/Txt_Name");
    EXPECT_EQ(name->GetComponent<Text>()->text, w.data->GetCurText(800001));
    const UiRect nameRect = ScreenRect(name);
    EXPECT_GT(Count(p, nameRect, [](Rgba c) { return c.r < 90 && c.g < 90 && c.b < 110; }), 60);
    const UiRect button = ScreenRect(HomeNode("Home_Support/InfoWindow/Normal/Btn_Upgrade/Btn_Medium"));
    EXPECT_GT(Count(p, button, [](Rgba c) { return c.g > 140 && c.r < 120 && c.b < 90; }),
              button.width * button.height / 3);
    EXPECT_GT(Count(p, button, [](Rgba c) { return c.r > 230 && c.g > 230 && c.b > 230; }), 30);
    // Nothing runs into the bars: the window ends above the bottom bar, the tiles below the top bar.
    const UiRect window = ScreenRect(HomeNode("Home_Support/InfoWindow"));
    const UiRect bottom = ScreenRect(HomeNode("Home_BottomNavigationBar"));
    const UiRect top = ScreenRect(HomeNode("Home_TopResourcesBar"));
    EXPECT_LE(window.y + window.height, bottom.y + 1);
    EXPECT_GE(card.y, top.y + top.height - 1);
    EXPECT_GE(window.y, card.y + card.height);
    // Its close button on the window's top-right corner, whole on the screen.
    const UiRect close =
        ScreenRect(HomeNode((std::string("Home_Support/") + Home_Support::kInfoClose).c_str()));
    EXPECT_GT(close.width, 0);
    EXPECT_GE(close.x, window.x + window.width / 2);
    EXPECT_LE(close.x + close.width, 540);
    EXPECT_GE(close.y, top.y + top.height - 1);
    EXPECT_LE(close.y, window.y + close.height / 2);
}

TEST_P(HomeShot, TheSettingsPanelIsDrawnInItsLanguage) {
    w.Tap(HomeNode("Home_BottomNavigationBar/Btn_Settings"));
    Transform* panelNode = w.canvas()->Find(std::string(SettingsPanel::kTemplate) + "/Panel");
    ASSERT_NE(panelNode, nullptr);
    const Image p = Shoot(std::string("settings_") + GetParam() + ".png");
    // The panel lies whole on the screen, over a dimmed home screen.
    const UiRect panel = ScreenRect(&panelNode->gameObject());
    EXPECT_GE(panel.x, 0);
    EXPECT_GE(panel.y, 0);
    EXPECT_LE(panel.x + panel.width, 540);
    EXPECT_LE(panel.y + panel.height, 960);
    const UiRect start = ScreenRect(HomeNode("Home_Main/Btn_Start"));
    EXPECT_EQ(
        Count(p, {start.x, start.y + start.height - 4, 4, 4}, [](Rgba c) { return c.g > 140 && c.r < 120; }),
        0)
        << "the start button behind is dimmed";
    // The title in the current language, white on its banner; the volumes' figures drawn dark.
    GameObject* title = &panelNode->Find("Title/Txt_Title")->gameObject();
    EXPECT_EQ(title->GetComponent<Text>()->text, w.data->GetCurText(990804));
    EXPECT_GT(Count(p, ScreenRect(title), [](Rgba c) { return c.r > 235 && c.g > 235 && c.b > 235; }), 40);
    const UiRect value = ScreenRect(&panelNode->Find("Sound/Txt_Value")->gameObject());
    EXPECT_GT(Count(p, value, [](Rgba c) { return c.r < 90 && c.g < 90 && c.b < 110; }), 40);
    // The language shown is the one marked chosen.
    const bool chinese = std::string(GetParam()) == "zh";
    EXPECT_EQ(panelNode->Find("Language/Btn_Chinese")->gameObject().GetComponent<UiImage>()->sprite,
              chinese ? SettingsPanel::kSelectedSprite : SettingsPanel::kUnselectedSprite);
    EXPECT_EQ(panelNode->Find("Language/Btn_English")->gameObject().GetComponent<UiImage>()->sprite,
              chinese ? SettingsPanel::kUnselectedSprite : SettingsPanel::kSelectedSprite);
    // Every control is inside the panel.
    for (const char* control : {"Music/Btn_Up", "Sound/Btn_Down", "Language/Btn_Chinese",
                                "Fullscreen/Btn_Toggle", "Btn_Reset", "Btn_Close"}) {
        const UiRect r = ScreenRect(&panelNode->Find(control)->gameObject());
        EXPECT_GE(r.x, panel.x) << control;
        EXPECT_LE(r.x + r.width, panel.x + panel.width) << control;
        EXPECT_GE(r.y, panel.y) << control;
        EXPECT_LE(r.y + r.height, panel.y + panel.height) << control;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, HomeShot, ::testing::Values("en", "zh"));

}  // namespace
}  // namespace cb
