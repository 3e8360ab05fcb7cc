// The top bar as a player sees it: a --screenshot style picture (software renderer, 540 × 960) of
// the battle scene's canvas with the longest texts of a stage, in English and Chinese. Each text is
// drawn inside its own rectangle and nothing of it spills onto the rest of the bar. Set
// CB_KEEP_SCREENSHOTS to a folder to keep the pictures for a look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleSceneFixture.h"
#include "app/HeroGameEvents.h"
#include "ui/battle/TopArea.h"

namespace cb {
namespace {

using test::BattleSceneWorld;

bool White(Rgba c) {
    return c.r > 200 && c.g > 200 && c.b > 200;
}
bool GoldText(Rgba c) {  // the gold amount's pale yellow
    return c.r > 200 && c.g > 180 && c.b > 90 && c.b < 190;
}

template <typename P>
int Count(const Image& p, UiRect r, P pred, const std::vector<UiRect>& skip = {}) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
            bool skipped = false;
            for (const UiRect& k : skip)
                skipped = skipped || (x >= k.x && x < k.x + k.width && y >= k.y && y < k.y + k.height);
            if (!skipped && p.Contains(x, y) && pred(p.At(x, y))) ++n;
        }
    return n;
}

class TopAreaShot : public ::testing::TestWithParam<const char*> {
protected:
    BattleSceneWorld w{GetParam(), true};
};

TEST_P(TopAreaShot, TextsInsideTheirRectangles) {
    const std::string language = GetParam();
    ASSERT_NE(w.screen, nullptr);
    TopArea* top = w.screen->topArea.get();
    ASSERT_NE(top, nullptr);
    w.data->m_record.gold = 98765;
    HeroGameEvents::Trigger(HeroGameEventTypes::GameStart, {}, 25.5f, 10, 10);
    HeroGameEvents::Trigger(HeroGameEventTypes::RefreshGold);
    w.Frames(2);
    const Image shot = w.Shoot("topbar_" + language + ".png");
    ASSERT_EQ(shot.width, 540);

    GameObject* root = top->root.Get();
    const UiRect bar = BattleSceneWorld::ScreenRect(root);
    EXPECT_NEAR(bar.y, 0, 0.5) << "the bar sits at the top of the screen";
    EXPECT_NEAR(bar.width, 540, 0.5);

    struct Field {
        const char* text;
        const char* panel;
        bool (*colour)(Rgba);
        const char* icon;  // art of the panel that may share the colour
    };
    for (const Field& f : {Field{TopArea::kWaveText, "Wave", White, nullptr},
                           Field{TopArea::kTimeText, "Time", White, nullptr},
                           Field{TopArea::kGoldText, "Currency", GoldText, "Currency/Img_Icon"}}) {
        const UiRect text = BattleSceneWorld::ScreenRect(BattleSceneWorld::Below(root, f.text));
        const UiRect panel = BattleSceneWorld::ScreenRect(BattleSceneWorld::Below(root, f.panel));
        ASSERT_GT(text.width, 0) << f.text;
        EXPECT_GT(Count(shot, text, f.colour), 40) << language << " " << f.text << ": the words are drawn";
        // Around the text, up to the panel's edges and a little beyond, none of its colour.
        const UiRect around{panel.x - 6, panel.y - 6, panel.width + 12, panel.height + 12};
        std::vector<UiRect> skip{text};
        if (f.icon) skip.push_back(BattleSceneWorld::ScreenRect(BattleSceneWorld::Below(root, f.icon)));
        EXPECT_EQ(Count(shot, around, f.colour, skip), 0) << language << " " << f.text << ": nothing spills";
    }
    // The bar's other parts carry no white at all (the words are the only white).
    EXPECT_EQ(Count(shot, BattleSceneWorld::ScreenRect(BattleSceneWorld::Below(root, TopArea::kPauseButton)),
                    White),
              0);
}

INSTANTIATE_TEST_SUITE_P(Languages, TopAreaShot, ::testing::Values("en", "zh"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace cb
