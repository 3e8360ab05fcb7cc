// The stage select and the progress rewards as a player sees them: --screenshot style pictures
// (software renderer, 540 × 960) of the real home scene in English and Chinese, with stage 1 won
// and stage 2 open. Each check looks inside a named node's rectangle for what it must show there:
// the treasure box's wood, the centred card's mini map and name, the lock on the locked card, the
// green select and claim buttons with their white words, the reward icons and the modules' texts.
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
#include "platform/ui/RectTransform.h"
#include "support/ContentSources.h"
#include "support/TempDir.h"
#include "support/UiShot.h"
#include "ui/home/HomeStageFixture.h"

namespace cb {
namespace {

using test::HomeStageWorld;

// The colour tests take ranges rather than exact values: shading still counts, while the blended
// edges of letters mostly fall outside.
bool White(Rgba c) {
    return c.r > 230 && c.g > 230 && c.b > 230;
}
bool Green(Rgba c) {
    return c.g > 140 && c.r < 120 && c.b < 90;
}
bool Dark(Rgba c) {
    return c.r < 90 && c.g < 90 && c.b < 110;
}
// Green stays below 140 here and above 170 in Yellow, so no pixel counts as both: (180, 110, 50)
// is wood, (230, 180, 60) is yellow.
bool Wood(Rgba c) {
    return c.r > 150 && c.g > 80 && c.g < 140 && c.b < 80;
}
bool Yellow(Rgba c) {
    return c.r > 220 && c.g > 170 && c.b < 110;
}

// The fixture for one language. The mini maps and the record are ready before ShowHome, and the
// picture taker is declared after the world because it is built from the world's parts.
class StageShot : public ::testing::TestWithParam<const char*> {
protected:
    StageShot() : h(GetParam()) {
        test::DrawContentMiniMaps(*h.w.data, shot.render().sprites());
        h.record().unlockStageStates = {111, 201};
        h.record().gold = 1234;
        h.ShowHome();
    }
    Image Shoot(const std::string& name) { return shot.Shoot(dir, name); }
    // A missing node fails the test and gives an empty rectangle, in which Count finds nothing. A
    // hidden node fails too but still gives its rectangle, so a node that should be hidden must be
    // checked through HomeNode instead.
    UiRect ScreenRect(const std::string& homePath) {
        GameObject* node = h.HomeNode(homePath);
        EXPECT_NE(node, nullptr) << homePath;
        if (!node) return {};
        EXPECT_TRUE(node->activeInHierarchy()) << homePath;
        return test::UiShot::ScreenRect(node);
    }
    template <typename P>
    int Count(const Image& p, const std::string& homePath, P pred) {
        // The edges are cut to whole pixels and the far edge is left out: x 10.4 with width 20
        // covers columns 10 to 29. Pixels outside the picture are skipped, so a node partly off
        // the screen counts only its visible part.
        const UiRect r = ScreenRect(homePath);
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
                if (p.Contains(x, y) && pred(p.At(x, y))) ++n;
        return n;
    }
    // The full rectangle, including any part off the picture, so a share of it is harder to reach
    // for a node that is cut off.
    float Area(const std::string& homePath) {
        const UiRect r = ScreenRect(homePath);
        return r.width * r.height;
    }

