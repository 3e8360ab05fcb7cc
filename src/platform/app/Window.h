// The desktop window: an SDL window in portrait (540 × 960 unless the settings or --window say
// otherwise), resizable, with a fullscreen toggle on F11 and Alt+Enter. Pumping it turns the
// window system's events into SDL-free input records on its queue (the input system reads them in
// the input stage), follows focus (losing it raises the mute flag for the audio device) and reports
// a close, which ends the frame loop cleanly.
//
// Without a display (the video system cannot start) Open fails with a reason and the game runs
// headless instead; OpenGameWindow does that fallback for the application.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/app/Application.h"
#include "platform/app/CommandLine.h"
#include "platform/input/InputEvents.h"

struct SDL_Window;
union SDL_Event;

namespace cb {

struct WindowOptions {
    std::string title = "Chainblaze";
    WindowSize size{540, 960};
    bool resizable = true;
    bool fullscreen = false;
    // Shrinks a window taller or wider than the display's usable area, keeping its aspect.
    bool fitToDisplay = true;
};

class Window : public std::enable_shared_from_this<Window> {
public:
    // Starts the video system and opens the window. Null with `error` filled when there is no
    // display or the window cannot be made.
    static std::shared_ptr<Window> Open(const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every pending window-system event. False once the window has been closed.
    bool Pump();
    // A backend for Application::SetWindowBackend whose pump is this window's (it keeps the
    // window alive).
    std::unique_ptr<WindowBackend> MakeBackend();

    bool closed() const { return _closed; }
    void RequestClose() { _closed = true; }
    bool focused() const { return _focused; }
    // Raised while the window is out of focus: sound should be silent.
    bool muted() const { return !_focused; }
    // Called with the new focus state whenever it changes.
    std::function<void(bool focused)> onFocusChanged;

    bool fullscreen() const { return _fullscreen; }
    void SetFullscreen(bool on);
    void ToggleFullscreen() { SetFullscreen(!_fullscreen); }
    // F11 and Alt+Enter ask this to switch, so that the owner's stored setting follows; unset, the
    // window switches itself.
    std::function<void()> onFullscreenToggleRequested;

    // Drawable size in pixels (follows resizing).
    WindowSize size() const;
    InputEventQueue& events() { return _events; }

    // Engine layer only.
    SDL_Window* handle() const { return _window; }
    // Turns one SDL event into window state and input records (Pump calls it for every event).
    void HandleEvent(const SDL_Event& event);

private:
    Window() = default;
    int64_t FingerPointer(int64_t fingerId, bool assign);

    SDL_Window* _window = nullptr;
    uint32_t _windowId = 0;
    bool _closed = false;
    bool _focused = true;
    bool _fullscreen = false;
    bool _videoStarted = false;
    bool _padsStarted = false;
    InputEventQueue _events;
    std::map<int64_t, int64_t> _fingers;  // finger → pointer number
    std::map<int, void*> _pads;           // instance id → SDL_GameController*
};

// Opens the game's window unless the run is headless, and hands its pump to the application. When
// no window can be opened, logs why and returns null: the run then goes on headless.
std::shared_ptr<Window> OpenGameWindow(Application& app);

}  // namespace cb
