// The preparation area as a player sees it in a wave break: a --screenshot style picture (software
// renderer, 540 × 960) of a real battle's canvas with seven slots, two bag weapons and a passive,
// in English and Chinese. The named nodes are drawn where their rectangles are: the words of the
// start button and of the slot rows, the weapon icons, the lights and the error sign. Set
// CB_KEEP_SCREENSHOTS to a folder to keep the pictures for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "battle/characters/HeroCharacter.h"
#include "platform/core/Transform.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ScreenshotService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/UiShot.h"
#include "ui/battle/PrepareBattle.h"

namespace cb {
namespace {

using test::PrepareBattle;

class PrepareAreaShot : public ::testing::TestWithParam<const char*> {
protected:
    PrepareAreaShot() : w(GetParam()) {}
    Image Shoot(const std::string& name) { return shot.Shoot(w.dir, name); }
    static UiRect ScreenRect(GameObject* node) { return test::UiShot::ScreenRect(node); }
    template <typename P>
    static int Count(const Image& p, UiRect r, P pred) {
        return test::UiShot::Count(p, r, pred);
    }
    static GameObject* Below(GameObject* root, const char* path) {
        Transform* t = root ? root->transform().Find(path) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }

    PrepareBattle w;
    test::UiShot shot{w.engine, *w.archive, *w.ui, w.input.get()};
};

bool Dark(Rgba c) {
    return c.r < 110 && c.g < 110 && c.b < 110;
}
bool White(Rgba c) {
    return c.r > 200 && c.g > 200 && c.b > 200;
}
bool Red(Rgba c) {
    return c.r > 180 && c.g < 120 && c.b < 120;
}
// Not the panel's light paper colours.
bool Ink(Rgba c) {
    return !(c.r > 200 && c.g > 190 && c.b > 150);
}

TEST_P(PrepareAreaShot, SevenSlotsWithTheirWeaponsLightsAndSigns) {
    const std::string language = GetParam();
    ASSERT_NE(w.area, nullptr);
    w.SetRow({5001, 6001, 3001, 9001, 4001, 7001, 2001}, {10100, 10200, 0, 10300, 10400, 0, 10500},
             {10600, 10700});
    ASSERT_TRUE(w.shop->AddPassive(801));
    w.area->Refresh();
    w.Frames(3);
    ASSERT_EQ(w.area->slotList.size(), 7u);
    const Image shot = Shoot("prepare_" + language + ".png");
    ASSERT_EQ(shot.width, 540);

    GameObject* start = w.Node("BottomArea/StartBtn/Btn_Standard/Txt");
    EXPECT_GT(Count(shot, ScreenRect(start), White), 30) << language;
    GameObject* row0 = w.area->slotList[0]->slot.Get();
    EXPECT_GT(Count(shot, ScreenRect(Below(row0, "TriggerInfo/Txt_SlotName")), Dark), 40) << language;
    EXPECT_GT(Count(shot, ScreenRect(Below(row0, "TriggerInfo/Txt_Value")), Ink), 30) << language;
    EXPECT_GT(
        Count(shot, ScreenRect(Below(row0, "Weapon&Slot/DragNode/Weapon_Equipped/Drag_Node/Img_Icon")), Ink),
        300)
        << language;
    // The area's lights: one per unit of the hero's power, in the title row.
    GameObject* lights = w.Node(PrepareArea::kLights);
    ASSERT_GT(lights->transform().childCount(), 0u);
    EXPECT_GT(Count(shot, ScreenRect(&lights->transform().GetChild(0)->gameObject()), Ink), 20) << language;
    // The first slot whose row is not valid shows its sign in red.
    for (const auto& row : w.area->slotList) {
        if (row->_slotData->IsNormal()) continue;
        GameObject* sign = Below(row->slot.Get(), "Sign_ErrorBg");
        ASSERT_TRUE(sign->activeInHierarchy());
        const UiRect r = ScreenRect(sign);
        if (r.y + r.height > 960 - ScreenRect(w.Node("BottomArea")).height)
            continue;  // scrolled out of sight
        EXPECT_GT(Count(shot, r, Red), 200) << language;
        EXPECT_GT(Count(shot, ScreenRect(Below(row->slot.Get(), "Txt_PlugError")), White), 30) << language;
        break;
    }
    // A bag weapon's icon in the bag.
    GameObject* bag0 = w.Node("BottomArea/WeaponBag/List/Battle_Prepare_BagItem0/Img_Icon");
    ASSERT_NE(bag0, nullptr);
    EXPECT_GT(Count(shot, ScreenRect(bag0), Ink), 300) << language;
}

INSTANTIATE_TEST_SUITE_P(Languages, PrepareAreaShot, ::testing::Values("en", "zh"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace cb
