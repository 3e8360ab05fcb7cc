// The UI of one engine: every frame it lays out the enabled canvases, routes pointer, key and
// gamepad input to them before the world sees it, and draws them over the world.
//
//   UiSystem ui(engine);
//   ui.Attach(render, input);   // draw as an overlay pass of `render`, take input from `input` first
//
// Input order each frame: the window's events → the UI (pointers to the top-most raycast target,
// focus keys) → the world (joystick, movement keys) for what the UI did not take.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/Math.h"
#include "platform/input/InputEvents.h"

namespace cb {

class Engine;
class RenderSystem;
class InputSystem;
class Renderer;
class UiRenderer;
class UiEventRouter;

class UiSystem {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The UI system made last and still alive.
    static UiSystem* Current() { return s_current; }

    Engine& engine() const { return _engine; }

    // Draws the canvases as an overlay pass of `render` (when given) and takes input from `input`
    // (when given) before its world handling.
    void Attach(RenderSystem* render, InputSystem* input);
    void Detach();

    // The output size the canvases are laid out for (pixels); follows the renderer's output when
    // attached to one.
    void SetScreenSize(Vec2 pixels);
    Vec2 screenSize() const { return _screen; }

    // Lays out every enabled canvas for the current screen size (only what changed is recomputed).
    void Layout();
    // Draws every enabled canvas into `out` (after Layout).
    void Draw(Renderer& out);
    // Offers one input event to the UI; true when the UI took it (the world then does not see it).
    bool Handle(const InputEvent& event);

    UiRenderer& drawing() { return *_drawing; }
    UiEventRouter& router() { return *_router; }

private:
    Engine& _engine;
    Vec2 _screen{540, 960};
    std::unique_ptr<UiRenderer> _drawing;
    std::unique_ptr<UiEventRouter> _router;
    RenderSystem* _render = nullptr;
    InputSystem* _input = nullptr;
    int _overlayPass = 0;
    uint64_t _inputLayoutFrame = ~uint64_t{0};
    UiSystem* _previous = nullptr;
    static inline UiSystem* s_current = nullptr;
};

}  // namespace cb
