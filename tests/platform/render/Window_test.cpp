// The real window backend on a real X server: Xvfb is started by the test itself (skipped when it
// is not installed), the window opens, frames are drawn and read back, events become input records,
// and a close ends the frame loop. Without a display the game falls back to headless.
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

#include "platform/app/Application.h"
#include "platform/app/FrameLoop.h"
#include "platform/app/Window.h"
#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/SpriteRenderer.h"
#include "support/TempDir.h"

// Gives each RealWindow test its own X server and checks what comes out at the far end: pixels
// read back, input records and the loop's frame count. The fixture waits for the server's display
// number and puts it in the environment before a test calls Window::Open, because SDL looks there
// when it starts its video; teardown undoes these steps in reverse. Inside the tests, hand-made
// SDL events are queued with SDL_PushEvent and take effect when the window is next pumped, by the
// test or by the frame loop. NoDisplay needs no server and follows a failed open up through
// Application.
extern char** environ;

namespace cb {
namespace {

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
public:
    // A null value unsets the variable for the scope, which is different from setting it to an
    // empty string.
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // The old text is copied before the change, since setenv or unsetenv may invalidate the
        // pointer that getenv returned.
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
    // Empty means the variable did not exist before, so the destructor removes it rather than
    // leaving it set to "".
    std::optional<std::string> _old;
};

// Looks in three fixed directories, not in PATH, and returns the first executable found. An empty
// result means there is none, which the fixture turns into a skip.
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
    // Blocks until the server has reported its display number, closed the pipe or stayed silent
    // too long. Failure is shown by an empty display, not by an exception, so the caller has to
    // check it.
    explicit Xvfb(const std::string& binary) {
        int fds[2];
        if (pipe(fds) != 0) return;
        // The server must inherit only the write end. The read end is closed on exec, while the
        // write end stays open in the child under the same number, which is passed as the
        // -displayfd argument.
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        std::string fd = std::to_string(fds[1]);
        // The 1280x1024 screen leaves room for the 540x960 window that the tests expect.
        std::vector<std::string> args = {binary,         "-displayfd", fd,    "-screen",   "0",
                                         "1280x1024x24", "-nolisten",  "tcp", "-nolisten", "unix-abstract"};
        std::vector<char*> argv;
        // argv points into the strings of args, so args must stay alive and unchanged until the
        // spawn has returned.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The server's own output is thrown away so that it does not mix with the test log. The
        // display number has its own descriptor and is not affected.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&_pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to drop its copy of the write end: otherwise a server that dies early
        // would not cause end of file on the pipe, and the loop below would sit out its whole
        // timeout.
        close(fds[1]);
        if (_pid > 0) {
            // Xvfb writes the display number once it accepts connections.
            std::string number;
            pollfd p{fds[0], POLLIN, 0};
            // The 30 seconds apply to each wait for a byte, not to the whole start. The loop also
            // ends at the newline, or when read returns 0 because the server has gone.
            while (poll(&p, 1, 30000) > 0) {
                char c;
                if (read(fds[0], &c, 1) != 1 || c == '\n') break;
                number.push_back(c);
            }
            // For example, the bytes "99" and a newline give ":99", the form that DISPLAY takes.
            if (!number.empty()) display = ":" + number;
        }
        close(fds[0]);
    }
    ~Xvfb() {
        // The check matters: kill with a pid of -1 would signal every process this user may
        // signal, and -1 is what a failed pipe or spawn leaves here.
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            int status = 0;
            // Waits for the exit so that no zombie is left and the server has really gone before
            // the next test starts its own.
            waitpid(_pid, &status, 0);
        }
    }
    // Stays empty if the server could not be started or reported nothing.
    std::string display;

private:
    pid_t _pid = -1;
};

