/*
 * Moves a node to its canvas while it is held, tracks which enabled drop targets its bounds
 * overlap, and tells both sides about it. Pointer drags and carries share one path: Lift saves the
 * home place, SetContacts sends the enter and exit notices, and Finish or Cancel puts the node
 * back before any listener hears of the ending. Targets come from one process-wide list that they
 * join when enabled and leave when disabled or destroyed. Listeners may destroy the node in the
 * middle of a notice, so the notifying loops hold a Ref to it and stop once that goes empty.
 */
#include "platform/ui/UiDragDrop.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Canvas.h"

namespace cb {

namespace {

// Holds raw pointers, so a target must be erased before its memory goes; both OnDisable and the
// destructor see to that.
std::vector<UiDropTarget*>& Targets() {
    static std::vector<UiDropTarget*> live;
    return live;
}

}  // namespace

void UiDraggable::Register() {
    ComponentRegistry::Instance()
        .Register<UiDraggable>("UiDraggable")
        .Field("draggable", &UiDraggable::draggable);
}

void UiDropTarget::Register() {
    ComponentRegistry::Instance().Register<UiDropTarget>("UiDropTarget");
}

// Targets destroyed since the last update resolve to null and are left out.
std::vector<UiDropTarget*> UiDraggable::contacts() const {
    std::vector<UiDropTarget*> out;
    for (const auto& r : _contacts)
        if (UiDropTarget* t = r.Get()) out.push_back(t);
    return out;
}

// Checks everything before changing anything, so a refused lift leaves the node as it was. The
// home fields have to be saved before SetParent and the new anchors overwrite them.
bool UiDraggable::Lift() {
    RectTransform* rt = rectTransform();
    Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!draggable || !canvas || _dragging) return false;
    Transform* parent = transform().parent();
    _home.parent = parent ? &parent->gameObject() : nullptr;
    _home.sibling = transform().GetSiblingIndex();
    _home.anchorMin = rt->anchorMin;
    _home.anchorMax = rt->anchorMax;
    _home.anchoredPosition = rt->anchoredPosition;
    _home.sizeDelta = rt->sizeDelta;

    // Over everything else on the canvas, at the same place and size, placed from its corner.
    const Vec2 pivot = rt->LocalToCanvas({0, 0});
    // Read while the old parent and anchors still apply; once both anchors sit in one corner,
    // sizeDelta alone has to carry the full size.
    const Vec2 size = rt->size();
    transform().SetParent(&canvas->transform(), false);
    transform().SetAsLastSibling();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->sizeDelta = size;
    rt->anchoredPosition = pivot;
    _dragging = true;
    return true;
}

void UiDraggable::OnBeginDrag(const PointerEventData& data) {
    RectTransform* rt = rectTransform();
    if (!rt || !Lift()) return;
    _carried = false;
    // Keeps the node at the same offset from the finger: pressed at (110, 60) with the node at
    // (100, 50), the grab is (10, 10), and a pointer at (130, 65) puts the node at (120, 55).
    _grab = data.pressPosition - rt->anchoredPosition;
    rt->anchoredPosition = data.position - _grab;
    onBeginDrag.Invoke();
    UpdateContacts();
}

void UiDraggable::OnDrag(const PointerEventData& data) {
    if (!_dragging || _carried) return;
    rectTransform()->anchoredPosition = data.position - _grab;
    UpdateContacts();
}

void UiDraggable::OnEndDrag(const PointerEventData& data) {
    if (!_dragging || _carried) return;
    rectTransform()->anchoredPosition = data.position - _grab;
    // Contacts are refreshed at the release point first, because Finish drops on whatever they
    // hold.
    UpdateContacts();
    Finish();
}

bool UiDraggable::BeginCarry() {
    if (!Lift()) return false;
    _carried = true;
    onBeginDrag.Invoke();
    // A listener of onBeginDrag may already have cancelled the carry; the result is still true
    // because the lift did happen.
    if (_dragging) UpdateContacts();
    return true;
}

void UiDraggable::CarryTo(Vec2 centre) {
    if (!carried()) return;
    RectTransform* rt = rectTransform();
    const Vec2 size = rt->size();
    // Converts a centre into a pivot position: for a 100 × 40 node with pivot (0, 0), centre (200,
    // 100) gives (150, 80).
    rt->anchoredPosition = {centre.x - (0.5f - rt->pivot.x) * size.x,
                            centre.y - (0.5f - rt->pivot.y) * size.y};
    SetContacts({});
}

void UiDraggable::PutDown(UiDropTarget* onto) {
    if (!carried()) return;
    Ref<UiDraggable> self(this);
    std::vector<Ref<UiDropTarget>> now;
    // A null or disabled target leaves the list empty, so the carry ends without a drop. A target
    // already touched since BeginCarry is not entered a second time.
    if (onto && onto->isActiveAndEnabled()) now.emplace_back(onto);
    SetContacts(std::move(now));
    if (!self || !_dragging) return;
    _carried = false;
    Finish();
}

