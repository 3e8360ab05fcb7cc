// Routes input events to the UI before the world sees them.
//
// Pointers (mouse, fingers, pens — a pen arrives as a mouse or a finger): a press goes to the
// top-most active raycast target under it — canvases in their sort order, the last on top; inside a
// canvas later siblings above earlier ones and children above their parent. Inactive nodes,
// disabled elements, elements that are no raycast target, subtrees of a CanvasGroup that does not
// block raycasts and points outside an ancestor's RectMask are passed over. A raycast target with no
// handler (a tap mask over the screen) still takes the press, so nothing beneath it sees it. A press
// that hits no UI node is not taken: it goes on to the world (the floating joystick). Every later
// move and the release of a pointer the UI took stay with the UI.
//
// Keys and gamepad buttons go to the focus (see FocusNavigator).
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/input/InputEvents.h"
#include "platform/ui/PointerHandlers.h"

namespace cb {

class UiSystem;
class Canvas;
class GameObject;
class FocusNavigator;

struct UiRaycastHit {
    GameObject* node = nullptr;  // the raycast target's node; null for a miss
    Canvas* canvas = nullptr;
    Vec2 canvasPoint;  // the pointer in that canvas's units
    explicit operator bool() const { return node != nullptr; }
};

class UiEventRouter {
public:
    explicit UiEventRouter(UiSystem& ui);
    ~UiEventRouter();
    UiEventRouter(const UiEventRouter&) = delete;
    UiEventRouter& operator=(const UiEventRouter&) = delete;

    // True when the UI took the event (the world then does not see it).
    bool Handle(const InputEvent& event);

    // The top-most raycast target at a screen pixel (after layout), or a miss.
    static UiRaycastHit Raycast(Vec2 screenPixel);

    // How far a pointer must move (canvas units) from where it went down before a drag begins.
    float dragThreshold = 10;

    // Pointers the UI holds now.
    size_t heldPointers() const { return _pointers.size(); }
    // Lets go of every held pointer: press handlers hear the release, drags end, no clicks.
    void ReleaseAll();

    FocusNavigator& focus() { return *_focus; }

private:
    struct Pointer {
        int64_t id = 0;
        PointerKind kind = PointerKind::Mouse;
        Ref<Canvas> canvas;
        Ref<GameObject> hit, press, click, drag;
        Vec2 pressPosition, lastPosition;
        Vec2 screen;
        bool dragging = false;
    };
    bool Down(const InputEvent& e);
    bool Move(const InputEvent& e);
    bool Up(const InputEvent& e);
    void Release(Pointer& p, bool allowClick, const UiRaycastHit* upHit);
    Pointer* Find(int64_t id);
    PointerEventData DataOf(const Pointer& p) const;

    UiSystem& _ui;
    std::vector<Pointer> _pointers;
    std::unique_ptr<FocusNavigator> _focus;
    int _hook = 0;
};

}  // namespace cb
