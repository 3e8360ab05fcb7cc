/*
 * Lets keyboard and gamepad input do a drag in the preparation area. The focus navigator hands
 * events to Handle, which either picks up the focused item or, while something is held, steers it,
 * drops it or gives it up. PickUp fixes the kind of item and its origin, BuildPlaces lists where
 * it may go, and Move only changes the index _at into that list; ShowPlace then draws the item and
 * its frame from that index. PutDown and Cancel both copy what they need, call Clear, and only
 * then act on the draggable. Update runs per frame to keep the picture in step and to end a carry
 * whose item or place has gone.
 */
#include "ui/battle/PrepareCarry.h"

#include <algorithm>
#include <cmath>

#include "battle/weapons/CharacterWeaponSlot.h"
#include "platform/app/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiDragDrop.h"
#include "platform/ui/UiEventRouter.h"
#include "platform/ui/UiSystem.h"
#include "ui/battle/PrepareArea.h"
#include "ui/framework/ScreenNodes.h"

namespace cb {

namespace {

using namespace ScreenNodes;

constexpr const char* kScroll = "Scroll";
constexpr const char* kBagArea = "BottomArea/WeaponBag";
// Where a carried weapon can be dropped in a row. A carried row uses kRowReceiver instead, so one
// list of places holds one sort or the other.
constexpr const char* kWeaponPlace = "Weapon&Slot/DragNode/Weapon_Equipped";
constexpr const char* kRowReceiver = "Weapon&Slot/SlotRecver";
constexpr const char* kRowHandle = "Weapon&Slot/DragNode";
constexpr const char* kSlotWeaponButton = "Weapon&Slot/DragNode/Weapon_Equipped/Drag_Node/Btn_Weapon";
// The draggable that is lifted for a slot's weapon. For a whole row it is kRowHandle, which
// contains this node and the grip as well.
constexpr const char* kSlotWeapon = "Weapon&Slot/DragNode/Weapon_Equipped/Drag_Node";
constexpr float kMarkerWidth = 8;
constexpr float kMarkerMargin = 6;
const Color kMarkerColor{1.0f, 0.84f, 0.2f, 1};

bool IsPickUpKey(const InputEvent& e) {
    return (e.type == InputEventType::KeyDown && e.key == "E") ||
           (e.type == InputEventType::GamepadButtonDown && e.gamepadButton == "x");
}
bool IsPutDownKey(const InputEvent& e) {
    if (e.type == InputEventType::KeyDown)
        return e.key == "Return" || e.key == "Space" || e.key == "Keypad Enter" || e.key == "E";
    return e.type == InputEventType::GamepadButtonDown && (e.gamepadButton == "a" || e.gamepadButton == "x");
}
bool IsCancelKey(const InputEvent& e) {
    if (e.type == InputEventType::KeyDown) return e.key == "Escape" || e.key == "AC Back";
    return e.type == InputEventType::GamepadButtonDown && e.gamepadButton == "b";
}

Vec2 CentreOf(GameObject& node) {
    const RectTransform* rt = RectTransform::Of(node);
    return rt ? rt->CanvasBounds().center() : Vec2{};
}

// An inactive button counts as missing, so a hidden weapon button or grip can neither match the
// focused button nor become a focus candidate.
Button* ButtonAt(GameObject* root, const char* path) {
    GameObject* node = Below(root, path);
    return node && node->activeInHierarchy() ? node->GetComponent<Button>() : nullptr;
}

}  // namespace

PrepareCarry* PrepareCarry::s_captureOwner = nullptr;

PrepareCarry::PrepareCarry(PrepareArea& area) : _area(area) {
    TakeKeys();
}

// Cancel may look through the area's rows to restore the focus, so the area must still be usable
// here. The capture holds a raw `this` and has to go before the object does, but only if this
// carry still owns it; another one may have installed its own since.
PrepareCarry::~PrepareCarry() {
    Cancel();
    if (s_captureOwner == this) {
        if (FocusNavigator* focus = Focus()) focus->capture = nullptr;
        s_captureOwner = nullptr;
    }
    if (GameObject* m = _marker.Get()) Destroy(m);
}

// The last caller wins: installing a capture replaces the one of the previous owner. The owner
// check makes repeated calls from Update cheap, and if there was no UiSystem at construction, a
// later call catches up.
void PrepareCarry::TakeKeys() {
    FocusNavigator* focus = Focus();
    if (!focus || s_captureOwner == this) return;
    focus->capture = [this](const InputEvent& e) { return Handle(e); };
    s_captureOwner = this;
}

FocusNavigator* PrepareCarry::Focus() const {
    UiSystem* ui = UiSystem::Current();
    return ui ? &ui->router().focus() : nullptr;
}

GameObject* PrepareCarry::place() const {
    return _kind != Kind::None && _at < _places.size() ? _places[_at].node.Get() : nullptr;
}

// Returns true when the event is used up. With empty hands only a fresh press of a pick-up key is
// of interest; everything else is left to the normal focus handling.
bool PrepareCarry::Handle(const InputEvent& e) {
    if (_kind == Kind::None) {
        if (!IsPickUpKey(e) || (e.type == InputEventType::KeyDown && e.repeat)) return false;
        FocusNavigator* focus = Focus();
        // With no focus this press only sets one. It takes a second press to lift the item.
        if (focus && !focus->focused()) return FocusFirstPickable();
        return PickUpFocused();
    }
    switch (e.type) {
        case InputEventType::KeyDown:
        case InputEventType::GamepadButtonDown: {
            // Held arrows may repeat and keep moving the item, but other repeats are swallowed. E
            // both picks up and puts down, so without this a held E would drop the item straight
            // after lifting it.
            if (e.type == InputEventType::KeyDown && e.repeat && !FocusNavigator::KeyDirection(e.key))
                return true;
            if (auto dir = e.type == InputEventType::KeyDown ? FocusNavigator::KeyDirection(e.key)
                                                             : FocusNavigator::PadDirection(e.gamepadButton))
                Move(*dir);
            else if (IsCancelKey(e))
                Cancel();
            else if (IsPutDownKey(e))
                PutDown();
            return true;  // nothing else acts while an item is in hand
        }
        case InputEventType::GamepadAxis: {
            if (e.axis != GamepadAxis::LeftX && e.axis != GamepadAxis::LeftY) return true;
            // A value that is not finite counts as a centred stick. Below 0.5 either way, `dir`
            // stays zero.
            const float v = std::isfinite(e.value) ? e.value : 0.0f;
            Vec2 dir;
            if (std::fabs(v) >= 0.5f)
                dir = e.axis == GamepadAxis::LeftX ? Vec2{v > 0 ? 1.0f : -1.0f, 0}
                                                   : Vec2{0, v > 0 ? -1.0f : 1.0f};  // down is positive
            // Each axis arrives as its own event, so a resting axis may only clear a direction
            // that lies along it. Example: LeftX 0.8 sets {1, 0} and moves once; LeftY 0.1 then
            // gives a zero `dir` but leaves {1, 0} alone, so LeftX 0.9 does not move again. LeftX
            // 0.2 clears it, and the next push counts as new.
            const bool sameAxis = e.axis == GamepadAxis::LeftX ? _stickDir.y == 0 : _stickDir.x == 0;
            if (dir == Vec2{}) {
                if (sameAxis) _stickDir = {};
            } else if (dir != _stickDir) {
                _stickDir = dir;
                Move(dir);
            }
            return true;
        }
        default:
            return false;
    }
}

// Decides whether Update shows the pick-up hint. It recognises the same buttons as PickUp, so a
// new pickable button has to be added in both.
bool PrepareCarry::PickableFocused() const {
    FocusNavigator* focus = Focus();
    Button* b = focus ? focus->focused() : nullptr;
    if (!b) return false;
    for (const auto& row : _area.slotList) {
        GameObject* r = row->slot.Get();
        if (ButtonAt(r, kSlotWeaponButton) == b || ButtonAt(r, kRowGrip) == b) return true;
    }
    GameObject* bag = Below(_area.root.Get(), PrepareArea::kBag);
    Transform* parent = b->transform().parent();
    // A bag card is a direct child of the bag list and its button a direct child of the card,
    // hence exactly two parents up.
    return bag && parent && b->gameObject().name == "Btn_Use" && parent->parent() == &bag->transform();
}

bool PrepareCarry::FocusFirstPickable() {
    GameObject* root = _area.root.Get();
    FocusNavigator* focus = Focus();
    if (!root || !root->activeInHierarchy() || !focus) return false;
    std::vector<Button*> candidates;
    if (GameObject* bag = Below(root, PrepareArea::kBag))
        for (Transform* c : bag->transform().children())
            if (Button* b = ButtonAt(&c->gameObject(), "Btn_Use")) candidates.push_back(b);
    for (const auto& row : _area.slotList)
        if (Button* b = ButtonAt(row->slot.Get(), kSlotWeaponButton)) candidates.push_back(b);
    // Candidates are in order of preference, bag before slots, so the first one the navigator can
    // reach is taken.
    for (Button* b : candidates)
        if (FocusNavigator::Reachable(*b)) {
            focus->SetFocus(b);
            return true;
        }
    return false;
}

bool PrepareCarry::PickUpFocused() {
    FocusNavigator* focus = Focus();
    Button* b = focus ? focus->focused() : nullptr;
    return b && PickUp(*b);
}

// Changes no state until the item is known and its draggable is free. After that, a failure goes
// through Clear, so the carry is either fully started or not at all.
bool PrepareCarry::PickUp(Button& button) {
    if (_kind != Kind::None) return false;
    GameObject* root = _area.root.Get();
    if (!root || !root->activeInHierarchy()) return false;
    Kind kind = Kind::None;
    GameObject* item = nullptr;
    for (const auto& row : _area.slotList) {
        GameObject* r = row->slot.Get();
        if (!r) continue;
        // The weapon button alone is not enough: the slot must hold a weapon, or there would be
        // nothing to lift.
        if (ButtonAt(r, kSlotWeaponButton) == &button && row->_slotData && row->_slotData->weapon) {
            kind = Kind::SlotWeapon;
            item = Below(r, kSlotWeapon);
        } else if (ButtonAt(r, kRowGrip) == &button) {
            kind = Kind::Row;
            item = Below(r, kRowHandle);
        }
        if (kind != Kind::None) {
            _from = row->_slotData;
            break;
        }
    }
    if (kind == Kind::None) {
        GameObject* bag = Below(root, PrepareArea::kBag);
        Transform* parent = button.transform().parent();
        if (bag && parent && parent->parent() == &bag->transform() && button.gameObject().name == "Btn_Use") {
            kind = Kind::BagWeapon;
            item = &parent->gameObject();
            _from.reset();
        }
    }
    UiDraggable* drag = item ? item->GetComponent<UiDraggable>() : nullptr;
    // An item already being dragged by a pointer is refused, so two inputs cannot hold it at once.
    if (kind == Kind::None || !drag || drag->dragging()) return false;
    _kind = kind;
    _item = Ref<UiDraggable>(drag);
    // BuildPlaces reads _kind and _from, so both must be set by now. It also runs before
    // BeginCarry, so that an item with nowhere to go is not lifted.
    BuildPlaces();
    if (_places.empty() || !drag->BeginCarry()) {
        Clear();
        return false;
    }
    PlayDecide();
    // No button keeps the focus while the item is held. FocusAfter gives it back on landing.
    if (FocusNavigator* focus = Focus()) focus->ClearFocus();
    ShowPlace();
    return true;
}

void PrepareCarry::BuildPlaces() {
    _places.clear();
    _at = 0;
    // These are indices into _places, not into the slot list. If the first of three rows is
    // skipped as inactive, the second row becomes place 0.
    std::optional<size_t> start, firstEmpty;
    for (const auto& row : _area.slotList) {
        GameObject* r = row->slot.Get();
        GameObject* node = Below(r, _kind == Kind::Row ? kRowReceiver : kWeaponPlace);
        UiDropTarget* target = node ? node->GetComponent<UiDropTarget>() : nullptr;
        if (!target || !node->activeInHierarchy()) continue;
        // The second test matters for a bag weapon: _from is then empty and locks to null, which
        // would equal the null data of a row without a slot.
        if (row->_slotData == _from.lock() && row->_slotData) start = _places.size();
        if (!firstEmpty && row->_slotData && !row->_slotData->weapon) firstEmpty = _places.size();
        _places.push_back({Ref<GameObject>(node), Ref<UiDropTarget>(target), row->_slotData});
    }
    if (_kind == Kind::SlotWeapon)
        if (GameObject* bag = Below(_area.root.Get(), kBagArea))
            _places.push_back({Ref<GameObject>(bag), {}, {}});
    // A weapon or row starts over its own place; a bag weapon over the first empty slot.
    _at = start ? *start : firstEmpty ? *firstEmpty : 0;
}

void PrepareCarry::Move(Vec2 dir) {
    GameObject* now = place();
    if (!now) return;
    std::vector<Vec2> centres;
    // A node that has gone still gets an entry, far off at 1e9, because the index Nearest returns
    // must match the one in _places.
    for (const Place& p : _places) centres.push_back(p.node ? CentreOf(*p.node.Get()) : Vec2{1e9f, 1e9f});
    const std::optional<size_t> next = FocusNavigator::Nearest(CentreOf(*now), dir, centres);
    if (!next || *next == _at) return;
    _at = *next;
    if (GameObject* p = place()) ScrollIntoView(*p);
    ShowPlace();
}

void PrepareCarry::ScrollIntoView(GameObject& node) {
    GameObject* scrollNode = Below(_area.root.Get(), kScroll);
    ScrollView* scroll = scrollNode ? scrollNode->GetComponent<ScrollView>() : nullptr;
    RectTransform* content = scroll ? scroll->content.Get() : nullptr;
    const RectTransform* view = RectTransform::Of(*scrollNode);
    const RectTransform* rt = RectTransform::Of(node);
    // Places outside the scrolled content, such as the bag, need no scrolling.
    if (!content || !view || !rt || !node.transform().IsChildOf(&content->transform())) return;
    const UiRect v = view->CanvasBounds(), r = rt->CanvasBounds();
    // With y pointing up, a view from 0 to 300 and a row from -40 to 60 give a shift of 40. A row
    // reaching up to 350 gives -50, moving the content down.
    float shift = 0;  // canvas units the content moves up
    if (r.y < v.y)
        shift = v.y - r.y;
    else if (r.y + r.height > v.y + v.height)
        shift = (v.y + v.height) - (r.y + r.height);
    if (shift == 0) return;
    // Movement left over from an earlier scroll would otherwise carry the content on past the
    // position set here.
    scroll->StopMovement();
    scroll->SetContentPosition(content->anchoredPosition + Vec2{0, shift});
    // Move calls ShowPlace right after this, and that reads the bounds of the place, so the new
    // scroll position must be laid out first.
    if (UiSystem* ui = UiSystem::Current()) ui->Layout();
}

void PrepareCarry::ShowPlace() {
    GameObject* p = place();
    UiDraggable* item = _item.Get();
    if (!p || !item) return;
    const RectTransform* rt = RectTransform::Of(*p);
    if (!rt) return;
    const UiRect r = rt->CanvasBounds();
    Canvas* canvas = item->rectTransform() ? item->rectTransform()->canvas() : nullptr;
    if (!canvas) return;
    GameObject* marker = _marker.Get();
    // The frame is built once, on the item's canvas, and then reused; Clear only hides it.
    if (!marker) {
        marker = CreateObject("CarryMark", &canvas->transform());
        marker->AddComponent<RectTransform>();
        // Bottom, top, left and right edge. Each is stretched along its side by the anchors, so
        // sizeDelta is zero in that direction and gives just the thickness in the other.
        const Vec2 mins[4] = {{0, 0}, {0, 1}, {0, 0}, {1, 0}};
        const Vec2 maxs[4] = {{1, 0}, {1, 1}, {0, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            GameObject* edge = CreateObject("Edge", &marker->transform());
            auto* e = edge->AddComponent<RectTransform>();
            e->anchorMin = mins[i];
            e->anchorMax = maxs[i];
            e->anchoredPosition = {};
            e->sizeDelta = i < 2 ? Vec2{0, kMarkerWidth} : Vec2{kMarkerWidth, 0};
            auto* img = edge->AddComponent<UiImage>();
            img->color = kMarkerColor;
            // The frame lies over everything, so it must not catch pointer presses meant for what
            // is below.
            img->raycastTarget = false;
        }
        _marker = Ref<GameObject>(marker);
    }
    // The item held a little up and right of the place; the frame goes round both, over them.
    item->transform().SetAsLastSibling();
    const Vec2 at = r.center() + Vec2{kLift, kLift};
    item->CarryTo(at);
    const Vec2 size = item->rectTransform() ? item->rectTransform()->size() : r.size();
    // Place and item both 100 by 100, the place at (0, 0): the item's centre is (64, 64) and its
    // corner (14, 14). The frame then runs from (-6, -6) to (120, 120), a size of 126 centred on
    // (57, 57).
    const UiRect h{at.x - size.x * 0.5f, at.y - size.y * 0.5f, size.x, size.y};
    const Vec2 lo{std::min(r.x, h.x) - kMarkerMargin, std::min(r.y, h.y) - kMarkerMargin};
    const Vec2 hi{std::max(r.x + r.width, h.x + h.width) + kMarkerMargin,
                  std::max(r.y + r.height, h.y + h.height) + kMarkerMargin};
    marker->SetActive(true);
    if (auto* m = RectTransform::Of(*marker)) {
        // Anchored to the parent's lower left corner with a centred pivot, the frame can take
        // canvas coordinates directly as its position.
        m->anchorMin = m->anchorMax = {0, 0};
        m->pivot = {0.5f, 0.5f};
        m->sizeDelta = hi - lo;
        m->anchoredPosition = (lo + hi) * 0.5f;
    }
    marker->transform().SetAsLastSibling();
}

void PrepareCarry::PutDown() {
    UiDraggable* item = _item.Get();
    if (_kind == Kind::None || !item) {
        Cancel();
        return;
    }
    // Copied by value, because Clear empties _places and resets _kind and _from, which are still
    // needed after the drop.
    const Place chosen = _at < _places.size() ? _places[_at] : Place{};
    const Kind kind = _kind;
    const std::weak_ptr<CharacterWeaponSlot> from = _from;
    Clear();  // the drop redraws the area
    item->PutDown(chosen.target.Get());
    PlayDecide();
    // The focus goes to where the item landed.
    if (kind == Kind::Row)
        FocusAfter(from, false);
    else if (!chosen.target)
        FocusAfter({}, true);
    else
        FocusAfter(chosen.slot, false);
}

// Finds the row by its slot data rather than its position, so it is right even after rows were
// exchanged. If no button is found, the focus stays as it is.
void PrepareCarry::FocusAfter(const std::weak_ptr<CharacterWeaponSlot>& slot, bool bag) {
    FocusNavigator* focus = Focus();
    if (!focus) return;
    // The drop may have redrawn the lists, so they are laid out before one of their buttons gets
    // the focus.
    if (UiSystem* ui = UiSystem::Current()) ui->Layout();
    Button* b = nullptr;
    if (bag) {
        GameObject* list = Below(_area.root.Get(), PrepareArea::kBag);
        if (list)
            for (Transform* c : list->transform().children())
                if (Button* use = ButtonAt(&c->gameObject(), "Btn_Use")) b = use;  // the last one
    } else if (auto s = slot.lock()) {
        for (const auto& row : _area.slotList)
            if (row->_slotData == s) {
                GameObject* r = row->slot.Get();
                b = ButtonAt(r, kSlotWeaponButton);
                // An emptied slot shows no weapon button, so the grip of its row takes the focus.
                if (!b) b = ButtonAt(r, kRowGrip);
            }
    }
    if (b) focus->SetFocus(b);
}

void PrepareCarry::Cancel() {
    if (_kind == Kind::None) return;
    UiDraggable* item = _item.Get();
    const std::weak_ptr<CharacterWeaponSlot> from = _from;
    const Kind kind = _kind;
    // With _kind already None, a Cancel that comes back in while CancelCarry runs returns at once.
    Clear();
    if (item) item->CancelCarry();
    if (kind != Kind::BagWeapon) FocusAfter(from, false);
}

void PrepareCarry::Clear() {
    _kind = Kind::None;
    _item = {};
    _from.reset();
    _places.clear();
    _at = 0;
    _stickDir = {};
    if (GameObject* m = _marker.Get()) m->SetActive(false);
}

void PrepareCarry::ShowHint(int32_t text) {
    GameObject* hint = Below(_area.root.Get(), kHint);
    if (!hint) return;
    // The node's own state is compared too, since a redraw may have switched it without _hintShown
    // knowing.
    if (text == _hintShown && hint->activeSelf() == (text != 0)) return;
    _hintShown = text;
    SetShown(hint, text != 0);
    if (text) SetTextId(Below(_area.root.Get(), kHintText), text);
}

void PrepareCarry::Update() {
    GameObject* root = _area.root.Get();
    if (root && root->activeInHierarchy()) TakeKeys();  // the area on show hears the keys
    if (_kind != Kind::None) {
        UiSystem* ui = UiSystem::Current();
        UiDraggable* item = _item.Get();
        // A finger or the mouse takes over, or the item or its place went away.
        if (!root || !root->activeInHierarchy() || !item || !item->carried() || !place() ||
            (ui && ui->router().heldPointers() > 0)) {
            Cancel();
        } else {
            ShowPlace();  // the place may glide or scroll
        }
    }
    // Comes last so that a carry cancelled above loses its hint in the same frame.
    ShowHint(_kind != Kind::None ? kCarryHintText : PickableFocused() ? kPickUpHintText : 0);
}

}  // namespace cb
