// The weapon test panel as a player sees it: a --screenshot style picture (software renderer,
// 540 × 960) of the battle scene with the panel open over three weapons' samples, in English and
// Chinese. Each row's bar is filled to its weapon's share, the texts stand inside their
// rectangles. Set CB_KEEP_SCREENSHOTS to a folder to keep the pictures for a look.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BattleSceneFixture.h"
#include "app/HeroGameEvents.h"
#include "battle/weapons/WeaponTestMode.h"
#include "platform/ui/Text.h"
#include "ui/battle/WeaponTestPanel.h"

namespace cb {
namespace {

using test::BattleSceneWorld;

bool BarRed(Rgba c) {  // the bar's value colour
    return c.r > 180 && c.r - c.g > 60 && c.r - c.b > 60;
}
bool Light(Rgba c) {
    return c.r > 200 && c.g > 200 && c.b > 150;
}

int Count(const Image& p, UiRect r, bool (*pred)(Rgba)) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
            if (p.Contains(x, y) && pred(p.At(x, y))) ++n;
    return n;
}

class WeaponTestPanelShot : public ::testing::TestWithParam<const char*> {
protected:
    BattleSceneWorld w{GetParam(), true};
};

TEST_P(WeaponTestPanelShot, BarsFollowTheSharesAndTextsStayInside) {
    const std::string language = GetParam();
    ASSERT_NE(w.screen, nullptr);
    WeaponTestMode* mode = WeaponTestMode::Instance();
    ASSERT_NE(mode, nullptr);
    WeaponTestPanel* panel = w.screen->testPanel.get();
    ASSERT_NE(panel, nullptr);
    // Three weapons that dealt 600, 300 and 100 over their samples.
    const char* weapons[] = {"Icon_Weapon_RivetGun", "Icon_Weapon_ScatterBlaster", "Icon_Weapon_RivetGun"};
    const int32_t dealt[] = {600, 300, 100};
    for (int i = 0; i < 3; ++i) {
        auto info = std::make_shared<WeaponTestInfo>();
        info->slot_icon = "Icon_Slot_HeatSink";
        info->weapon_icon = weapons[i];
        info->totalDps = dealt[i];
        info->Sample();
        mode->weaponTestInfos.push_back(info);
    }
    // What entering the test does for the screen: its displays shown, then the screen told.
    panel->top->SetActive(true);
    panel->dps->SetActive(true);
    HeroGameEvents::Trigger(HeroGameEventTypes::GameTestModeUIUpdate);
    ASSERT_TRUE(w.screen->runTestMode);
    w.Frames(2);
    const Image shot = w.Shoot("weapon_test_" + language + ".png");
    ASSERT_EQ(shot.width, 540);

    const auto rows = panel->Rows();
    ASSERT_EQ(rows.size(), 3u);
    const double shares[] = {0.6, 0.3, 0.1};
    for (size_t i = 0; i < rows.size(); ++i) {
        const UiRect bar = BattleSceneWorld::ScreenRect(BattleSceneWorld::Below(rows[i], "Bar_DpsRate"));
        ASSERT_GT(bar.width, 100) << i;
        // The red part covers the share of the bar's width from its left end.
        const UiRect filled{bar.x + 2, bar.y + 2, static_cast<float>(bar.width * shares[i]) - 4,
                            bar.height - 4};
        const UiRect rest{bar.x + static_cast<float>(bar.width * shares[i]) + 2, bar.y + 2,
                          static_cast<float>(bar.width * (1 - shares[i])) - 4, bar.height - 4};
        EXPECT_GT(Count(shot, filled, BarRed), static_cast<int>(filled.width * filled.height * 0.8)) << i;
        EXPECT_EQ(Count(shot, rest, BarRed), 0) << i;
        const UiRect rate = BattleSceneWorld::ScreenRect(BattleSceneWorld::Below(rows[i], "Txt_Rate"));
        EXPECT_GT(Count(shot, rate, Light), 30) << i << ": the share is written";
    }
    EXPECT_EQ(BattleSceneWorld::Below(rows[0], "Txt_Rate")->GetComponent<Text>()->text, "60.00%");
    GameObject* figure = BattleSceneWorld::Below(panel->dps.Get(), WeaponTestPanel::kDpsText);
    EXPECT_EQ(figure->GetComponent<Text>()->text, "100");
    EXPECT_GT(Count(shot, BattleSceneWorld::ScreenRect(figure), Light), 40);
    for (const char* path : {"Title", "TestModeExitBtn/Txt"}) {
        GameObject* node = BattleSceneWorld::Below(panel->top.Get(), path);
        ASSERT_NE(node, nullptr) << path;
        EXPECT_GT(Count(shot, BattleSceneWorld::ScreenRect(node), Light), 30) << language << " " << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, WeaponTestPanelShot, ::testing::Values("en", "zh"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace cb
