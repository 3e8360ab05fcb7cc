// The first battle's guide, on "ShopGuideWindow", in four steps (GuideEnum):
//   BUY_WEAPON   "Shop" with three free weapons (10500, 10400, 10300); taking one puts it into the
//                bag and goes on to EQUIP;
//   BUY_SLOT     "Shop" with a free slot 5001; taking it adds the slot and goes on to CHANGE_SLOT;
//   EQUIP        "PutOnTheWeapon": an arrow from the bag's first weapon to the second slot row's
//                weapon place (no bag weapon or no second row: the guide closes);
//   CHANGE_SLOT  "SwapSlot": an arrow beside the fourth slot row (the hint alone with fewer rows).
// The pointing steps count as done when shown and stay until the battle screen hides the guide
// (HideGuideUI, raised when the player drags a weapon onto a slot). Only "Shop" takes taps: the
// pointing steps leave the preparation area free for the drag they ask for.
#pragma once

#include <cstdint>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "record/GameRecord.h"
#include "ui/framework/UIAreaBase.h"

namespace cb {

class RectTransform;

class ShopGuideUI : public UIAreaBase {
public:
    static constexpr const char* kShop = "Shop";
    static constexpr const char* kBuyWeapon = "Shop/RewardList/BuyWeapon";
    static constexpr const char* kBuySlot = "Shop/RewardList/BuySlot";
    static constexpr const char* kPutOnTheWeapon = "PutOnTheWeapon";
    static constexpr const char* kSwapSlot = "SwapSlot";
    static constexpr const char* kBuyWeaponButtons[3] = {"Reward0/Btn_Buy", "Reward1/Btn_Buy",
                                                         "Reward2/Btn_Buy"};
    static constexpr const char* kBuySlotButton = "Reward/Btn_Buy";
    static constexpr const char* kArrowNode = "ArrowNode";
    static constexpr const char* kArrow = "ArrowNode/Arrow";
    static constexpr const char* kTarget = "Weapon&Slot/DragNode/Weapon_Equipped";
    // Where the swap step's arrow stands beside the row, in the step's own units.
    static constexpr float kSwapArrowX = -280;

    // The preparation area's bag list and slot list (set by the battle screen).
    Ref<GameObject> weaponList;
    Ref<GameObject> slotList;

    // `o` is a GuideEnum.
    void Show(const std::any& o = {}) override;

    // The step on show (meaningful while the root is active).
    GuideEnum shown = GuideEnum::BUY_WEAPON;

    // The n-th item of a list counting from 1 (the rows and bag weapons on show, in order).
    static GameObject* Item(GameObject* list, int n);

private:
    void ShowBuyWeapon(GameObject& root);
    void ShowBuySlot(GameObject& root);
    void ShowEquip(GameObject& root);
    void ShowChangeSlot(GameObject& root);
};

}  // namespace cb
