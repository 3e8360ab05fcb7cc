// The result screen as a player sees it after a victory, and the pause dialog: a --screenshot style picture
// (software renderer, 540 × 960) in English and Chinese. Every word fits its node's rectangle and is drawn
// inside it, the reward icons and the button show their art. Set CB_KEEP_SCREENSHOTS to a folder to
// keep the pictures for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/HeroGameEvents.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ScreenshotService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/UiShot.h"
#include "ui/battle/BattleDialogsWorld.h"

namespace cb {
namespace {

class BattleResultShot : public ::testing::TestWithParam<const char*> {
protected:
    BattleResultShot() : b(GetParam()) {}
    Image Shoot(const std::string& name) { return shot.Shoot(b.dir, name); }
    static UiRect ScreenRect(GameObject* node) {
        const RectTransform* rt = RectTransform::Of(*node);
        const Canvas* c = rt->canvas();
        const UiRect r = rt->CanvasBounds();
        const float s = c->scaleFactor();
        return {r.x * s, c->screenSize().y - (r.y + r.height) * s, r.width * s, r.height * s};
    }
    template <typename P>
    static int Count(const Image& p, UiRect r, P pred) {
        return test::UiShot::Count(p, r, pred);
    }
    // The words of the node fit its rectangle (no wrapping beyond it, no overflow).
    static void ExpectFits(GameObject* node, const std::string& what) {
        ASSERT_NE(node, nullptr) << what;
        Text* text = node->GetComponent<Text>();
        ASSERT_NE(text, nullptr) << what;
        EXPECT_FALSE(text->text.empty()) << what;
        const UiRect r = RectTransform::Of(*node)->CanvasBounds();
        const Vec2 wants = text->PreferredSize();
        EXPECT_LE(wants.x, r.width) << what << " \"" << text->text << "\"";
        EXPECT_LE(wants.y, r.height) << what << " \"" << text->text << "\"";
    }

    test::BattleDialogsWorld b;
    test::UiShot shot{b.w.engine, *b.w.archive, *b.w.ui, b.w.input.get()};
};

bool White(Rgba c) {
    return c.r > 200 && c.g > 200 && c.b > 200;
}
bool Dark(Rgba c) {
    return c.r < 110 && c.g < 110 && c.b < 130;
}

TEST_P(BattleResultShot, VictoryWithItsRewardsAndTheButton) {
    const std::string language = GetParam();
    ASSERT_NE(b.screen, nullptr);
    b.AtWave(10);
    HeroGameEvents::Trigger(HeroGameEventTypes::GameWin);
    b.Seconds(4.2);
    const Image shot = Shoot("result_" + language + ".png");
    ASSERT_EQ(shot.width, 540);
    const Ref<GameObject>& win = b.screen->GameOverWindow;

    const char* whiteWords[] = {"GameOver/EndingText/EffectControl/Victory/Txt",
                                "GameOver/QuitBtn/Btn_Standard/Txt"};
    for (const char* path : whiteWords) {
        ExpectFits(b.Below(win, path), language + " " + path);
        EXPECT_GT(Count(shot, ScreenRect(b.Below(win, path)), White), 60) << language << " " << path;
    }
    const char* darkWords[] = {GameOverUI::kStageName, GameOverUI::kWaveNum,
                               "GameOver/Progress/Txt_WaveLabel", "GameOver/Txt_Rewards"};
    for (const char* path : darkWords) {
        ExpectFits(b.Below(win, path), language + " " + path);
        EXPECT_GT(Count(shot, ScreenRect(b.Below(win, path)), Dark), 40) << language << " " << path;
    }
    // Two rows, each with its number in dark words and its icon drawn (not the row's plain light art).
    GameObject* list = b.Below(win, GameOverUI::kRewardList);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->transform().childCount(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        GameObject* row = &list->transform().GetChild(i)->gameObject();
        GameObject* num = b.Below(Ref<GameObject>(row), GameOverUI::kRowNum);
        ExpectFits(num, language + " row");
        EXPECT_GT(Count(shot, ScreenRect(num), Dark), 40) << language << " row " << i;
        const UiRect icon = ScreenRect(b.Below(Ref<GameObject>(row), GameOverUI::kRowIcon));
        EXPECT_GT(Count(shot, icon, [](Rgba c) { return !(c.r > 200 && c.g > 190 && c.b > 170); }), 200)
            << language << " icon " << i;
        // The row lies inside the list.
        const UiRect rowRect = ScreenRect(row), listRect = ScreenRect(list);
        EXPECT_GE(rowRect.y, listRect.y - 1) << i;
        EXPECT_LE(rowRect.y + rowRect.height, listRect.y + listRect.height + 1) << i;
    }
}

TEST_P(BattleResultShot, PauseDialog) {
    const std::string language = GetParam();
    ASSERT_NE(b.screen, nullptr);
    b.screen->PressPause();
    b.w.Frames(1);
    const Image shot = Shoot("pause_" + language + ".png");
    const Ref<GameObject>& pause = b.screen->PauseWindow;
    for (const char* path : {"Title/Txt_Title", "ContinueBtn/Txt", "HomeBtn/Txt"}) {
        ExpectFits(b.Below(pause, path), language + " " + path);
        EXPECT_GT(Count(shot, ScreenRect(b.Below(pause, path)), White), 60) << language << " " << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, BattleResultShot, ::testing::Values("en", "zh"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace cb
