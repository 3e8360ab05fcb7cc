// The weapon attribute window over the shop as a player sees it: a --screenshot style picture
// (software renderer, 540 × 960) in English and Chinese of an owned weapon with taken entries, with
// checks that the named nodes are drawn where their rectangles are. Set CB_KEEP_SCREENSHOTS to a
// folder to keep the pictures for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "battle/characters/HeroCharacter.h"
#include "battle/weapons/HeroWeaponStore.h"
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
#include "ui/battle/Battle_Main.h"
#include "ui/battle/ShopWindowFixture.h"
#include "ui/battle/WeaponAttributeUI.h"

namespace cb {
namespace {

class AttributeWindowShot : public ::testing::TestWithParam<const char*> {
protected:
    AttributeWindowShot() : w(GetParam()) {}
    Image Shoot(const std::string& name) { return shot.Shoot(dir, name); }
    UiRect ScreenRect(const std::string& path) {
        Transform* t = window->root->transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        if (!t) return {};
        const RectTransform* rt = RectTransform::Of(t->gameObject());
        const Canvas* c = rt->canvas();
        const UiRect b = rt->CanvasBounds();
        const float s = c->scaleFactor();
        return {b.x * s, c->screenSize().y - (b.y + b.height) * s, b.width * s, b.height * s};
    }
    template <typename P>
    static int Count(const Image& p, UiRect r, P pred) {
        return test::UiShot::Count(p, r, pred);
    }
    static int Area(UiRect r) { return static_cast<int>(r.width * r.height); }