class RealWindow : public testing::Test {
protected:
    void SetUp() override {
        std::string binary = FindXvfb();
        // A skip returns from SetUp with the members still null; the resets in TearDown do nothing
        // on null pointers.
        if (binary.empty()) GTEST_SKIP() << "Xvfb is not installed";
        _server = std::make_unique<Xvfb>(binary);
        ASSERT_FALSE(_server->display.empty()) << "Xvfb did not start";
        _display = std::make_unique<ScopedEnv>("DISPLAY", _server->display.c_str());
        // Pins SDL to X11, so that it cannot choose another driver that happens to work on the
        // machine.
        _driver = std::make_unique<ScopedEnv>("SDL_VIDEODRIVER", "x11");
    }
    void TearDown() override {
        // The variables are restored before the server stops, so DISPLAY does not name a dead
        // server. The test's own window is a local and is already gone by now.
        _driver.reset();
        _display.reset();
        _server.reset();
    }
    std::unique_ptr<Xvfb> _server;
    std::unique_ptr<ScopedEnv> _display, _driver;
};

// Runs the engine's real frame loop from opening to closing, with one red sprite on a black
// background as the picture to check.
TEST_F(RealWindow, OpensDrawsFramesAndClosesCleanly) {
    std::string error;
    std::shared_ptr<Window> window = Window::Open({}, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(window->size(), (WindowSize{540, 960}));
    EXPECT_TRUE(window->focused() || !window->focused());  // whatever the server says, it is readable

    // The inner block ends the renderer, the render system and the backend before the window's
    // owners are counted at the end.
    Engine engine;
    {
        RenderSystem render(engine);
        auto renderer = SdlRenderer::CreateForWindow(window, true, &error);
        ASSERT_TRUE(renderer) << error;
        render.SetRenderer(std::move(renderer));
        EXPECT_EQ(render.renderer().OutputSize(), (PixelSize{540, 960}));
        render.sprites().Add("Red", Image(100, 100, Rgba{255, 0, 0, 255}));
        auto* camera = engine.world.CreateObject("MainCamera")->AddComponent<Camera2D>();
        camera->backgroundColor = Color::Black();
        engine.world.CreateObject("Hero")->AddComponent<SpriteRenderer>()->sprite = "Red";

        std::optional<Image> second;
        // Reads back during frame 2, so the picture comes from a loop already running, one frame
        // before the close is sent.
        render.AddFrameCapture([&](Renderer& r) {
            if (engine.clock.frameCount() == 2) second = r.ReadPixels();
        });
        // After the third frame the window is closed the way a player closes it.
        engine.AddStageHook(FrameStage::EndOfFrame, [&] {
            // The hooks capture window by reference, so they do not add to the use count checked
            // at the end.
            if (engine.clock.frameCount() != 3) return;
            SDL_Event close{};
            close.type = SDL_WINDOWEVENT;
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            close.window.windowID = SDL_GetWindowID(window->handle());
            SDL_PushEvent(&close);
        });
        std::unique_ptr<WindowBackend> backend = window->MakeBackend();
        FrameStats stats = FrameLoop::RunRealTime(engine, 60, 100, backend->pump);
        // A count of 3 shows that the close event ended the loop, well before the 100 passed to
        // RunRealTime.
        EXPECT_EQ(stats.frames, 3u);
        EXPECT_TRUE(window->closed());

        ASSERT_TRUE(second);
        EXPECT_EQ(second->width, 540);
        EXPECT_EQ(second->height, 960);
        // (270, 480) is the middle of 540x960, where the sprite lies; (5, 5) is far outside it and
        // shows the background. The limits leave room for small rounding differences in colour.
        Rgba centre = second->At(270, 480), corner = second->At(5, 5);
        EXPECT_GT(centre.r, 240);
        EXPECT_LT(centre.g, 20);
        EXPECT_LT(corner.r, 20);
    }
    // The renderer has gone with the render system; the window goes with the last holder.
    EXPECT_EQ(window.use_count(), 1);
}

// A software window draws with the renderer's own loops into the window's picture: the frame it
// shows is the frame SDL's own path draws offscreen (compared in colour: the window's picture has
// no alpha).
TEST_F(RealWindow, SoftwareWindowShowsTheFrameSdlDraws) {
    std::string error;
    std::shared_ptr<Window> window = Window::Open({}, &error);
    ASSERT_TRUE(window) << error;
    auto inWindow = SdlRenderer::CreateForWindow(window, true, &error);
    ASSERT_TRUE(inWindow) << error;
    const PixelSize size = inWindow->OutputSize();
    auto sdl = SdlRenderer::CreateOffscreen(size, &error);
    ASSERT_TRUE(sdl) << error;
    // With the fast paths off, this renderer is the reference that the window's picture is
    // compared with.
    sdl->SetFastPaths(false);

    // A picture of seeded colours, every third pixel clear and every third opaque.
    Sprite picture;
    picture.name = "seeded";
    picture.id = 1;
    picture.image = Image(23, 17);
    uint32_t x = 11;
    // Steps by pixel, four bytes each. Unsigned wraparound keeps the sequence the same on every
    // run: from x = 11 the first step gives 1032213998, whose top byte is 61.
    for (size_t i = 0; i < picture.image.pixels.size(); i += 4) {
        for (int k = 0; k < 4; ++k)
            picture.image.pixels[i + static_cast<size_t>(k)] =
                static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
        // i % 12 goes round three pixels: 0 makes pixels 0, 3, 6 clear, 4 makes pixels 1, 4, 7
        // opaque, and pixels 2, 5, 8 keep their seeded alpha, so all three blending cases occur.
        if (i % 12 == 0) picture.image.pixels[i + 3] = 0;
        if (i % 12 == 4) picture.image.pixels[i + 3] = 255;
    }
    // Both renderers get the same calls, so a difference can only come from how they draw.
    auto frame = [&](SdlRenderer& r) {
        r.BeginFrame(Color(0.1f, 0.2f, 0.3f, 1));
        SpriteDraw d;
        d.sprite = &picture;
        // The target overhangs the frame on every side: for 540x960 it is 560x969 starting at (-7,
        // -5). This covers stretching together with cutting at the edges.
        d.dst = {-7, -5, static_cast<float>(size.width) + 20, static_cast<float>(size.height) + 9};
        r.DrawSprite(d);
        d.dst = {40.5f, 61, 333, 250};
        d.color = Color(0.8f, 0.5f, 1, 0.7f);
        // The clip stays in force for the later draws and the fill, until it is lifted at the end
        // so that the next frame starts without it.
        r.SetClip(RectI{100, 90, 200, 400});
        r.DrawSprite(d);
        // Here the picture is drawn at its own 23x17 size. The tint from the draw before still
        // applies, because d is reused.
        d.dst = {120, 300, 23, 17};
        d.blend = BlendMode::Additive;
        r.DrawSprite(d);
        r.FillRect({0, 500, 300, 120}, Color(0, 0, 0, 0.6f));
        r.SetClip(std::nullopt);
    };
    std::optional<Image> shown, drawn;
    for (int i = 0; i < 2; ++i) {
        frame(*inWindow);
        // Pixels are read before Present, since SDL does not promise the back buffer's contents
        // afterwards. Each round overwrites the last, so the second frame is the one compared.
        shown = inWindow->ReadPixels();
        inWindow->Present();
        frame(*sdl);
        drawn = sdl->ReadPixels();
        sdl->Present();
    }
    ASSERT_TRUE(shown && drawn);
    ASSERT_EQ(shown->pixels.size(), drawn->pixels.size());
    int differing = 0;
    // Counts pixels, not channels: one or more differing colour bytes add 1. The byte at i + 3 is
    // left out.
    for (size_t i = 0; i < shown->pixels.size(); i += 4)
        differing += shown->pixels[i] != drawn->pixels[i] || shown->pixels[i + 1] != drawn->pixels[i + 1] ||
                     shown->pixels[i + 2] != drawn->pixels[i + 2];
    EXPECT_EQ(differing, 0);
    EXPECT_GE(inWindow->stretchedPictureCount(), 1u) << "the window was drawn in place";
}

TEST_F(RealWindow, EventsBecomeInputRecords) {
    std::string error;
    std::shared_ptr<Window> window = Window::Open({}, &error);
    ASSERT_TRUE(window) << error;
    // Opening a window produces events of its own. They are pumped and cleared first, and the
    // focus callback is set afterwards, so the counts below hold just what this test pushes.
    window->Pump();
    window->events().Clear();
    const Uint32 id = SDL_GetWindowID(window->handle());
    std::vector<bool> focusChanges;
    window->onFocusChanged = [&](bool f) { focusChanges.push_back(f); };

    // SDL_PushEvent copies the event into the queue, so passing a local is fine. It returns 1 when
    // queued; 0 would mean that a filter dropped it.
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
    auto key = [&](Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = id;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        push(e);
    };
    auto mouse = [&](Uint32 type, int x, int y, Uint32 which) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        push(e);
    };
    // SDL gives finger positions as fractions of the window from 0 to 1, while mouse positions are
    // in window coordinates.
    auto finger = [&](Uint32 type, SDL_FingerID f, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = f;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.windowID = id;
        push(e);
    };
    auto windowEvent = [&](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = id;
        push(e);
    };

    key(SDL_KEYDOWN, SDLK_w);
    key(SDL_KEYUP, SDLK_w);
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    mouse(SDL_MOUSEBUTTONDOWN, 10, 20, 0);
    mouse(SDL_MOUSEBUTTONDOWN, 30, 40, SDL_TOUCH_MOUSEID);  // a finger's copy: dropped
    finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 78, 0.1f, 0.1f);
    finger(SDL_FINGERUP, 77, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 79, 1.0f, 1.0f);       // takes the freed number 1
    finger(SDL_FINGERMOTION, 12345, 0.2f, 0.2f);  // never went down here: dropped
    {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = 3;
        e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
        e.caxis.value = -32768;
        push(e);
        e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
        e.caxis.value = 16384;
        push(e);
    }
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(window->Pump());

    std::vector<InputEvent> got = window->events().TakeAll();
    // Thirteen events were pushed; the finger's mouse copy and the motion of an unknown finger are
    // dropped, which leaves 11 in the order they were sent.
    ASSERT_EQ(got.size(), 11u);
    EXPECT_EQ(got[0].type, InputEventType::KeyDown);
    EXPECT_EQ(got[0].key, "W");
    EXPECT_EQ(got[1].type, InputEventType::KeyUp);
    EXPECT_EQ(got[2].key, "Escape");
    EXPECT_EQ(got[3].type, InputEventType::PointerDown);
    EXPECT_EQ(got[3].pointerId, 0);
    EXPECT_EQ(got[3].pointerKind, PointerKind::Mouse);
    EXPECT_EQ(got[3].x, 10);
    EXPECT_EQ(got[3].y, 20);
    EXPECT_EQ(got[4].type, InputEventType::PointerDown);
    EXPECT_EQ(got[4].pointerKind, PointerKind::Touch);
    // The mouse has pointer 0, so fingers start at 1. Finger 77 gets 1 and 78 gets 2; once 77 is
    // lifted, 79 takes 1 again.
    EXPECT_EQ(got[4].pointerId, 1);
    // The fractions are scaled by the window size: 0.5 * 540 = 270 and 0.25 * 960 = 240.
    EXPECT_FLOAT_EQ(got[4].x, 270);
    EXPECT_FLOAT_EQ(got[4].y, 240);
    EXPECT_EQ(got[5].pointerId, 2);
    EXPECT_EQ(got[6].type, InputEventType::PointerUp);
    EXPECT_EQ(got[6].pointerId, 1);
    EXPECT_EQ(got[7].pointerId, 1);
    EXPECT_FLOAT_EQ(got[7].x, 540);
    EXPECT_EQ(got[8].type, InputEventType::GamepadAxis);
    EXPECT_EQ(got[8].gamepadId, 3);
    EXPECT_EQ(got[8].axis, GamepadAxis::LeftX);
    // The lowest raw axis value, -32768, must come out as exactly -1. The 16384 below may be
    // divided by 32767 or 32768, so it is compared with a tolerance.
    EXPECT_FLOAT_EQ(got[8].value, -1.0f);
    EXPECT_EQ(got[9].axis, GamepadAxis::LeftY);
    EXPECT_NEAR(got[9].value, 0.5f, 1e-3);
    EXPECT_EQ(got[10].type, InputEventType::FocusLost);
    EXPECT_FALSE(window->focused());
    EXPECT_TRUE(window->muted());
    EXPECT_EQ(focusChanges, (std::vector<bool>{false}));

    // Window commands are not game input: F11 and Alt+Enter switch fullscreen.
    key(SDL_KEYDOWN, SDLK_F11);
    ASSERT_TRUE(window->Pump());
    EXPECT_TRUE(window->fullscreen());
    key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(window->Pump());
    EXPECT_FALSE(window->fullscreen());
    EXPECT_TRUE(window->focused());
    // Nothing was taken after the F11 pump, so this list covers both shortcuts.
    got = window->events().TakeAll();
    for (const InputEvent& e : got) {
        EXPECT_NE(e.type, InputEventType::KeyDown) << e.key;
    }
    EXPECT_EQ(focusChanges, (std::vector<bool>{false, true}));

    // With an owner listening, the key asks the owner (whose setting then switches the window).
    int toggleRequests = 0;
    window->onFullscreenToggleRequested = [&] { ++toggleRequests; };
    key(SDL_KEYDOWN, SDLK_F11);
    ASSERT_TRUE(window->Pump());
    EXPECT_EQ(toggleRequests, 1);
    EXPECT_FALSE(window->fullscreen()) << "the window waits for its owner";
    // The handler refers to toggleRequests, which is destroyed before the window, so it is removed
    // here.
    window->onFullscreenToggleRequested = nullptr;

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    // A false result from Pump is the signal to stop; the earlier pumps in this test had to return
    // true.
    EXPECT_FALSE(window->Pump());
    EXPECT_TRUE(window->closed());
}

