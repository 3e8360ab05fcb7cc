/*
 * Turns requests such as a tap or a drag between nodes into pointer events and feeds them to the
 * input queue one step per frame. Each request works out its screen points at once and appends its
 * steps to _frames; Step, hooked into the engine's input stage, sends the front entry. Points are
 * therefore fixed when the gesture is asked for, and a node that moves before its turn is not
 * followed. The plain calls aim at a node's centre whether or not it is covered, while the
 * reachable variants first ask the event router what a press would hit.
 */
#include "platform/ui/UiDriver.h"

#include <algorithm>
#include <utility>

#include "platform/app/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventRouter.h"

namespace cb {

UiDriver::UiDriver(Engine& engine, InputSystem& input) : _engine(engine), _input(input) {
    // The hook captures this, so the destructor has to remove it, and the engine must outlive the
    // driver.
    _hook = _engine.AddStageHook(FrameStage::Input, [this] { Step(); });
}

UiDriver::~UiDriver() {
    _engine.RemoveStageHook(_hook);
}

// Uses the middle of the rectangle, not the pivot. The point may lie off the screen or under
// another node; ReachPoint checks for that.
std::optional<Vec2> UiDriver::ScreenCentre(const GameObject& node) {
    if (!node.activeInHierarchy()) return std::nullopt;
    const RectTransform* rt = RectTransform::Of(node);
    const Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!canvas) return std::nullopt;
    return canvas->CanvasToScreen(rt->LocalToCanvas(rt->rect().center()));
}

// Unlike ScreenCentre this does not look at whether the node is active.
std::optional<float> UiDriver::ScaleOf(const GameObject& node) {
    const RectTransform* rt = RectTransform::Of(node);
    const Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!canvas) return std::nullopt;
    return canvas->scaleFactor();
}

std::optional<Vec2> UiDriver::ReachPoint(const GameObject& node, const GameObject* awayFrom) {
    if (!node.activeInHierarchy()) return std::nullopt;
    const RectTransform* rt = RectTransform::Of(node);
    const Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!canvas) return std::nullopt;
    // Only a button on the node itself counts; one on a parent or child is not looked at.
    if (const Button* button = node.GetComponent<Button>(); button && !button->interactable)
        return std::nullopt;
    const Vec2 screen = canvas->screenSize();
    // The rectangle to keep away from, in screen pixels (min and max corners).
    std::optional<std::pair<Vec2, Vec2>> away;
    if (const RectTransform* other = awayFrom ? RectTransform::Of(*awayFrom) : nullptr;
        other && other->canvas() && awayFrom->activeInHierarchy()) {
        const UiRect r = other->rect();
        const Vec2 a = other->canvas()->CanvasToScreen(other->LocalToCanvas(r.min()));
        const Vec2 b = other->canvas()->CanvasToScreen(other->LocalToCanvas(r.max()));
        // Sorted per axis because the vertical flip turns the lower canvas corner into the larger
        // screen y.
        away = std::pair{Vec2{std::min(a.x, b.x), std::min(a.y, b.y)},
                         Vec2{std::max(a.x, b.x), std::max(a.y, b.y)}};
    }
    // Gives the screen point for a local point if it passes every test. The screen's far edges are
    // excluded, so x = 1920 fails on a 1920-wide screen, while the edges of the rectangle to avoid
    // still count as inside it.
    auto reaches = [&](Vec2 local) -> std::optional<Vec2> {
        const Vec2 at = canvas->CanvasToScreen(rt->LocalToCanvas(local));
        if (at.x < 0 || at.y < 0 || at.x >= screen.x || at.y >= screen.y) return std::nullopt;
        if (away && at.x >= away->first.x && at.x <= away->second.x && at.y >= away->first.y &&
            at.y <= away->second.y)
            return std::nullopt;
        const UiRaycastHit hit = UiEventRouter::Raycast(at);
        // A hit on a descendant is as good as one on the node, such as a label lying over its
        // button.
        if (hit && (hit.node == &node || hit.node->transform().IsChildOf(&node.transform()))) return at;
        return std::nullopt;
    };
    const UiRect r = rt->rect();
    if (auto at = reaches(r.center())) return at;
    constexpr int kGrid = 11;
    for (int row = 0; row < kGrid; ++row)
        for (int col = 0; col < kGrid; ++col) {
            // Samples the middle of each cell, so points stay off the node's edges: a width of 110
            // is tried at offsets 5, 15 and so on up to 105. Rows start at the rectangle's lowest
            // y in local space.
            const Vec2 local{r.x + r.width * (static_cast<float>(col) + 0.5f) / kGrid,
                             r.y + r.height * (static_cast<float>(row) + 0.5f) / kGrid};
            if (auto at = reaches(local)) return at;
        }
    return std::nullopt;
}

