/*
 * Turns key, gamepad and stick events into focus moves and button presses. Handle() offers the
 * event to the capture hook, then sends directions through Direction() to Move(), and submit and
 * back to a press. The stick is reduced to one held direction, which OnStick() applies once and
 * Tick() repeats. The stored focus is only a candidate: focused() tests it again at each use, with
 * the same raycast rule that decides which buttons can be reached.
 */
#include "platform/ui/FocusNavigator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventRouter.h"

namespace cb {

namespace {

bool IsSubmitKey(const std::string& key) {
    return key == "Return" || key == "Space" || key == "Keypad Enter";
}
bool IsBackKey(const std::string& key) {
    return key == "Escape" || key == "AC Back";
}

// Drawing order of two nodes: canvas sort order, then pre-order in the tree.
std::vector<size_t> OrderKey(const GameObject& node) {
    // Collected from the node upwards and then reversed, so that comparing two keys starts at the
    // canvas. Child 2 of panel 0, on a canvas that is second in sort order and has sibling index
    // 3, gets {1, 3, 0, 2}. A parent's key is a prefix of its child's and therefore sorts first,
    // as it is drawn.
    std::vector<size_t> key;
    for (const Transform* t = &node.transform(); t; t = t->parent()) {
        key.push_back(t->GetSiblingIndex());
        if (t->gameObject().GetComponent<Canvas>()) {
            const std::vector<Canvas*> sorted = Canvas::Sorted();
            const Canvas* own = t->gameObject().GetComponent<Canvas>();
            key.push_back(std::find(sorted.begin(), sorted.end(), own) - sorted.begin());
            break;
        }
    }
    std::reverse(key.begin(), key.end());
    return key;
}

}  // namespace

std::optional<Vec2> FocusNavigator::KeyDirection(const std::string& key) {
    if (key == "Up") return Vec2{0, 1};
    if (key == "Down") return Vec2{0, -1};
    if (key == "Left") return Vec2{-1, 0};
    if (key == "Right") return Vec2{1, 0};
    return std::nullopt;
}

std::optional<Vec2> FocusNavigator::PadDirection(const std::string& button) {
    if (button == "dpup") return Vec2{0, 1};
    if (button == "dpdown") return Vec2{0, -1};
    if (button == "dpleft") return Vec2{-1, 0};
    if (button == "dpright") return Vec2{1, 0};
    return std::nullopt;
}

std::optional<size_t> FocusNavigator::Nearest(Vec2 from, Vec2 dir, const std::vector<Vec2>& points) {
    std::optional<size_t> best;
    float bestCost = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < points.size(); ++i) {
        // Going right from the origin, (100, 40) costs 100 + 2 × 40 = 180 and (150, 0) costs 150,
        // so the farther but straighter point wins. On equal costs the earlier index stays.
        const Vec2 d = points[i] - from;
        const float along = Vec2::Dot(d, dir);
        const float side = std::fabs(d.x * dir.y - d.y * dir.x);
        if (along <= 0 || side >= along) continue;  // outside the 45° cone
        const float cost = along + 2 * side;
        if (cost < bestCost) {
            bestCost = cost;
            best = i;
        }
    }
    return best;
}

Vec2 FocusNavigator::CentreOf(const Button& b) {
    const RectTransform* rt = b.rectTransform();
    return rt ? rt->LocalToCanvas(rt->rect().center()) : Vec2{};
}

bool FocusNavigator::Reachable(const Button& b) {
    if (!b.IsInteractable()) return false;
    const RectTransform* rt = b.rectTransform();
    Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!canvas || !canvas->isActiveAndEnabled()) return false;
    // Uses the pointer's own raycast, so the focus cannot reach a button whose centre a tap would
    // miss.
    const UiRaycastHit hit = UiEventRouter::Raycast(canvas->CanvasToScreen(CentreOf(b)));
    if (!hit) return false;
    // The hit must lead to this button: the button's node or something inside it without a
    // button of its own.
    for (const Transform* t = &hit.node->transform(); t; t = t->parent())
        if (Button* owner = t->gameObject().GetComponent<Button>(); owner && owner->isActiveAndEnabled())
            return owner == &b;
    // No active button at or above the hit node: something else covers the centre.
    return false;
}

std::vector<Button*> FocusNavigator::Focusable() {
    std::vector<std::pair<std::vector<size_t>, Button*>> found;
    for (Button* b : Button::Live())
        if (b->navigable && Reachable(*b)) found.emplace_back(OrderKey(b->gameObject()), b);
    // Compares the keys alone, so buttons are not ordered by their addresses.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Button*> out;
    for (auto& [key, b] : found) out.push_back(b);
    return out;
}

Button* FocusNavigator::focused() const {
    // The stored button is not cleared when it fails the test: one hidden under a popup has the
    // focus again once uncovered, unless another took it meanwhile.
    Button* b = _focused.Get();
    return b && b->navigable && Reachable(*b) ? b : nullptr;
}

void FocusNavigator::SetFocus(Button* button) {
    _focused = button;
}

