// Draws the floating joystick while a pointer holds it: the base picture ("UI_Joystick_Base")
// centred where the pointer went down and the handle picture ("UI_Joystick_Handle") at the handle,
// which the joystick keeps within its radius. Nothing is drawn while no pointer holds it, so keys
// and gamepad sticks steer without a picture on screen.
//
// It is an overlay pass of the render system, drawn over the world into whichever renderer draws
// the frame (screenshots included). Joystick positions are layout positions on the 1080 × 1920
// reference canvas (see InputSystem); the pictures are drawn at one picture pixel per layout unit,
// scaled with the canvas like every other layout size.
//
//   JoystickView::Attach(render);  // from then on, for as long as the render system lives
#pragma once

#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/Renderer.h"

namespace cb {

class RenderSystem;

class JoystickView {
public:
    // Adds a view to `render`'s overlay passes. The pass keeps the view alive; the returned pointer
    // may be dropped, or kept to change the pictures or to Detach (but not past the render system).
    static std::shared_ptr<JoystickView> Attach(RenderSystem& render);
    // Takes the view out of the render system's passes (again is harmless).
    void Detach();
    bool attached() const { return _pass != 0; }

    std::string baseSprite = "UI_Joystick_Base";
    std::string handleSprite = "UI_Joystick_Handle";

    // Draws every held joystick of the render system's world into `out`.
    void Draw(Renderer& out);

    // A layout position (origin bottom-left, y up) as a pixel position of `output` (origin
    // top-left, y down): the inverse of InputSystem::PixelToLayout for a screen of that size.
    static Vec2 LayoutToPixel(Vec2 layout, PixelSize output);
    // Output pixels per layout unit.
    static float LayoutScale(PixelSize output);

    explicit JoystickView(RenderSystem& render) : _render(render) {}

private:
    void DrawPicture(Renderer& out, const std::string& name, Vec2 centrePixel, float scale);

    RenderSystem& _render;
    int _pass = 0;
};

}  // namespace cb
