// Raw input as the window hands it over, before any game meaning is attached: keys by name,
// pointers (mouse or finger) by pixel position, gamepad sticks and buttons, and the window's focus.
// Nothing here depends on SDL, so the joystick and the rest of input can be tested with plain
// records and a phone backend can fill the same queue.
//
// Conventions:
//  - Pixel positions are in the window's drawing area: (0, 0) is the top-left corner, x grows to
//    the right and y downwards, one unit per output pixel.
//  - Key names are the names the window system prints for the key: "W", "A", "S", "D", "Up",
//    "Down", "Left", "Right", "Escape", "Space", "Return", "F1" … (letters in upper case).
//  - A mouse is pointer 0 (its left button; other buttons are reported with their number). Fingers
//    are pointers 1, 2, 3 … in the order they touch, each keeping its number until it lifts.
//  - Gamepad axes are normalised to -1 … 1 (stick right and stick down are positive, as the device
//    reports them); triggers run 0 … 1.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cb {

enum class InputEventType {
    KeyDown,
    KeyUp,
    PointerDown,
    PointerUp,
    PointerMove,
    GamepadAxis,
    GamepadButtonDown,
    GamepadButtonUp,
    GamepadAdded,
    GamepadRemoved,
    FocusLost,  // the window stopped receiving input: release whatever is held
    FocusGained,
};

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight };

enum class PointerKind { Mouse, Touch };

struct InputEvent {
    InputEventType type = InputEventType::KeyDown;

    // KeyDown / KeyUp.
    std::string key;      // see the key names above
    bool repeat = false;  // a key held down repeating

    // PointerDown / PointerUp / PointerMove.
    int64_t pointerId = 0;
    PointerKind pointerKind = PointerKind::Mouse;
    // Mouse button (1 = left, 2 = middle, 3 = right); 1 for fingers. On a mouse PointerMove: 1 while
    // the left button is held, else 0.
    int button = 1;
    float x = 0, y = 0;  // pixel position

    // Gamepad events.
    int gamepadId = 0;  // the device's instance number, stable while it stays connected
    GamepadAxis axis = GamepadAxis::LeftX;
    float value = 0;            // GamepadAxis: -1 … 1 (triggers 0 … 1)
    std::string gamepadButton;  // "a", "b", "x", "y", "start", "back", "dpup", "leftshoulder" …

    static InputEvent Key(InputEventType type, std::string key, bool repeat = false) {
        InputEvent e;
        e.type = type;
        e.key = std::move(key);
        e.repeat = repeat;
        return e;
    }
    static InputEvent Pointer(InputEventType type, int64_t id, float x, float y,
                              PointerKind kind = PointerKind::Mouse, int button = 1) {
        InputEvent e;
        e.type = type;
        e.pointerId = id;
        e.x = x;
        e.y = y;
        e.pointerKind = kind;
        e.button = button;
        return e;
    }
    static InputEvent Axis(int gamepad, GamepadAxis axis, float value) {
        InputEvent e;
        e.type = InputEventType::GamepadAxis;
        e.gamepadId = gamepad;
        e.axis = axis;
        e.value = value;
        return e;
    }
    static InputEvent GamepadButton(InputEventType type, int gamepad, std::string button) {
        InputEvent e;
        e.type = type;
        e.gamepadId = gamepad;
        e.gamepadButton = std::move(button);
        return e;
    }
    static InputEvent Of(InputEventType type) {
        InputEvent e;
        e.type = type;
        return e;
    }
};

// First in, first out. The window pushes while it pumps; input takes everything once per frame.
class InputEventQueue {
public:
    void Push(InputEvent event) { _events.push_back(std::move(event)); }
    // Everything queued so far, oldest first; the queue is empty afterwards.
    std::vector<InputEvent> TakeAll() {
        std::vector<InputEvent> out;
        out.swap(_events);
        return out;
    }
    bool empty() const { return _events.empty(); }
    size_t size() const { return _events.size(); }
    void Clear() { _events.clear(); }

private:
    std::vector<InputEvent> _events;
};

}  // namespace cb
