// Dragging UI nodes onto other UI nodes.
//
// A UiDraggable node follows the pointer while it is dragged: at the drag's begin it moves to the
// top of its canvas (drawn over everything else there), and at the release it goes back to where
// it was (same parent, same place among its siblings, same layout fields) before anyone hears the
// drop, so a drop handler can then move it somewhere else.
//
// Contacts are kept between the dragged node's rectangle and the rectangle of every active
// UiDropTarget (canvas units; a target on the dragged node or inside it does not count):
//   enter   when they start to overlap (at the drag's begin too, e.g. over the slot it came from),
//   exit    when they stop overlapping, and at the release after the drop,
//   drop    at the release, for every target it overlaps then.
// Both sides hear every notification: the draggable with the target, the target with the draggable.
// Notification order: exits before enters; targets in the order they were enabled.
//
// Without a pointer (keyboard, gamepad) a node is carried instead: BeginCarry lifts it as a drag's
// begin does (the contacts of where it lies are entered), CarryTo moves its centre to a canvas point
// touching nothing on the way (the contacts are exited), PutDown lets it go over one target (or none)
// — it enters exactly that target, is dropped on it and ends like a pointer drag — and CancelCarry
// puts it back with no drop and no end: onCancelDrag, then the exits. A carried node ignores pointer
// drags.
//
// A drag or carry is called off the same way (onCancelDrag, then the exits; no drop, no end) when
// the node is disabled, or when the place it was lifted from goes out of sight or away while it is
// held (a screen redrawn under the finger): the node goes back to that place, or, when the place is
// being destroyed, is destroyed with it.
#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiEvent.h"

namespace cb {

class UiDropTarget;

class UiDraggable : public UiElement, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    static void Register();

    bool draggable = true;

    UiEvent<> onBeginDrag;
    UiEvent<> onEndDrag;
    UiEvent<UiDropTarget&> onEnter;
    UiEvent<UiDropTarget&> onExit;
    UiEvent<UiDropTarget&> onDrop;
    UiEvent<> onCancelDrag;

    bool dragging() const { return _dragging; }
    bool carried() const { return _dragging && _carried; }
    // The targets it overlaps now (while dragged).
    std::vector<UiDropTarget*> contacts() const;

    void OnBeginDrag(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;
    void OnDisable() override;
    void LateUpdate() override;

    // False when it cannot be lifted (not draggable, not on a canvas, already moving).
    bool BeginCarry();
    void CarryTo(Vec2 canvasCentre);
    void PutDown(UiDropTarget* onto);
    void CancelCarry();

private:
    bool Lift();
    void UpdateContacts();
    void SetContacts(std::vector<Ref<UiDropTarget>> now);
    void PutBack();
    // Puts a held node back with no drop and no end: onCancelDrag, then the exits.
    void Cancel();
    // Tells each target still touched, and this node, that they parted; false once a listener
    // destroyed this node (nothing more may be said then).
    bool LeaveAll(const std::vector<Ref<UiDropTarget>>& touching, const Ref<UiDraggable>& self);
    void Finish();  // the release: drops, exits, end

    bool _dragging = false;
    bool _carried = false;
    Vec2 _grab;  // pointer minus the node's pivot, canvas units
    struct Home {
        Ref<GameObject> parent;
        size_t sibling = 0;
        Vec2 anchorMin, anchorMax, anchoredPosition, sizeDelta;
    } _home;
    std::vector<Ref<UiDropTarget>> _contacts;
};

class UiDropTarget : public UiElement {
public:
    static void Register();

    UiEvent<UiDraggable&> onEnter;
    UiEvent<UiDraggable&> onExit;
    UiEvent<UiDraggable&> onDrop;

    void OnEnable() override;
    void OnDisable() override;
    ~UiDropTarget() override;

    // Every enabled drop target, in the order they were enabled.
    static const std::vector<UiDropTarget*>& Live();
};

}  // namespace cb