    test::ShopWindowWorld w;
    test::UiShot shot{w.engine, *w.archive, *w.ui, w.input.get()};
    test::TempDir dir;
    WeaponAttributeUI* window = nullptr;
};

bool Dark(Rgba c) {  // names and values
    return c.r < 90 && c.g < 90 && c.b < 110;
}
bool White(Rgba c) {
    return c.r > 200 && c.g > 200 && c.b > 200;
}
bool Brown(Rgba c) {  // the description
    return c.r > 95 && c.r < 160 && c.g > 85 && c.g < 140 && c.b > 60 && c.b < 120 && c.r > c.b + 15;
}
bool Cream(Rgba c) {  // the panel
    return c.r > 215 && c.g > 205 && c.b > 180 && c.r > c.b + 10;
}
bool Orange(Rgba c) {  // the damage type tag
    return c.r > 180 && c.g > 100 && c.g < 160 && c.b < 80;
}
bool TagBlue(Rgba c) {  // the range type tag
    return c.b > 160 && c.r < 90 && c.g > 100 && c.g < 150;
}
bool Slate(Rgba c) {  // the upgrade list's background
    return c.r > 35 && c.r < 60 && c.g > 40 && c.g < 65 && c.b > 60 && c.b < 90;
}
bool Grey(Rgba c) {  // untaken entries
    return c.r > 150 && c.r < 215 && std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12;
}
bool Purple(Rgba c) {  // a taken entry of quality 5
    return c.r > 130 && c.b > 140 && c.g < 120 && c.r > c.g + 40;
}
bool EntryBlue(Rgba c) {  // a taken entry of quality 4
    return c.b > 170 && c.g > 140 && c.r < 90;
}
bool Shaded(Rgba c) {  // the battle screen and the shop behind the backdrop
    return c.r < 100 && c.g < 100 && c.b < 100;
}

TEST_P(AttributeWindowShot, AnOwnedWeaponWithTakenEntries) {
    const std::string language = GetParam();
    w.EndWave(2);
    ASSERT_TRUE(w.shop->AddWeaponToBag(10100));
    HeroWeaponStore* store = w.hero->weapons.Get();
    store->AddWeaponPassive(10100, 20016);  // quality 4
    store->AddWeaponPassive(10100, 20021);  // quality 5
    window = w.screen->weaponAttributeUI.get();
    ASSERT_NE(window, nullptr);
    window->Show(std::string("10100,0"));
    w.Frames(2);
    const Image shot = Shoot("attribute_weapon_" + language + ".png");
    ASSERT_EQ(shot.width, 540);

    const UiRect panel = ScreenRect("Bg");
    EXPECT_GT(Count(shot, panel, Cream), Area(panel) / 3) << language;
    // The backdrop shades the screen beside the panel.
    const UiRect left{0, panel.y, panel.x, panel.height};
    EXPECT_GT(Count(shot, left, Shaded), Area(left) * 9 / 10) << language;

    EXPECT_GT(Count(shot, ScreenRect("Txt_Name"), Dark), 60) << language;
    EXPECT_GT(Count(shot, ScreenRect("Txt_Desc"), Brown), 60) << language;
    // The icon's art inside its frame, and its level in green.
    const UiRect icon = ScreenRect("WeaponIcon/Img_Icon");
    EXPECT_GT(Area(icon) - Count(shot, icon, Cream) - Count(shot, icon, White), Area(icon) / 5) << language;
    EXPECT_GT(Count(shot, ScreenRect("WeaponIcon/Img_Icon/Txt_Lv"),
                    [](Rgba c) { return c.g > 120 && c.r < 110 && c.b < 90; }),
              15)
        << language;
    // Both type tags with their names in white.
    EXPECT_GT(Count(shot, ScreenRect("WeaponType/Type"), Orange), Area(ScreenRect("WeaponType/Type")) / 3)
        << language;
    EXPECT_GT(Count(shot, ScreenRect("WeaponType/Type1"), TagBlue), Area(ScreenRect("WeaponType/Type1")) / 3)
        << language;
    EXPECT_GT(Count(shot, ScreenRect("WeaponType/Type/Txt_TypeName"), White), 30) << language;
    EXPECT_GT(Count(shot, ScreenRect("WeaponType/Type1/Txt_TypeName"), White), 30) << language;
    // Attribute rows: every shown label and value drawn in its place.
    for (const char* row : {"Atk", "Crt", "Piercing", "Cooldown", "TriggerRate"}) {
        if (!window->root->transform().Find(std::string("AttributeGroup/") + row)->gameObject().activeSelf())
            continue;
        EXPECT_GT(Count(shot, ScreenRect(std::string("AttributeGroup/") + row + "/Txt_Value"), Dark), 12)
            << language << row;
        EXPECT_GT(Count(shot, ScreenRect(std::string("AttributeGroup/") + row + "/Txt_Name"),
                        [](Rgba c) { return c.r < 130 && c.g < 130 && c.b < 150; }),
                  20)
            << language << row;
    }
    // The upgrade list on its dark ground: the taken entries in blue and purple, the rest in grey.
    const UiRect list = ScreenRect("UpgradeEffect/InfoArea");
    EXPECT_GT(Count(shot, list, Slate), Area(list) / 2) << language;
    const UiRect effect = ScreenRect("UpgradeEffect/InfoArea/Content/Txt_Effect");
    const UiRect firstLines{effect.x, effect.y, effect.width, 40};
    EXPECT_GT(Count(shot, firstLines, EntryBlue), 30) << language;
    EXPECT_GT(Count(shot, firstLines, Purple), 30) << language;
    EXPECT_GT(Count(shot, effect, Grey), 400) << language;
    EXPECT_GT(Count(shot, ScreenRect("UpgradeEffect/Txt_Title"), Dark), 30) << language;
    // The close button with its word.
    EXPECT_GT(Count(shot, ScreenRect("Btn_Close/Txt"), White), 40) << language;
}

TEST_P(AttributeWindowShot, APassiveWithATakenEntry) {
    const std::string language = GetParam();
    w.EndWave(2);
    ASSERT_TRUE(w.shop->AddPassive(801));
    w.hero->UpgradePassive(801, 20101);
    PassiveAttributeUI* passive = w.screen->passiveAttributeUI.get();
    ASSERT_NE(passive, nullptr);
    passive->Show(std::string("801,0"));
    w.Frames(2);
    const Image shot = Shoot("attribute_passive_" + language + ".png");
    Transform* root = &passive->root->transform();
    auto rect = [&](const char* path) {
        Transform* t = root->Find(path);
        EXPECT_NE(t, nullptr) << path;
        const RectTransform* rt = RectTransform::Of(t->gameObject());
        const Canvas* c = rt->canvas();
        const UiRect b = rt->CanvasBounds();
        const float s = c->scaleFactor();
        return UiRect{b.x * s, c->screenSize().y - (b.y + b.height) * s, b.width * s, b.height * s};
    };
    EXPECT_GT(Count(shot, rect("Txt_Name"), Dark), 60) << language;
    EXPECT_GT(Count(shot, rect("Txt_Desc"), Brown), 60) << language;
    const UiRect icon = rect("PassiveIcon/Img_Icon");
    EXPECT_GT(Area(icon) - Count(shot, icon, Cream) - Count(shot, icon, White), Area(icon) / 5) << language;
    const UiRect list = rect("UpgradeEffect/InfoArea");
    EXPECT_GT(Count(shot, list, Slate), Area(list) / 2) << language;
    // The taken entry (quality 2) in the list's own light colour, the others in grey.
    const UiRect effect = rect("UpgradeEffect/InfoArea/Content/Txt_Effect");
    EXPECT_GT(Count(shot, UiRect{effect.x, effect.y, effect.width, 20},
                    [](Rgba c) { return c.r > 215 && c.g > 210 && c.b > 195; }),
              30)
        << language;
    EXPECT_GT(Count(shot, effect, Grey), 150) << language;
    EXPECT_GT(Count(shot, rect("Btn_Close/Txt"), White), 40) << language;
}

INSTANTIATE_TEST_SUITE_P(Languages, AttributeWindowShot, ::testing::Values("en", "zh"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace cb
