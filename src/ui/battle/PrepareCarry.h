// Equipping in the preparation area without a pointer.
//
// With a bag weapon's or a slot weapon's button focused, E (gamepad X) picks the weapon up; a slot
// row is picked up by its grip button (Return / A on it, or E / X). The picked item is lifted and
// the arrows (D-pad, left stick) move it over the places it may go: the weapon places of the slot
// rows, for a slot's weapon also the bag; for a row the other rows. Return, Space or E (A or X) put
// it down, Escape (B) puts it back where it was. Put down, it is let go over that one place as a
// pointer drag is, so the area's own drop rules decide what happens (equip, exchange, nothing on its
// own slot, back into the bag, rows exchanged with the glide). The place it is over is outlined and
// the hint line under the slot list says which keys do what; it also tells how to pick up while a
// pickable button is focused. With nothing focused, E / X focuses the first bag weapon.
//
// Anything else that takes the screen — a pointer press, the area hidden or redrawn — puts the item
// back first.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/input/InputEvents.h"

namespace cb {

class Button;
class CharacterWeaponSlot;
class FocusNavigator;
class GameObject;
class PrepareArea;
class UiDraggable;
class UiDropTarget;

class PrepareCarry {
public:
    enum class Kind { None, BagWeapon, SlotWeapon, Row };
    static constexpr int32_t kCarryHintText = 991000;
    static constexpr int32_t kPickUpHintText = 991001;
    static constexpr const char* kHint = "CarryHint";
    static constexpr const char* kHintText = "CarryHint/Txt";
    static constexpr const char* kRowGrip = "Weapon&Slot/DragNode/Btn_Grip";
    // How far the carried item is drawn up and right of the place it is over (canvas units).
    static constexpr float kLift = 14;

    explicit PrepareCarry(PrepareArea& area);
    ~PrepareCarry();
    PrepareCarry(const PrepareCarry&) = delete;
    PrepareCarry& operator=(const PrepareCarry&) = delete;

    // The focus's capture: the pick-up key on a pickable button, and every key while carrying.
    bool Handle(const InputEvent& e);
    // Every frame while the area is shown: follows the place, the hint line, gives up when the screen
    // is taken.
    void Update();

    // Picks up what `button` belongs to (a bag weapon, a slot's weapon or a row's grip).
    bool PickUp(Button& button);
    bool PickUpFocused();
    // With nothing focused (before the first wave the arrows walk the hero) the pick-up key first
    // focuses the first bag weapon, else the first slot weapon.
    bool FocusFirstPickable();
    // Moves over the nearest place in `dir` (y up); stays when there is none.
    void Move(Vec2 dir);
    void PutDown();
    void Cancel();

    Kind carrying() const { return _kind; }
    // The place the item is over: its node (a weapon place, a row's receiver or the bag).
    GameObject* place() const;
    GameObject* marker() const { return _marker.Get(); }

private:
    struct Place {
        Ref<GameObject> node;
        Ref<UiDropTarget> target;  // none for the bag
        std::weak_ptr<CharacterWeaponSlot> slot;
    };
    void BuildPlaces();
    void ShowPlace();
    void ScrollIntoView(GameObject& node);
    void ShowHint(int32_t text);
    void FocusAfter(const std::weak_ptr<CharacterWeaponSlot>& slot, bool bag);
    void Clear();
    void TakeKeys();
    FocusNavigator* Focus() const;
    bool PickableFocused() const;

    PrepareArea& _area;
    Kind _kind = Kind::None;
    Ref<UiDraggable> _item;
    std::weak_ptr<CharacterWeaponSlot> _from;  // the slot the weapon or row came from
    std::vector<Place> _places;
    size_t _at = 0;
    Ref<GameObject> _marker;
    Vec2 _stickDir;
    int32_t _hintShown = 0;
    // The carry whose Handle the focus offers its keys to (one area is on show at a time).
    static PrepareCarry* s_captureOwner;
};

}  // namespace cb