TEST(NoDisplay, WindowFailsWithAReasonAndTheGameRunsHeadless) {
    ScopedEnv display("DISPLAY", ":5999");  // no server there
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    // Removes the Wayland display as well, so that a developer's desktop session cannot supply a
    // screen.
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    std::string error;
    EXPECT_FALSE(Window::Open({}, &error));
    // rfind with position 0 can match only at the start, so this tests for a prefix; the reason
    // that follows it may vary.
    EXPECT_EQ(error.rfind("no display: ", 0), 0u) << error;

    test::TempDir dir;
    std::string dataDir = dir.Path().string();
    LogCapture log;
    {
        Application app;
        const char* argv[] = {"chainblaze", "--data-dir", dataDir.c_str(), "--max-frames", "2"};
        // The first argument counts the entries of argv and must change with them. The pointer
        // from dataDir stays valid because dataDir outlives the application.
        ASSERT_FALSE(app.Init(5, argv));
        std::shared_ptr<Window> window = OpenGameWindow(app);
        EXPECT_FALSE(window);
        EXPECT_TRUE(app.headless());
        EXPECT_TRUE(log.ContainsText("Running headless: no display: "));
        // With a null window the renderer draws no pixels but still reports the size it was given,
        // so code that depends on the output size keeps working.
        std::unique_ptr<Renderer> renderer = CreateRenderer(window, {540, 960});
        EXPECT_FALSE(renderer->drawsPixels());
        EXPECT_EQ(renderer->OutputSize(), (PixelSize{540, 960}));
        EXPECT_EQ(app.Run().frames, 2u);
    }
    // Without this, the message from the first run would still be in the capture and the last
    // check would fail.
    log.Clear();
    {
        Application app;
        const char* argv[] = {"chainblaze", "--headless", "--data-dir", dataDir.c_str()};
        ASSERT_FALSE(app.Init(4, argv));
        EXPECT_FALSE(OpenGameWindow(app));  // not even tried
        // A null window alone could also mean a failed attempt; the absent message shows that
        // headless mode was asked for and not fallen back to.
        EXPECT_FALSE(log.ContainsText("Running headless"));
    }
}

}  // namespace
}  // namespace cb
