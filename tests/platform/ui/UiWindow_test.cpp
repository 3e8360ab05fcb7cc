// The UI in a real window on a real X server (Xvfb, started by the test; skipped when it is not
// installed): real SDL mouse, finger and key events pushed into SDL's queue are pumped by the
// window into the input queue and routed to the button under them.
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "UiTestScene.h"
#include "platform/app/Engine.h"
#include "platform/app/Window.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Joystick.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiSystem.h"

// Starts a private X server, points SDL at it through environment variables and runs one long
// scenario against a real window. Events take a fixed path: the test pushes SDL events, Pump()
// moves them into the window's queue, and Engine::Frame() lets the input and UI systems act on
// them. Buttons report a press by appending their name to one shared list, which the checks read
// in order. The order of set-up matters: the server comes first because DISPLAY needs its number,
// and both variables must be in place before the window opens.
extern char** environ;

namespace cb {
namespace {

// Holds an environment variable at a value, or unset when the value is null, and puts the former
// state back on destruction.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // The old value is copied before setenv runs, because the pointer from getenv may no
        // longer be valid afterwards.
        if (const char* old = std::getenv(name)) _old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (_old)
            setenv(_name.c_str(), _old->c_str(), 1);
        else
            unsetenv(_name.c_str());
    }

private:
    std::string _name;
    // Empty optional means the variable did not exist, which differs from existing with an empty
    // value; the destructor then unsets it.
    std::optional<std::string> _old;
};

// Gives the first executable match, or an empty string that SetUp turns into a skipped test.
std::string FindXvfb() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        std::filesystem::path p = std::filesystem::path(dir) / "Xvfb";
        if (access(p.c_str(), X_OK) == 0) return p.string();
    }
    return "";
}

// An X server of our own on a free display number (Xvfb picks it and tells us through a pipe).
class Xvfb {
public:
    // Any failure here leaves `display` empty instead of throwing; SetUp checks for that.
    explicit Xvfb(const std::string& binary) {
        int fds[2];
        if (pipe(fds) != 0) return;
        // Only the read end is closed on exec. The child has to inherit the write end, whose
        // descriptor number it gets after -displayfd.
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {binary,         "-displayfd", fd,    "-screen",   "0",
                                         "1280x1024x24", "-nolisten",  "tcp", "-nolisten", "unix-abstract"};
        // These pointers refer to the strings in `args`, so `args` must stay alive and unchanged
        // until the spawn.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // A failed spawn leaves the pid unspecified, so it is set back to -1 for the destructor's
        // check.
        if (posix_spawn(&_pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's copy of the write end closed, a server that dies early ends the read
        // below at once instead of running into the timeout.
        close(fds[1]);
        if (_pid > 0) {
            // Xvfb writes the display number once it accepts connections.
            std::string number;
            pollfd p{fds[0], POLLIN, 0};
            // Reads one byte at a time up to the newline: "9", "9", newline gives ":99". The 30 s
            // limit applies to each wait, not to the whole loop.
            while (poll(&p, 1, 30000) > 0) {
                char c;
                if (read(fds[0], &c, 1) != 1 || c == '\n') break;
                number.push_back(c);
            }
            if (!number.empty()) display = ":" + number;
        }
        close(fds[0]);
    }
    ~Xvfb() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            int status = 0;
            // Waiting reaps the child, so no zombie remains and the server is gone before the test
            // goes on.
            waitpid(_pid, &status, 0);
        }
    }
    std::string display;

private:
    // Stays -1 when no server runs. The destructor must test for that, since kill(-1, ...) would
    // signal all processes this user may signal.
    pid_t _pid = -1;
};

class UiInRealWindow : public testing::Test {
protected:
    void SetUp() override {
        std::string binary = FindXvfb();
        if (binary.empty()) GTEST_SKIP() << "Xvfb is not installed";
        _server = std::make_unique<Xvfb>(binary);
        ASSERT_FALSE(_server->display.empty()) << "Xvfb did not start";
        _display = std::make_unique<ScopedEnv>("DISPLAY", _server->display.c_str());
        // Forces the X11 driver, so that SDL does not pick another one and bypass the server.
        _driver = std::make_unique<ScopedEnv>("SDL_VIDEODRIVER", "x11");
    }
    // Also runs after a skip, when the pointers are still null and reset() does nothing. The
    // environment is restored before the server stops.
    void TearDown() override {
        _driver.reset();
        _display.reset();
        _server.reset();
    }
    std::unique_ptr<Xvfb> _server;
    std::unique_ptr<ScopedEnv> _display, _driver;
};

