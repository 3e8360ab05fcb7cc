/*
 * Drains the event queue once per Poll and settles it into held keys, fresh presses, stick
 * positions, a pause flag and focus, then hands the key and stick directions to the live
 * joysticks. Pointers take another path: they are converted to layout positions and passed to the
 * joysticks while the events are handled, so the joysticks are refreshed only after the whole
 * queue. The filter and the pause and focus callbacks run synchronously inside Poll.
 */
#include "platform/input/InputSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/app/Engine.h"
#include "platform/input/Joystick.h"

namespace cb {

namespace {

bool IsPauseKey(std::string_view key) {
    return key == "Escape" || key == "AC Back";
}
bool IsPauseButton(std::string_view button) {
    return button == "start" || button == "back";
}

}  // namespace

InputSystem::InputSystem(InputEventQueue* source) : _previous(s_current) {
    SetSource(source);
    s_current = this;
}

InputSystem::~InputSystem() {
    Detach();
    if (s_current == this) s_current = _previous;
}

void InputSystem::Attach(Engine& engine) {
    // Cutting the old link first keeps a second Attach from polling twice a frame: the earlier
    // hook stays registered but finds its link expired.
    Detach();
    // The hook reaches this system through a shared link that Detach cuts, so neither the engine
    // nor the input system has to outlive the other; a cut link leaves a hook that does nothing.
    _link = std::make_shared<InputSystem*>(this);
    std::weak_ptr<InputSystem*> link = _link;
    engine.AddStageHook(FrameStage::Input, [link] {
        if (auto alive = link.lock(); alive && *alive) (*alive)->Poll();
    });
}

void InputSystem::Detach() {
    if (_link) *_link = nullptr;
    _link.reset();
}

void InputSystem::SetScreenSize(float width, float height) {
    // Written as !(x > 0) so that NaN is refused too. Keeping both sides positive and finite means
    // layoutScale is never zero when PixelToLayout divides by it.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return;
    _width = width;
    _height = height;
}

float InputSystem::layoutScale() const {
    return std::min(_width / kLayoutWidth, _height / kLayoutHeight);
}

// Flips y as well as scaling: on a 540 × 960 screen the scale is 0.5, so pixel (270, 240) becomes
// (540, (960 - 240) / 0.5) = (540, 1440).
Vec2 InputSystem::PixelToLayout(float x, float y) const {
    const float s = layoutScale();
    return {x / s, (_height - y) / s};
}

void InputSystem::Poll() {
    // The size comes first so that this frame's pointers are mapped with the current drawing area.
    if (_sizeSource) {
        const Vec2 size = _sizeSource();
        SetScreenSize(size.x, size.y);
    }
    _pressed.clear();
    // TakeAll empties the queue before the first event is handled, so an event pushed by a
    // callback during this loop waits for the next Poll.
    for (const InputEvent& e : _source->TakeAll()) {
        const bool focusChange = e.type == InputEventType::FocusLost || e.type == InputEventType::FocusGained;
        // The filter sees focus changes as well, but its answer is ignored for them; otherwise it
        // could keep held input from being released.
        if (eventFilter && eventFilter(e) && !focusChange) continue;
        Handle(e);
    }
    const Vec2 keys = KeyDirection();
    const Vec2 stick = LeftStick();
    // Copy: a joystick's owner may react by disabling another one.
    std::vector<Joystick*> live = Joystick::Live();
    for (Joystick* j : live) j->Refresh(keys, stick);
}

void InputSystem::Handle(const InputEvent& e) {
    switch (e.type) {
        case InputEventType::KeyDown:
            if (e.repeat) break;
            _held.insert(e.key);
            // Kept apart from _held: a key that goes down and up between two Polls still counts as
            // pressed, though it is no longer held and gives no direction.
            _pressed.insert(e.key);
            if (IsPauseKey(e.key)) RequestPause();
            break;
        case InputEventType::KeyUp:
            if (auto it = _held.find(e.key); it != _held.end()) _held.erase(it);
            break;
        case InputEventType::PointerDown: {
            if (e.pointerKind == PointerKind::Mouse && e.button != 1) break;
            const Vec2 at = PixelToLayout(e.x, e.y);
            // Measured in raw pixels, where y already grows downwards: y = 240 of 960 gives 0.25,
            // the upper quarter of the screen.
            const float share = _height > 0 ? e.y / _height : 0;
            std::vector<Joystick*> live = Joystick::Live();
            for (Joystick* j : live)
                if (j->PointerDown(e.pointerId, at, share)) break;  // one joystick takes a pointer
            break;
        }
        case InputEventType::PointerMove: {
            const Vec2 at = PixelToLayout(e.x, e.y);
            for (Joystick* j : Joystick::Live()) j->PointerMove(e.pointerId, at);
            break;
        }
        case InputEventType::PointerUp:
            // Mouse buttons share one pointer number, so without this test letting go of the right
            // button would end a drag made with the left.
            if (e.pointerKind == PointerKind::Mouse && e.button != 1) break;
            for (Joystick* j : Joystick::Live()) j->PointerUp(e.pointerId);
            break;
        case InputEventType::GamepadAxis: {
            // A reading that is not finite counts as a centred axis, so NaN never reaches the
            // stick comparison or a joystick's value.
            const float v = std::isfinite(e.value) ? Clamp(e.value, -1.0f, 1.0f) : 0.0f;
            if (e.axis == GamepadAxis::LeftX)
                _sticks[e.gamepadId].x = v;
            else if (e.axis == GamepadAxis::LeftY)
                _sticks[e.gamepadId].y = -v;  // devices report down as positive
            break;
        }
        case InputEventType::GamepadButtonDown:
            if (IsPauseButton(e.gamepadButton)) RequestPause();
            break;
        case InputEventType::GamepadButtonUp:
        case InputEventType::GamepadAdded:
            break;
        case InputEventType::GamepadRemoved:
            // Without this the last deflection of an unplugged gamepad would go on steering.
            _sticks.erase(e.gamepadId);
            break;
        case InputEventType::FocusLost:
            // Repeated losses are ignored, so the callback runs once per change. It runs last and
            // therefore finds the new focus state set and the input already released.
            if (_focused) {
                _focused = false;
                ReleaseEverything();
                if (onFocusChanged) onFocusChanged(false);
            }
            break;
        case InputEventType::FocusGained:
            if (!_focused) {
                _focused = true;
                if (onFocusChanged) onFocusChanged(true);
            }
            break;
    }
}

// Leaves _pressed and a pending pause request alone. A stick that is still deflected counts as
// centred until its next axis event.
void InputSystem::ReleaseEverything() {
    // Key-up and pointer-up events of the time away never arrive: nothing may stay held.
    _held.clear();
    _sticks.clear();
    for (Joystick* j : Joystick::Live()) j->Release();
}

void InputSystem::RequestPause() {
    // Set before the callback, so the callback may consume the request itself. Further requests
    // before that leave one flag but call the callback again.
    _pauseRequested = true;
    if (onPauseRequested) onPauseRequested();
}

bool InputSystem::ConsumePauseRequest() {
    const bool was = _pauseRequested;
    _pauseRequested = false;
    return was;
}

bool InputSystem::IsKeyHeld(std::string_view key) const {
    return _held.find(key) != _held.end();
}
bool InputSystem::WasKeyPressed(std::string_view key) const {
    return _pressed.find(key) != _pressed.end();
}

Vec2 InputSystem::KeyDirection() const {
    auto held = [this](std::string_view a, std::string_view b) { return IsKeyHeld(a) || IsKeyHeld(b); };
    Vec2 d;
    if (held("D", "Right")) d.x += 1;
    if (held("A", "Left")) d.x -= 1;
    if (held("W", "Up")) d.y += 1;
    if (held("S", "Down")) d.y -= 1;
    return d;
}

// Compares squared lengths, which gives the same order without a root: (0.3, 0) against (0, -0.5)
// is 0.09 against 0.25, so the second wins. On a tie the lowest gamepad number stays, as the map
// is ordered by it.
Vec2 InputSystem::LeftStick() const {
    Vec2 best;
    for (const auto& [id, stick] : _sticks)
        if (stick.SqrMagnitude() > best.SqrMagnitude()) best = stick;
    return best;
}

}  // namespace cb
