// Presses the UI the way a person does, for tests, the autoplay player and tools: "tap node P",
// "drag node P onto node Q" become pointer events at the nodes' on-screen rectangles (their
// centres), pushed into the input system's queue like the window's own events. A gesture is played
// over frames — one step per frame in the engine's input stage, after the events queued before it —
// so buttons see their press and release in different frames and a drag moves through several
// frames. Gestures asked for while one plays wait their turn.
//
//   UiDriver driver(engine, input);
//   driver.Tap("Main Camera/Canvas/Shop/Buy");
//   while (driver.busy()) engine.Frame(1.0 / 60);
#pragma once

#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/InputEvents.h"

namespace cb {

class Engine;
class InputSystem;
class GameObject;

class UiDriver {
public:
    UiDriver(Engine& engine, InputSystem& input);
    ~UiDriver();
    UiDriver(const UiDriver&) = delete;
    UiDriver& operator=(const UiDriver&) = delete;

    // Pointer id and kind of the driver's finger (apart from the mouse and real fingers).
    int64_t pointerId = 1000;
    PointerKind pointerKind = PointerKind::Touch;
    // Moves a drag takes between down and up.
    int dragMoves = 6;

    // False (and logged) when the node is not shown on a canvas: inactive, no rectangle.
    bool Tap(const GameObject& node);
    bool Tap(std::string_view path);
    // From the centre of `node` to the centre of `onto`.
    bool Drag(const GameObject& node, const GameObject& onto);
    // From the centre of `node` by `canvasDelta` canvas units.
    bool DragBy(const GameObject& node, Vec2 canvasDelta);

    bool busy() const { return !_frames.empty(); }
    // Pushes the events of the next frame of the gesture (the engine calls it once per frame).
    void Step();

    // The centre of the node's on-screen rectangle in screen pixels; empty when it is not shown.
    static std::optional<Vec2> ScreenCentre(const GameObject& node);
    // The number of screen pixels per canvas unit of the node's canvas; empty when not shown.
    static std::optional<float> ScaleOf(const GameObject& node);
    // A screen point where a finger would reach the node now: on the screen, with the node or one
    // of its children the top-most raycast target there (nothing covers it, no mask cuts it off).
    // The centre when it will do, else the first of an 11 × 11 grid over the node's rectangle. Empty
    // when the node is not shown, no point reaches it, or a button on it is not interactable.
    // With `awayFrom`, only points outside that node's on-screen rectangle count (a backdrop is
    // tapped beside the window over it, not where the window may yet grow).
    static std::optional<Vec2> ReachPoint(const GameObject& node, const GameObject* awayFrom = nullptr);
    static bool CanReach(const GameObject& node) { return ReachPoint(node).has_value(); }
    // A tap at the node's reach point; false (logged) when there is none.
    bool TapWhereReachable(const GameObject& node, const GameObject* awayFrom = nullptr);
    // From the node's reach point to the centre of `onto`; false (logged) when either is missing.
    bool DragWhereReachable(const GameObject& node, const GameObject& onto);
    // From the node's reach point to where the node's centre comes to lie over the centre of
    // `onto`: a dragged node keeps its offset to the finger, so held off its centre (its centre
    // covered) it would otherwise be let go off the target, over whatever lies beside it.
    bool DragCentreOnto(const GameObject& node, const GameObject& onto);

private:
    InputEvent At(InputEventType type, Vec2 screen) const;
    void QueueDrag(Vec2 from, Vec2 to);

    Engine& _engine;
    InputSystem& _input;
    std::deque<std::vector<InputEvent>> _frames;
    int _hook = 0;
};

}  // namespace cb