    HomeStageWorld h;
    test::UiShot shot{h.w.engine, *h.w.archive, *h.w.ui, h.w.input.get(), std::nullopt};
    test::TempDir dir;
};

// Art is measured as a share of its node's area, words and small marks as a plain number of
// pixels, since letters fill little of their rectangle.
TEST_P(StageShot, TheHomePageShowsTheTreasureBoxAndTheStageButton) {
    const Image p = Shoot(std::string("home_stage_") + GetParam() + ".png");
    ASSERT_EQ(p.width, 540);
    EXPECT_GT(Count(p, "Home_Main/TreasureBox/EffectControl", Wood),
              Area("Home_Main/TreasureBox/EffectControl") / 5);
    EXPECT_GT(Count(p, "Home_Main/TreasureBox/Txt", White), 30);
    EXPECT_GT(Count(p, "Home_Main/StageSelect/Btn_StageSelect/Bar/Txt", White), 80);
    EXPECT_GT(Count(p, "Home_Main/StageSelect/Btn_StageSelect/Bar/Img_Arrow", Yellow), 20);
}

// Cards are numbered from 0, so one press of Next centres Card_1, which is stage 2. The 30 frames
// add half a second to the wait inside Tap, giving the list time to come to rest before the
// picture.
TEST_P(StageShot, TheStageSelectShowsTheCentredCardAndItsNeighbours) {
    h.Tap("Home_Main/StageSelect/Btn_StageSelect");
    h.Tap("Home_Main_StageSelect/Panel/Btn_Next");
    h.Frames(30);
    const Image p = Shoot(std::string("stage_select_") + GetParam() + ".png");
    const std::string card = "Home_Main_StageSelect/Panel/StageList/Content/Card_1/";
    // Stage 2's mini map, drawn in its colours (not the flat frame colour alone), and its name.
    EXPECT_GT(
        Count(p, card + "MiniMap/Img_Map", [](Rgba c) { return !(c.r == 58 && c.g == 54 && c.b == 49); }),
        Area(card + "MiniMap/Img_Map") / 4);
    EXPECT_GT(Count(p, card + "Normal/Txt_StageName", Dark), 80);
    EXPECT_GT(Count(p, "Home_Main_StageSelect/Panel/Title/Txt_Title", White), 80);
    EXPECT_GT(Count(p, "Home_Main_StageSelect/Panel/Btn/Btn_Standard", Green),
              Area("Home_Main_StageSelect/Panel/Btn/Btn_Standard") / 3);
    EXPECT_GT(Count(p, "Home_Main_StageSelect/Panel/Btn/Btn_Standard/Txt", White), 80);
    for (const char* arrow : {"Btn_Prev", "Btn_Next"})
        EXPECT_GT(Count(p, std::string("Home_Main_StageSelect/Panel/") + arrow, Yellow), 200) << arrow;

    // The to-be-continued card at the end: its words and the question mark.
    for (int i = 0; i < 2; ++i) {
        // Two more presses lead from Card_1 past the locked Card_2 to Card_3, the last card.
        h.Tap("Home_Main_StageSelect/Panel/Btn_Next");
        h.Frames(30);
    }
    const Image last = Shoot(std::string("stage_select_end_") + GetParam() + ".png");
    EXPECT_GT(Count(last, "Home_Main_StageSelect/Panel/StageList/Content/Card_3/To_Be_Continued/Txt", Dark),
              80);
    // This one is an exact colour, looked for in the node that holds the mini map on a stage's
    // card.
    EXPECT_GT(Count(last, "Home_Main_StageSelect/Panel/StageList/Content/Card_3/MiniMap/Img_Map",
                    [](Rgba c) { return c.r == 196 && c.g == 184 && c.b == 160; }),
              100)
        << "the question mark";
}

// Two presses of Next centre Card_2, the third stage, which the record does not list. The select
// button must be gone there, and it is asked for through HomeNode because ScreenRect would fail on
// a hidden node.
TEST_P(StageShot, TheLockedCardIsGreyWithItsLock) {
    h.Tap("Home_Main/StageSelect/Btn_StageSelect");
    h.Tap("Home_Main_StageSelect/Panel/Btn_Next");
    h.Frames(30);
    h.Tap("Home_Main_StageSelect/Panel/Btn_Next");
    h.Frames(30);
    const Image p = Shoot(std::string("stage_select_locked_") + GetParam() + ".png");
    const std::string card = "Home_Main_StageSelect/Panel/StageList/Content/Card_2/";
    EXPECT_GT(Count(p, card + "Locked/Img_Lock", Yellow), 300);
    EXPECT_GT(Count(p, card + "Locked/Txt_Locked", White), 60);
    EXPECT_FALSE(h.HomeNode("Home_Main_StageSelect/Panel/Btn/Btn_Standard")->activeSelf());
}

// The panel opens on the first progress point. Module_1 and Module_2 carry texts, while Module_0
// and its arrow stay hidden because nothing comes before that point.
TEST_P(StageShot, TheProgressRewardsShowThePointsTheItemsAndTheClaimButton) {
    h.Tap("Home_Main/TreasureBox/Btn");
    const Image p = Shoot(std::string("progress_reward_") + GetParam() + ".png");
    const std::string panel = "Home_Main_ProgressReward/Panel/";
    EXPECT_GT(Count(p, panel + "Title/Txt_Title", White), 80);
    for (int k = 1; k < 3; ++k) {
        const std::string m = panel + "ProgressList/Content/Module_" + std::to_string(k) + "/";
        EXPECT_GT(Count(p, m + "Txt_StageName", Dark), 60) << k;
        EXPECT_GT(Count(p, m + "Txt_Num", Dark), 100) << k;
    }
    EXPECT_FALSE(h.HomeNode(panel + "ProgressList/Content/Module_0")->activeSelf())
        << "no point before the first";
    EXPECT_FALSE(h.HomeNode(panel + "ProgressList/Arrow_0")->activeSelf());
    // Both reward items must show an icon and a dark number; an item that was hidden would already
    // fail in ScreenRect.
    for (int i = 0; i < 2; ++i) {
        const std::string item = panel + "RewardList/Item_" + std::to_string(i) + "/Other/Item_Other/";
        EXPECT_GT(Count(p, item + "Img_Icon", Yellow), 60) << i;
        EXPECT_GT(Count(p, item + "Txt_Num", Dark), 40) << i;
    }
    // A third of the area is enough, as the white word and the button's edges take up part of the
    // rectangle.
    EXPECT_GT(Count(p, panel + "Btn/Btn_Standard", Green), Area(panel + "Btn/Btn_Standard") / 3);
    EXPECT_GT(Count(p, panel + "Btn/Btn_Standard/Txt", White), 60);
}

// Four tests in two languages make eight runs. The language is part of each picture's name, as in
// home_stage_en.png, so kept pictures do not overwrite each other.
INSTANTIATE_TEST_SUITE_P(Languages, StageShot, ::testing::Values("en", "zh"));

}  // namespace
}  // namespace cb
