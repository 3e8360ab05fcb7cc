// The shop window with four cards as a player sees it: a --screenshot style picture (software
// renderer, 540 × 960) in English and Chinese, with checks that the named nodes are drawn where
// their rectangles are. Set CB_KEEP_SCREENSHOTS to a folder to keep the pictures for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "config/HeroDataManager.h"
#include "platform/archive/Archive.h"
#include "platform/core/Transform.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ScreenshotService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/UiShot.h"
#include "ui/battle/BattleShopUI.h"
#include "ui/battle/ShopWindowFixture.h"

namespace cb {
namespace {

class ShopWindowShot : public ::testing::TestWithParam<const char*> {
protected:
    ShopWindowShot() : w(GetParam()) {}
    Image Shoot(const std::string& name) { return shot.Shoot(dir, name); }
    UiRect ScreenRect(const std::string& path) {
        GameObject* node = w.Node(path);
        EXPECT_NE(node, nullptr) << path;
        if (!node) return {};
        return test::UiShot::ScreenRect(node);
    }
    template <typename P>
    static int Count(const Image& p, UiRect r, P pred) {
        return test::UiShot::Count(p, r, pred);
    }

    test::ShopWindowWorld w;
    test::UiShot shot{w.engine, *w.archive, *w.ui, w.input.get()};
    test::TempDir dir;
};

bool White(Rgba c) {
    return c.r > 200 && c.g > 200 && c.b > 200;
}
bool Brown(Rgba c) {  // the description text
    return c.r > 95 && c.r < 160 && c.g > 85 && c.g < 140 && c.b > 60 && c.b < 120 && c.r > c.b + 15;
}
bool Green(Rgba c) {
    return c.g > 130 && c.r < 120 && c.b < 100;
}
bool Blue(Rgba c) {
    return c.b > 170 && c.r < 90;
}
bool Cream(Rgba c) {  // the upgrade card's background
    return c.r > 230 && c.g > 200 && c.g < 240 && c.b > 160 && c.b < 215;
}

TEST_P(ShopWindowShot, FourCards) {
    const std::string language = GetParam();
    w.data->m_record.gold = 40;
    w.EndWave(2);
    ASSERT_TRUE(w.shop->AddPassive(801));
    w.shop->Stock().battleShopList = {
        {.id = 801, .eType = ShopItemEnum::PASSIVE, .isUpgrade = true, .entryId = 20101},
        {.id = 10500, .eType = ShopItemEnum::WEAPON},
        {.id = 5001, .eType = ShopItemEnum::SLOT},
        {.id = 802, .eType = ShopItemEnum::PASSIVE},
    };
    w.shop->Stock().battleShopList[1].SellOut();
    w.shop->OnShopChanged();
    w.Frames(2);
    const Image shot = Shoot("shop_" + language + ".png");
    ASSERT_EQ(shot.width, 540);

    const std::string cards = "EffectControl/RewardList/Content/";
    EXPECT_GT(Count(shot, ScreenRect("EffectControl/Title/Txt_Title"), White), 40) << language;
    EXPECT_GT(Count(shot, ScreenRect("EffectControl/CurCrystal/Txt_Value"), White), 20) << language;
    // The upgrade card is cream, its level change written in it.
    const UiRect upgrade = ScreenRect(cards + "Card_0/Bg");
    EXPECT_GT(Count(shot, upgrade, Cream), static_cast<int>(upgrade.width * upgrade.height / 3)) << language;
    EXPECT_GT(Count(shot, ScreenRect(cards + "Card_0/Weapon&Passive/LvUp/Txt_LvNew"), Green), 15) << language;
    EXPECT_GT(Count(shot, ScreenRect(cards + "Card_0/Weapon&Passive/Txt_Desc"), Brown), 20) << language;
    // Buy buttons on sale are green with their price in white; the sold-out card shows its mark.
    for (const char* card : {"Card_0", "Card_2"}) {
        EXPECT_GT(Count(shot, ScreenRect(cards + card + "/Btn_Buy"), Green), 400) << language << card;
        EXPECT_GT(Count(shot, ScreenRect(cards + card + "/Btn_Buy/Cost/Txt_Value"), White), 15)
            << language << card;
    }
    EXPECT_EQ(Count(shot, ScreenRect(cards + "Card_1/Btn_SoldOut"), Green), 0) << language;
    EXPECT_GT(Count(shot, ScreenRect(cards + "Card_1/Btn_SoldOut/Txt"), White), 30) << language;
    // The fourth card's offer button is blue with its word.
    EXPECT_GT(Count(shot, ScreenRect(cards + "Card_3/Btn_BuyAdFree/Btn_Medium_Icon_Blue"), Blue), 1000)
        << language;
    EXPECT_GT(Count(shot, ScreenRect(cards + "Card_3/Btn_BuyAdFree/Btn_Medium_Icon_Blue/Txt"), White), 30)
        << language;
    // Refresh (green) and lock (blue) with their words.
    EXPECT_GT(Count(shot, ScreenRect("EffectControl/Refresh/Btn_Refresh/Btn_Medium"), Green), 1000)
        << language;
    EXPECT_GT(Count(shot, ScreenRect("EffectControl/Refresh/Btn_Refresh/Btn_Medium/Txt"), White), 30)
        << language;
    EXPECT_GT(Count(shot, ScreenRect("EffectControl/Lock/Btn_Lock/Btn_Medium_Icon_Blue"), Blue), 1000)
        << language;
}

INSTANTIATE_TEST_SUITE_P(Languages, ShopWindowShot, ::testing::Values("en", "zh"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace cb