// Callers pass a list they have moved out of _contacts, so a listener that starts a new lift
// cannot change it during the loop.
bool UiDraggable::LeaveAll(const std::vector<Ref<UiDropTarget>>& touching, const Ref<UiDraggable>& self) {
    for (const auto& r : touching) {
        if (UiDropTarget* t = r.Get()) {
            t->onExit.Invoke(*this);
            if (!self) return false;
            onExit.Invoke(*t);
            if (!self) return false;
        }
    }
    return true;
}

void UiDraggable::CancelCarry() {
    if (carried()) Cancel();
}

void UiDraggable::Cancel() {
    if (!_dragging) return;
    Ref<UiDraggable> self(this);
    // Cleared before anything else runs, so a Cancel reached again from PutBack or a listener
    // returns at once.
    _dragging = _carried = false;
    PutBack();
    const std::vector<Ref<UiDropTarget>> touching = std::move(_contacts);
    _contacts.clear();
    onCancelDrag.Invoke();
    if (!self) return;
    LeaveAll(touching, self);
}

void UiDraggable::OnDisable() {
    Cancel();
}

void UiDraggable::LateUpdate() {
    if (!_dragging) return;
    GameObject* home = _home.parent.Get();
    bool homeGoing = !home;
    // Looks through all ancestors, since a destroy request on any of them takes the home place
    // along.
    for (Transform* t = home ? &home->transform() : nullptr; t && !homeGoing; t = t->parent())
        homeGoing = t->gameObject().destroyRequested();
    if (!homeGoing && home->activeInHierarchy()) return;
    // Cancel runs listeners that may destroy this node, so it is reached through a Ref afterwards.
    Ref<GameObject> node(&gameObject());
    Cancel();
    // A place that is being destroyed takes the node with it; one already gone left it on the canvas.
    if (!home && node) node->world().Destroy(node.Get());
}

// Runs all drops before the first exit: touching A and B gives drop A, drop B, exit A, exit B,
// then onEndDrag. A target destroyed by an earlier listener is skipped.
void UiDraggable::Finish() {
    Ref<UiDraggable> self(this);
    _dragging = _carried = false;
    PutBack();
    const std::vector<Ref<UiDropTarget>> touching = std::move(_contacts);
    _contacts.clear();
    for (const auto& r : touching) {
        if (UiDropTarget* t = r.Get()) {
            t->onDrop.Invoke(*this);
            if (!self) return;
            onDrop.Invoke(*t);
            if (!self) return;
        }
    }
    if (!LeaveAll(touching, self)) return;
    onEndDrag.Invoke();
}

void UiDraggable::PutBack() {
    GameObject* parent = _home.parent.Get();
    if (!parent) return;  // its old place is gone: it stays on the canvas
    transform().SetParent(&parent->transform(), false);
    // The saved index counts among the old parent's children, so it can only be applied after
    // SetParent.
    transform().SetSiblingIndex(_home.sibling);
    RectTransform* rt = rectTransform();
    if (!rt) return;  // the node is being taken apart (its world destroyed mid-drag)
    rt->anchorMin = _home.anchorMin;
    rt->anchorMax = _home.anchorMax;
    rt->anchoredPosition = _home.anchoredPosition;
    rt->sizeDelta = _home.sizeDelta;
}

// Collects first and notifies after the loop, because a listener that enables or disables a target
// changes the very list being walked.
void UiDraggable::UpdateContacts() {
    const UiRect me = rectTransform()->CanvasBounds();
    std::vector<Ref<UiDropTarget>> now;
    for (UiDropTarget* t : UiDropTarget::Live()) {
        if (!t->isActiveAndEnabled() || t->transform().IsChildOf(&transform())) continue;
        if (t->rectTransform()->CanvasBounds().Overlaps(me)) now.emplace_back(t);
    }
    SetContacts(std::move(now));
}

// Notifies only about differences: going from {A, B} to {B, C} exits A, enters C and says nothing
// to B. _contacts is replaced first, so listeners calling contacts() see the new state, and the
// loops use local copies that a nested call cannot alter.
void UiDraggable::SetContacts(std::vector<Ref<UiDropTarget>> now) {
    Ref<UiDraggable> self(this);
    const std::vector<Ref<UiDropTarget>> before = _contacts;
    _contacts = now;
    auto has = [](const std::vector<Ref<UiDropTarget>>& list, const Ref<UiDropTarget>& r) {
        return std::find(list.begin(), list.end(), r) != list.end();
    };
    for (const auto& r : before) {
        if (has(now, r)) continue;
        if (UiDropTarget* t = r.Get()) {
            t->onExit.Invoke(*this);
            if (!self) return;
            onExit.Invoke(*t);
            if (!self) return;
        }
    }
    for (const auto& r : now) {
        if (has(before, r)) continue;
        if (UiDropTarget* t = r.Get()) {
            t->onEnter.Invoke(*this);
            if (!self) return;
            onEnter.Invoke(*t);
            if (!self) return;
        }
    }
}

// Appending keeps the enable order; a target disabled and enabled again moves to the end.
void UiDropTarget::OnEnable() {
    Targets().push_back(this);
}

void UiDropTarget::OnDisable() {
    auto& live = Targets();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

UiDropTarget::~UiDropTarget() {
    auto& live = Targets();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Returns the list itself, not a copy, so it changes as targets are enabled and disabled.
const std::vector<UiDropTarget*>& UiDropTarget::Live() {
    return Targets();
}

}  // namespace cb