// Press and release are separate entries, so Step sends them in different frames.
bool UiDriver::TapWhereReachable(const GameObject& node, const GameObject* awayFrom) {
    const auto at = ReachPoint(node, awayFrom);
    if (!at) {
        Log::Errorf("UI driver: node '{}' cannot be reached on screen, nothing tapped",
                    node.transform().Path());
        return false;
    }
    _frames.push_back({At(InputEventType::PointerDown, *at)});
    _frames.push_back({At(InputEventType::PointerUp, *at)});
    return true;
}

bool UiDriver::DragWhereReachable(const GameObject& node, const GameObject& onto) {
    const auto from = ReachPoint(node);
    // Only the start has to be reachable; the target's centre may be covered, for instance by
    // another node.
    const auto to = ScreenCentre(onto);
    if (!from || !to) {
        Log::Errorf("UI driver: cannot drag '{}' onto '{}': not both on screen", node.transform().Path(),
                    onto.transform().Path());
        return false;
    }
    QueueDrag(*from, *to);
    return true;
}

bool UiDriver::DragCentreOnto(const GameObject& node, const GameObject& onto) {
    const auto from = ReachPoint(node);
    const auto centre = ScreenCentre(node);
    const auto to = ScreenCentre(onto);
    if (!from || !centre || !to) {
        Log::Errorf("UI driver: cannot drag '{}' onto '{}': not both on screen", node.transform().Path(),
                    onto.transform().Path());
        return false;
    }
    // Shifts the release by the grip's offset: with the centre at (100, 100), the grip at (110,
    // 95) and the target at (300, 200), the finger lets go at (310, 195) and the node's centre
    // lands on (300, 200).
    QueueDrag(*from, *to + (*from - *centre));
    return true;
}

InputEvent UiDriver::At(InputEventType type, Vec2 screen) const {
    return InputEvent::Pointer(type, pointerId, screen.x, screen.y, pointerKind, 1);
}

bool UiDriver::Tap(const GameObject& node) {
    const auto at = ScreenCentre(node);
    if (!at) {
        Log::Errorf("UI driver: node '{}' is not shown on a canvas, nothing tapped", node.transform().Path());
        return false;
    }
    _frames.push_back({At(InputEventType::PointerDown, *at)});
    _frames.push_back({At(InputEventType::PointerUp, *at)});
    return true;
}

// The path is looked up now, not when the tap is played, so the node must already exist.
bool UiDriver::Tap(std::string_view path) {
    GameObject* node = _engine.world.Find(path);
    if (!node) {
        Log::Errorf("UI driver: no node at '{}', nothing tapped", path);
        return false;
    }
    return Tap(*node);
}

// Queues a press, the moves and a release, one frame each: 6 moves take 8 frames. Counting from 1
// makes the last move land exactly on the end point, so the release happens where the pointer
// already is. From x 0 to 60 the moves go to 10, 20 and on to 60.
void UiDriver::QueueDrag(Vec2 from, Vec2 to) {
    // At least one move is made, which also keeps the division below from dividing by zero.
    const int moves = dragMoves < 1 ? 1 : dragMoves;
    _frames.push_back({At(InputEventType::PointerDown, from)});
    for (int i = 1; i <= moves; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(moves);
        _frames.push_back({At(InputEventType::PointerMove, from + (to - from) * t)});
    }
    _frames.push_back({At(InputEventType::PointerUp, to)});
}

bool UiDriver::Drag(const GameObject& node, const GameObject& onto) {
    const auto from = ScreenCentre(node);
    const auto to = ScreenCentre(onto);
    if (!from || !to) {
        Log::Errorf("UI driver: cannot drag '{}' onto '{}': not both shown on a canvas",
                    node.transform().Path(), onto.transform().Path());
        return false;
    }
    QueueDrag(*from, *to);
    return true;
}

// The delta is scaled to pixels and its y negated: at scale 2, (10, 5) moves the finger 20 right
// and 10 up the screen. The end point is not checked against the screen's edges.
bool UiDriver::DragBy(const GameObject& node, Vec2 canvasDelta) {
    const auto from = ScreenCentre(node);
    const auto scale = ScaleOf(node);
    if (!from || !scale) {
        Log::Errorf("UI driver: node '{}' is not shown on a canvas, nothing dragged",
                    node.transform().Path());
        return false;
    }
    // Canvas y runs up, screen y down.
    QueueDrag(*from, *from + Vec2{canvasDelta.x * *scale, -canvasDelta.y * *scale});
    return true;
}

// Takes one entry per call, so gestures queued together play one after another. busy() turns false
// as soon as the last entry is taken, in the same call that pushes its events.
void UiDriver::Step() {
    if (_frames.empty()) return;
    std::vector<InputEvent> events = std::move(_frames.front());
    _frames.pop_front();
    for (InputEvent& e : events) _input.queue().Push(std::move(e));
}

}  // namespace cb
