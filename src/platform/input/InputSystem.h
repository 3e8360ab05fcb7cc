// Turns the window's raw input into what the game reads: the joystick's `value`, which keys are
// held or were pressed this frame, the pause request (Escape, a gamepad's start button, a phone's
// back key), and whether the window has focus. The window backend pushes InputEvents into
// queue(); the engine drains it once per frame in the input stage (Attach registers the hook), so
// everything is settled before any Update runs.
//
// Layout positions: pixels are mapped onto the 1080 × 1920 reference canvas with one uniform scale
// (the larger canvas that fits the screen: scale = min(width / 1080, height / 1920) pixels per
// layout unit), origin at the bottom-left corner, y up. The joystick's `value` is a difference of
// two such positions.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/input/InputEvents.h"

namespace cb {

class Engine;

inline constexpr float kLayoutWidth = 1080.0f;
inline constexpr float kLayoutHeight = 1920.0f;

class InputSystem {
public:
    // Reads from its own queue, or from `source` when one is given (the window's queue).
    explicit InputSystem(InputEventQueue* source = nullptr);
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // The input system constructed last and still alive.
    static InputSystem* Current() { return s_current; }

    // Polls in the engine's input stage from now on (until Detach or the end of either).
    void Attach(Engine& engine);
    void Detach();

    // Where events are pushed.
    InputEventQueue& queue() { return *_source; }
    void SetSource(InputEventQueue* source) { _source = source ? source : &_ownQueue; }

    // The drawing area in pixels; (540, 960) until told otherwise. Sizes that are not positive
    // (a minimised window) are ignored.
    void SetScreenSize(float width, float height);
    // Asked for the size (x = width, y = height) at the start of every Poll, e.g. the window's
    // drawable size, so resizing needs no extra wiring.
    void SetScreenSizeSource(std::function<Vec2()> source) { _sizeSource = std::move(source); }
    float screenWidth() const { return _width; }
    float screenHeight() const { return _height; }
    // Pixels per layout unit.
    float layoutScale() const;
    Vec2 PixelToLayout(float x, float y) const;

    // Offered every event before the world handles it (the UI routes pointers and focus keys here);
    // an event it returns true for is not handled further. Focus changes are always handled.
    std::function<bool(const InputEvent&)> eventFilter;

    // Handles every queued event in order, then refreshes every enabled joystick.
    void Poll();

    bool IsKeyHeld(std::string_view key) const;
    // Went down during the last Poll (key repeats do not count).
    bool WasKeyPressed(std::string_view key) const;
    // The four movement keys as a direction with components -1, 0 or 1 (y up); opposite keys cancel.
    Vec2 KeyDirection() const;
    // The left stick of the most deflected gamepad, -1..1 with y up; no dead zone applied.
    Vec2 LeftStick() const;

    // Set by Escape / start / back; stays set until consumed.
    bool pauseRequested() const { return _pauseRequested; }
    // Returns the request and clears it.
    bool ConsumePauseRequest();
    // Called once per request, when it arrives.
    std::function<void()> onPauseRequested;

    bool focused() const { return _focused; }
    // Called when focus is lost or regained (e.g. to mute the audio device).
    std::function<void(bool focused)> onFocusChanged;

private:
    void Handle(const InputEvent& e);
    void ReleaseEverything();
    void RequestPause();

    InputEventQueue _ownQueue;
    InputEventQueue* _source = &_ownQueue;
    float _width = 540, _height = 960;
    std::function<Vec2()> _sizeSource;
    std::set<std::string, std::less<>> _held;
    std::set<std::string, std::less<>> _pressed;
    std::map<int, Vec2> _sticks;  // per gamepad, y up
    bool _pauseRequested = false;
    bool _focused = true;
    std::shared_ptr<InputSystem*> _link;  // shared with the engine hook while attached
    InputSystem* _previous = nullptr;
    static inline InputSystem* s_current = nullptr;
};

}  // namespace cb
