// Everything a run needs around the engine, put together in one place: the physics world, the
// renderer (window or offscreen/null), input, the audio device, screenshots and the four run-long
// managers on their persistent object. Asset bytes come from the resource manager's archive once
// the start-up routine has opened it.
#pragma once

#include <memory>

#include "platform/app/Application.h"

namespace cb {

class PhysicsWorld;
class RenderSystem;
class ScreenshotService;
class InputSystem;
class AudioDevice;
class Window;
class UiSystem;

class GameRuntime {
public:
    explicit GameRuntime(Application& app);
    ~GameRuntime();
    GameRuntime(const GameRuntime&) = delete;
    GameRuntime& operator=(const GameRuntime&) = delete;

    InputSystem* input() { return _input.get(); }
    UiSystem* ui() { return _ui.get(); }

private:
    void CreateManagers();

    Application& _app;
    std::shared_ptr<Window> _window;
    std::unique_ptr<PhysicsWorld> _physics;
    std::unique_ptr<RenderSystem> _render;
    std::unique_ptr<ScreenshotService> _screenshots;
    std::unique_ptr<InputSystem> _input;
    std::unique_ptr<UiSystem> _ui;
    std::unique_ptr<AudioDevice> _audio;
    int _keysHook = 0;
    int _movementHook = 0;
};

}  // namespace cb