bool FocusNavigator::Move(Vec2 dir) {
    Button* from = focused();
    const std::vector<Button*> all = Focusable();
    if (all.empty()) return false;
    if (!from) {
        // Top row first, then leftmost.
        Button* best = nullptr;
        Vec2 bestAt;
        for (Button* b : all) {
            const Vec2 c = CentreOf(*b);
            // Centres within half a unit in height count as one row: at y 800.3 and 800.0 the one
            // further left wins.
            if (!best || c.y > bestAt.y + 0.5f || (std::fabs(c.y - bestAt.y) <= 0.5f && c.x < bestAt.x)) {
                best = b;
                bestAt = c;
            }
        }
        _focused = best;
        return true;
    }
    std::vector<Button*> others;
    std::vector<Vec2> centres;
    for (Button* b : all)
        if (b != from) {
            others.push_back(b);
            centres.push_back(CentreOf(*b));
        }
    // With no button inside the cone the focus stays put, and the direction still counts as taken.
    if (const std::optional<size_t> best = Nearest(CentreOf(*from), dir, centres)) _focused = others[*best];
    return true;
}

bool FocusNavigator::PressFocused() {
    Button* b = focused();
    return b && b->Press();
}

bool FocusNavigator::PressBack() {
    Button* top = nullptr;
    std::vector<size_t> topKey;
    for (Button* b : Button::Live()) {
        if (!b->isBack || !Reachable(*b)) continue;
        std::vector<size_t> key = OrderKey(b->gameObject());
        // The greater key is drawn later and so lies on top. Back buttons need not be navigable to
        // be found here.
        if (!top || key > topKey) {
            top = b;
            topKey = std::move(key);
        }
    }
    return top && top->Press();
}

bool FocusNavigator::Direction(Vec2 dir) {
    if (!focusEnabled) return false;
    // Tested before Move(), which would otherwise focus a button and take the key from the world.
    if (!focused() && worldWantsMovementKeys) return false;
    return Move(dir);
}

bool FocusNavigator::Handle(const InputEvent& e) {
    // Loss of window focus or gamepad skips the hook, so it cannot keep the stick state below from
    // being reset.
    if (capture && e.type != InputEventType::FocusLost && e.type != InputEventType::GamepadRemoved &&
        capture(e))
        return true;
    switch (e.type) {
        case InputEventType::KeyDown:
            if (auto dir = KeyDirection(e.key)) return Direction(*dir);
            if (IsSubmitKey(e.key)) {
                if (!focusEnabled || !focused()) return false;
                // A held key is still taken, but it presses only once.
                if (!e.repeat) PressFocused();
                return true;
            }
            // Repeats do not press, so holding the key cannot close several screens in a row.
            if (IsBackKey(e.key)) return !e.repeat && PressBack();
            return false;
        case InputEventType::GamepadButtonDown:
            if (auto dir = PadDirection(e.gamepadButton)) return Direction(*dir);
            // The comma makes the result true whatever the press returns.
            if (e.gamepadButton == "a") return focusEnabled && focused() && (PressFocused(), true);
            if (e.gamepadButton == "b") return PressBack();
            return false;
        case InputEventType::GamepadAxis: {
            const float v = std::isfinite(e.value) ? Clamp(e.value, -1.0f, 1.0f) : 0.0f;
            if (e.axis == GamepadAxis::LeftX)
                _stick.x = v;
            else if (e.axis == GamepadAxis::LeftY)
                _stick.y = -v;  // devices report down as positive
            else
                return false;
            // Runs before the result is worked out, so the push that first gives a button the
            // focus is already taken from the world.
            OnStick();
            // The world keeps the stick unless the focus is being steered with it.
            return focusEnabled && focused() != nullptr;
        }
        case InputEventType::GamepadRemoved:
        case InputEventType::FocusLost:
            // Both are cleared, or Tick() would go on repeating a direction whose release may not
            // arrive.
            _stick = {};
            _stickDir = {};
            return false;
        default:
            return false;
    }
}

void FocusNavigator::OnStick() {
    Vec2 dir;
    // The larger axis decides and a tie goes to horizontal: (0.6, 0.7) is up, (0.6, 0.6) is right.
    if (std::fabs(_stick.x) >= stickThreshold || std::fabs(_stick.y) >= stickThreshold) {
        if (std::fabs(_stick.x) >= std::fabs(_stick.y))
            dir = {_stick.x > 0 ? 1.0f : -1.0f, 0};
        else
            dir = {0, _stick.y > 0 ? 1.0f : -1.0f};
    }
    // Small movements within the held direction end here, so they neither move the focus again nor
    // restart the delay.
    if (dir == _stickDir) return;
    _stickDir = dir;
    if (dir == Vec2{}) return;
    _repeatLeft = repeatDelay;
    Direction(dir);
}

void FocusNavigator::Tick(float dt) {
    if (_stickDir == Vec2{} || !(dt > 0)) return;
    // The remainder carries over, so a long frame catches up: with 0.4 s left and an interval of
    // 0.15, a dt of 0.8 makes three moves. The 0.01 floor ensures that the loop ends for a zero or
    // negative interval.
    _repeatLeft -= dt;
    while (_repeatLeft <= 0) {
        _repeatLeft += repeatInterval > 0.01f ? repeatInterval : 0.01f;
        Direction(_stickDir);
    }
}

void FocusNavigator::DrawHighlight(Renderer& out) const {
    Button* b = focused();
    if (!b) return;
    // Not null here: focused() returns only buttons that passed Reachable(), which needs a
    // RectTransform.
    const RectTransform* rt = b->rectTransform();
    Canvas* canvas = rt->canvas();
    if (!canvas) return;
    const std::array<Vec2, 4> corners = rt->CanvasCorners();
    std::array<Vec2, 4> px;
    for (size_t i = 0; i < 4; ++i) px[i] = canvas->CanvasToScreen(corners[i]);
    out.DrawPolyline(px, true, highlightWidthPx, highlightColor);
}

}  // namespace cb
