// A weapon picked up by keys in the preparation area, as a player sees it (software renderer,
// 540 × 960, English and Chinese): the weapon lifted over the slot it is carried to, the slot
// framed, and the hint line with the keys. Set CB_KEEP_SCREENSHOTS to a folder to keep the pictures.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Transform.h"
#include "platform/input/InputEvents.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/UiEventRouter.h"
#include "support/UiShot.h"
#include "ui/battle/PrepareBattle.h"
#include "ui/battle/PrepareCarry.h"

namespace cb {
namespace {

using test::PrepareBattle;

bool Yellow(Rgba c) {
    return c.r > 220 && c.g > 180 && c.b < 90;
}
bool White(Rgba c) {
    return c.r > 200 && c.g > 200 && c.b > 200;
}
bool Ink(Rgba c) {
    return !(c.r > 200 && c.g > 190 && c.b > 150);
}

class PrepareCarryShot : public ::testing::TestWithParam<const char*> {
protected:
    PrepareCarryShot() : w(GetParam()) {}
    void Key(const char* key) {
        w.input->queue().Push(InputEvent::Key(InputEventType::KeyDown, key));
        w.input->queue().Push(InputEvent::Key(InputEventType::KeyUp, key));
        w.Frames(2);
    }
    PrepareBattle w;
    test::UiShot shot{w.engine, *w.archive, *w.ui, w.input.get()};
};

TEST_P(PrepareCarryShot, AWeaponCarriedByKeysIsLiftedOverAFramedSlot) {
    const std::string language = GetParam();
    ASSERT_NE(w.area, nullptr);
    w.SetRow({5001, 6001, 3001}, {10100, 10200, 0}, {10300, 10400});
    GameObject* use = w.Node("BottomArea/WeaponBag/List/Battle_Prepare_BagItem0/Btn_Use");
    ASSERT_NE(use, nullptr);
    w.ui->router().focus().SetFocus(use->GetComponent<Button>());
    Key("E");
    Key("Up");  // from the empty third slot to the second, which holds a weapon
    ASSERT_EQ(w.area->carry->carrying(), PrepareCarry::Kind::BagWeapon);
    const Image pic = shot.Shoot(w.dir, "prepare_carry_" + language + ".png");
    ASSERT_EQ(pic.width, 540);

    GameObject* marker = w.area->carry->marker();
    ASSERT_NE(marker, nullptr);
    const UiRect frame = test::UiShot::ScreenRect(marker);
    // The frame's top edge, a band a few pixels high along it.
    EXPECT_GT(test::UiShot::Count(pic, {frame.x, frame.y, frame.width, 4}, Yellow), 60) << language;
    GameObject* item = use->transform().parent() ? &use->transform().parent()->gameObject() : nullptr;
    ASSERT_NE(item, nullptr);
    GameObject* icon =
        item->transform().Find("Img_Icon") ? &item->transform().Find("Img_Icon")->gameObject() : nullptr;
    ASSERT_NE(icon, nullptr);
    const UiRect lifted = test::UiShot::ScreenRect(icon);
    EXPECT_LT(lifted.y + lifted.height, frame.y + frame.height) << "drawn over the framed slot";
    EXPECT_GT(test::UiShot::Count(pic, lifted, Ink), 300) << language;
    GameObject* hint = w.Node(PrepareCarry::kHintText);
    ASSERT_NE(hint, nullptr);
    EXPECT_GT(test::UiShot::Count(pic, test::UiShot::ScreenRect(hint), White), 60) << language;
}

INSTANTIATE_TEST_SUITE_P(Languages, PrepareCarryShot, ::testing::Values("en", "zh"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace cb
