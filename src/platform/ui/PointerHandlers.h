// What the UI's event router tells the components of the node under a pointer. A component takes
// a kind of pointer event by deriving from its handler interface. The router looks for a handler on
// the node hit and then up its parents; the first node that has one gets the event, and every
// enabled handler component on that node hears it (so a component next to a scroll view hears its
// drag begin and end too).
//
//   down ── (moves) ── up            a click when the pointer comes up over the node that took the
//                                    press's click and no drag began;
//   down ── moves beyond the drag threshold ── begin drag, drag …, end drag at up.
#pragma once

#include <cstdint>

#include "platform/core/Math.h"
#include "platform/input/InputEvents.h"

namespace cb {

class Canvas;
class GameObject;

struct PointerEventData {
    int64_t pointerId = 0;
    PointerKind kind = PointerKind::Mouse;
    Vec2 screenPosition;  // pixels, origin top-left, y down
    Vec2 position;        // canvas units of the canvas the press hit
    Vec2 pressPosition;   // canvas units, where the pointer went down
    Vec2 delta;           // canvas units moved since the previous event of this pointer
    Canvas* canvas = nullptr;
    GameObject* hit = nullptr;        // the raycast target hit by the press
    GameObject* pressNode = nullptr;  // the node that took the press (down handler), if any
    bool dragging = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& data) = 0;
};

// Told at the press, on the node that would take a drag (a scroll view stops gliding here).
class IInitializeDragHandler {
public:
    virtual ~IInitializeDragHandler() = default;
    virtual void OnInitializeDrag(const PointerEventData& data) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& data) = 0;
};

// The node that takes drags is the nearest one with a drag handler; begin / end handlers on the
// same node hear them too.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& data) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& data) = 0;
};

}  // namespace cb
