/*
 * Wraps one SDL window and turns SDL's event stream into the game's own input records.
 * OpenGameWindow builds the window from the settings and gives the application a backend whose
 * pump calls Window::Pump, which drains SDL's queue through HandleEvent. Input goes onto the
 * window's event queue, while focus, close and fullscreen change the window's own state. The
 * finger and gamepad maps carry identity from one event to the next, so a down, its moves and its
 * up share one number. SDL subsystems are started in Open and given back in the destructor, which
 * also cleans up after an Open that failed halfway.
 */
#include "platform/app/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"

// SDL opens a D-Bus connection when any of its subsystems starts and deliberately leaves libdbus's
// global state for the program to shut down; it stays until exit. In sanitizer builds the leak
// checker would report that memory, so it is told to ignore libdbus (nothing else). Weak, so that a
// program with its own list can replace this one.
extern "C" __attribute__((weak, used, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace cb {

namespace {

// A null `error` means the caller doesn't want the reason; the text is then dropped.
void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Once no SDL subsystem is left running (the audio device may still hold one), shut SDL down
// fully so that what it set up besides the subsystems (its D-Bus connection, say) goes too.
void ShutDownSdlIfUnused() {
    // With 0 as its argument SDL_WasInit returns the mask of all running subsystems, so 0 back
    // means none is left.
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

// Sint16 reaches one step further down than up: 32767 gives exactly 1, but -32768 / 32767 is about
// -1.00003, which the max brings back to -1.
float NormaliseAxis(Sint16 v) {
    return std::max(-1.0f, static_cast<float>(v) / 32767.0f);
}

// An axis with no counterpart in GamepadAxis gives nullopt, and HandleEvent then drops the motion.
std::optional<GamepadAxis> AxisOf(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return GamepadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return GamepadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return GamepadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return GamepadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return GamepadAxis::TriggerLeft;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return GamepadAxis::TriggerRight;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::shared_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
    // Checked before SDL is touched; the fitting below also divides by both sides, so neither may
    // be 0.
    if (options.size.width < 1 || options.size.height < 1) {
        SetError(error, "window size must be at least 1x1");
        return nullptr;
    }
    // The object exists before any subsystem starts, so every later return runs the destructor,
    // which undoes just the steps recorded in the flags. The constructor is private, hence `new`
    // rather than make_shared.
    std::shared_ptr<Window> w(new Window());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // The SDL error text is copied before SDL is shut down.
        SetError(error, std::string("no display: ") + SDL_GetError());
        ShutDownSdlIfUnused();
        return nullptr;
    }
    w->_videoStarted = true;
    // Gamepads are optional: a failure here is only logged, and _padsStarted stays false so that
    // the destructor doesn't stop a subsystem this window never started.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        w->_padsStarted = true;
    else
        Log::Warningf("Gamepads are unavailable: {}", SDL_GetError());

    int width = options.size.width, height = options.size.height;
    SDL_Rect usable;
    if (options.fitToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (width > usable.w || height > usable.h)) {
        // The smaller ratio makes both sides fit. For 540x960 on a usable area of 1920x720 the
        // ratios are 3.56 and 0.75, so k is 0.75 and the window opens at 405x720.
        double k = std::min(static_cast<double>(usable.w) / width, static_cast<double>(usable.h) / height);
        // Rounding down keeps the result inside the usable area; the max stops a very narrow
        // window from shrinking to 0.
        int fitW = std::max(1, static_cast<int>(std::floor(width * k)));
        int fitH = std::max(1, static_cast<int>(std::floor(height * k)));
        Log::Infof("Window {}x{} does not fit the display; opening {}x{}", width, height, fitW, fitH);
        width = fitW;
        height = fitH;
    }
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    w->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  width, height, flags);
    if (!w->_window) {
        SetError(error, std::string("cannot open a window: ") + SDL_GetError());
        return nullptr;  // the destructor stops the subsystems again
    }
    // HandleEvent compares this id to ignore window events meant for another window.
    w->_windowId = SDL_GetWindowID(w->_window);
    // Done after creation, so a refused switch costs only a warning and leaves an ordinary window.
    if (options.fullscreen) w->SetFullscreen(true);
    return w;
}

// Order matters: pads are closed while the controller subsystem still runs, and the window is
// destroyed before video stops. SDL counts subsystem starts, so each quit here gives back only
// this window's own start.
Window::~Window() {
    for (auto& [id, pad] : _pads) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
    _pads.clear();
    if (_window) SDL_DestroyWindow(_window);
    if (_padsStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ShutDownSdlIfUnused();
}

std::unique_ptr<WindowBackend> Window::MakeBackend() {
    auto backend = std::make_unique<WindowBackend>();
    // shared_from_this needs a shared_ptr to own the window already, which Open sees to. The
    // lambda copies `self`, so the window lives at least as long as the pump function.
    std::shared_ptr<Window> self = shared_from_this();
    backend->pump = [self]() { return self->Pump(); };
    return backend;
}

// Stops as soon as an event closes the window; whatever is still queued in SDL is left unhandled.
// After a close, or RequestClose, it returns false without polling.
bool Window::Pump() {
    SDL_Event event;
    while (!_closed && SDL_PollEvent(&event)) HandleEvent(event);
    return !_closed;
}

void Window::SetFullscreen(bool on) {
    if (!_window) return;
    // The desktop variant covers the screen at the current desktop resolution instead of changing
    // the video mode; 0 returns to a normal window.
    if (SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warningf("Cannot switch fullscreen {}: {}", on ? "on" : "off", SDL_GetError());
        return;
    }
    // Set only after SDL agreed, so after a failure ToggleFullscreen tries the same direction
    // again.
    _fullscreen = on;
}

// Asks SDL each time instead of caching, so resizing needs no event handling of its own.
WindowSize Window::size() const {
    WindowSize s;
    if (_window) SDL_GetWindowSizeInPixels(_window, &s.width, &s.height);
    return s;
}

// Maps SDL's finger id to a small pointer number. With `assign` false an unknown finger gives -1
// rather than a new number. If fingers hold 1 and 2 and the first lifts, the next finger down gets
// 1 again.
int64_t Window::FingerPointer(int64_t fingerId, bool assign) {
    if (auto it = _fingers.find(fingerId); it != _fingers.end()) return it->second;
    if (!assign) return -1;
    // The smallest number not held by another finger, from 1 (0 is the mouse).
    int64_t n = 1;
    for (bool taken = true; taken; ++n) {
        taken = false;
        for (auto& [f, p] : _fingers)
            if (p == n) taken = true;
        // Leaves before the loop's ++n runs, so n is still the free number just found.
        if (!taken) break;
    }
    _fingers[fingerId] = n;
    return n;
}

void Window::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            // Only marks the window closed; it is destroyed when its last owner lets go.
            _closed = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != _windowId) break;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                _closed = true;
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && _focused) {
                // The guard on _focused lets through real changes only, so a repeated focus event
                // is neither queued nor reported. The flag is set before the callback, so muted()
                // already gives the new answer inside it.
                _focused = false;
                _events.Push(InputEvent::Of(InputEventType::FocusLost));
                if (onFocusChanged) onFocusChanged(false);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !_focused) {
                _focused = true;
                _events.Push(InputEvent::Of(InputEventType::FocusGained));
                if (onFocusChanged) onFocusChanged(true);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keysym& k = e.key.keysym;
            bool down = e.type == SDL_KEYDOWN;
            bool altEnter = (k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT);
            if (k.sym == SDLK_F11 || altEnter) {
                // A window command, not game input.
                if (down && !e.key.repeat) {
                    if (onFullscreenToggleRequested)
                        onFullscreenToggleRequested();
                    else
                        ToggleFullscreen();
                }
                // Also reached for key repeats, so holding F11 switches once and sends nothing to
                // the game.
                break;
            }
            const char* name = SDL_GetKeyName(k.sym);
            // SDL gives an empty name for a key it has no name for; such keys are dropped.
            if (!name || !*name) break;
            _events.Push(InputEvent::Key(down ? InputEventType::KeyDown : InputEventType::KeyUp, name,
                                         e.key.repeat != 0));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry these
            _events.Push(InputEvent::Pointer(
                e.type == SDL_MOUSEBUTTONDOWN ? InputEventType::PointerDown : InputEventType::PointerUp, 0,
                static_cast<float>(e.button.x), static_cast<float>(e.button.y), PointerKind::Mouse,
                e.button.button));
            break;
        case SDL_MOUSEMOTION:
            // Without this a dragging finger would also move pointer 0, the mouse.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // A move reports button 1 while the left button is held and 0 otherwise; other held
            // buttons don't show.
            _events.Push(InputEvent::Pointer(InputEventType::PointerMove, 0, static_cast<float>(e.motion.x),
                                             static_cast<float>(e.motion.y), PointerKind::Mouse,
                                             (e.motion.state & SDL_BUTTON_LMASK) ? 1 : 0));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            WindowSize s = size();
            // SDL gives finger positions as fractions of the window: (0.5, 0.25) in a 540x960
            // window becomes (270, 240).
            float x = e.tfinger.x * static_cast<float>(s.width);
            float y = e.tfinger.y * static_cast<float>(s.height);
            int64_t id = FingerPointer(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;  // a finger that went down before we were watching
            InputEventType type = e.type == SDL_FINGERDOWN ? InputEventType::PointerDown
                                  : e.type == SDL_FINGERUP ? InputEventType::PointerUp
                                                           : InputEventType::PointerMove;
            _events.Push(InputEvent::Pointer(type, id, x, y, PointerKind::Touch, 1));
            // Freed only after the up record has been made with the number; the next finger may
            // then reuse it.
            if (e.type == SDL_FINGERUP) _fingers.erase(e.tfinger.fingerId);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            if (!_padsStarted) break;
            // In the added event `which` is a device index, but later gamepad events carry the
            // instance id, so the id is looked up from the opened pad and used as the map key.
            SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
            if (!pad) break;
            int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            // Already known: SDL counts opens of the same pad, so this close only gives back the
            // extra one, and no second GamepadAdded is queued.
            if (_pads.count(id)) {
                SDL_GameControllerClose(pad);
                break;
            }
            _pads[id] = pad;
            InputEvent added = InputEvent::Of(InputEventType::GamepadAdded);
            added.gamepadId = id;
            _events.Push(added);
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = _pads.find(e.cdevice.which);
            // A pad that was never added here is skipped, so each GamepadRemoved follows a
            // GamepadAdded with the same id.
            if (it == _pads.end()) break;
            SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
            _pads.erase(it);
            InputEvent removed = InputEvent::Of(InputEventType::GamepadRemoved);
            removed.gamepadId = e.cdevice.which;
            _events.Push(removed);
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (auto axis = AxisOf(e.caxis.axis))
                _events.Push(InputEvent::Axis(e.caxis.which, *axis, NormaliseAxis(e.caxis.value)));
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const char* name =
                SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
            // SDL returns null for a button it has no name for.
            if (!name) break;
            _events.Push(InputEvent::GamepadButton(e.type == SDL_CONTROLLERBUTTONDOWN
                                                       ? InputEventType::GamepadButtonDown
                                                       : InputEventType::GamepadButtonUp,
                                                   e.cbutton.which, name));
            break;
        }
        default:
            break;
    }
}

std::shared_ptr<Window> OpenGameWindow(Application& app) {
    if (app.options().headless) return nullptr;
    WindowOptions options;
    options.size = app.settings().window;
    options.fullscreen = app.settings().fullscreen;
    std::string error;
    std::shared_ptr<Window> window = Window::Open(options, &error);
    if (!window) {
        Log::Warningf("Running headless: {}", error);
        return nullptr;
    }
    // The backend shares ownership, so the window stays open for the application even if the
    // caller drops the returned pointer.
    app.SetWindowBackend(window->MakeBackend());
    return window;
}

}  // namespace cb