TEST_F(UiInRealWindow, SdlMouseFingerAndKeysPressTheButtonUnderThem) {
    std::string error;
    std::shared_ptr<Window> window = Window::Open({}, &error);
    ASSERT_TRUE(window) << error;
    window->Pump();
    // Drops whatever the window queued while opening, so that the input system sees only what the
    // test pushes.
    window->events().Clear();
    const Uint32 id = SDL_GetWindowID(window->handle());

    RegisterUiComponentTypes();
    Engine engine;
    InputSystem input(&window->events());
    input.SetScreenSizeSource([&] {
        const WindowSize s = window->size();
        return Vec2{static_cast<float>(s.width), static_cast<float>(s.height)};
    });
    input.Attach(engine);
    UiSystem ui(engine);
    ui.Attach(nullptr, &input);
    auto* canvas = engine.world.CreateObject("Canvas")->AddComponent<Canvas>();
    auto* joystick = engine.world.CreateObject("Joystick")->AddComponent<Joystick>();
    std::vector<std::string> pressed;
    auto button = [&](const std::string& name, UiRect r, bool isBack = false) {
        GameObject* go = engine.world.CreateObject(name, &canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        // Anchors and pivot in the lower-left corner make `r` a plain offset and size measured
        // from that corner of the canvas.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.width, r.height};
        go->AddComponent<uitest::Target>();
        auto* b = go->AddComponent<Button>();
        b->isBack = isBack;
        // The back button is left out of arrow-key navigation; the test reaches it through Escape.
        b->navigable = !isBack;
        b->onClick.AddListener([&pressed, name] { pressed.push_back(name); });
    };
    // Canvas 1080 × 1920 on the 540 × 960 window: half a pixel per unit, y up.
    button("Left", {100, 800, 400, 300});   // pixels x 50..250, y 410..560
    button("Right", {600, 800, 400, 300});  // pixels x 300..500
    // In pixels x 450..525 and, counted from the top, y 10..85.
    button("Close", {900, 1750, 150, 150}, true);

    // SDL_PushEvent returns 1 only when the event was queued; 0 means a filter dropped it. A
    // failed ASSERT leaves just this lambda, not the test.
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
    auto mouse = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        push(e);
    };
    // SDL gives finger positions as fractions of the window, so callers divide pixels by 540 and
    // 960.
    auto finger = [&](Uint32 type, SDL_FingerID f, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = f;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.windowID = id;
        push(e);
    };
    auto key = [&](Uint32 type, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = id;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        push(e);
    };
    // Pumping has to come first: the engine frame can act only on events already moved into the
    // input queue.
    auto frame = [&] {
        ASSERT_TRUE(window->Pump());
        engine.Frame(1.0 / 60);
    };

    mouse(SDL_MOUSEBUTTONDOWN, 150, 480);
    frame();
    mouse(SDL_MOUSEBUTTONUP, 150, 480);
    frame();
    EXPECT_EQ(pressed, (std::vector<std::string>{"Left"}));

    // Pixel (400, 480), inside "Right".
    finger(SDL_FINGERDOWN, 7, 400.0f / 540, 480.0f / 960);
    frame();
    finger(SDL_FINGERUP, 7, 400.0f / 540, 480.0f / 960);
    frame();
    EXPECT_EQ(pressed, (std::vector<std::string>{"Left", "Right"}));

    // A finger on open ground starts the joystick instead.
    finger(SDL_FINGERDOWN, 8, 0.5f, 0.8f);
    frame();
    // The finger is at pixel (270, 768), below the buttons, which end at y 560.
    EXPECT_TRUE(joystick->dragging);
    finger(SDL_FINGERUP, 8, 0.5f, 0.8f);
    frame();
    EXPECT_FALSE(joystick->dragging);

    // Keys: the first arrow focuses the top-left button, Right moves on, Return presses.
    key(SDL_KEYDOWN, SDLK_DOWN);
    key(SDL_KEYUP, SDLK_DOWN);
    key(SDL_KEYDOWN, SDLK_RIGHT);
    key(SDL_KEYUP, SDLK_RIGHT);
    key(SDL_KEYDOWN, SDLK_RETURN);
    key(SDL_KEYUP, SDLK_RETURN);
    // All six key events pass through in this one frame, so they must be handled in queue order
    // for Return to land on "Right".
    frame();
    EXPECT_EQ(pressed, (std::vector<std::string>{"Left", "Right", "Right"}));
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYUP, SDLK_ESCAPE);
    frame();
    EXPECT_EQ(pressed.back(), "Close");
    // Escape went to the back button, so it must not ask for a pause as well.
    EXPECT_FALSE(input.pauseRequested());
}

}  // namespace
}  // namespace cb
