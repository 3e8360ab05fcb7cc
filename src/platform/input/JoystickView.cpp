/*
 * Draws the base and handle pictures of joysticks held by a pointer, as an overlay pass of the
 * render system. Each draw reads the live joysticks' layout positions and maps them to pixels of
 * the current output, so a resize needs no extra step here.
 */
#include "platform/input/JoystickView.h"

#include <algorithm>

#include "platform/app/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Joystick.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteLibrary.h"

namespace cb {

std::shared_ptr<JoystickView> JoystickView::Attach(RenderSystem& render) {
    auto view = std::make_shared<JoystickView>(render);
    // The pass captures the shared pointer, so the view lives as long as the pass does, even if
    // the caller drops the returned one.
    view->_pass = render.AddOverlayPass([view](Renderer& out) { view->Draw(out); });
    return view;
}

void JoystickView::Detach() {
    if (_pass == 0) return;
    int pass = _pass;
    _pass = 0;
    _render.RemoveOverlayPass(pass);  // may drop the last owner of this view: nothing after this
}

float JoystickView::LayoutScale(PixelSize output) {
    return std::min(static_cast<float>(output.width) / kLayoutWidth,
                    static_cast<float>(output.height) / kLayoutHeight);
}

Vec2 JoystickView::LayoutToPixel(Vec2 layout, PixelSize output) {
    const float s = LayoutScale(output);
    // Reverses the input system's mapping when both use the same size: (540, 1440) on 540 × 960
    // gives pixel (270, 240).
    return {layout.x * s, static_cast<float>(output.height) - layout.y * s};
}

void JoystickView::Draw(Renderer& out) {
    const PixelSize size = out.OutputSize();
    const float scale = LayoutScale(size);
    if (!(scale > 0)) return;
    const World& world = _render.engine().world;
    for (const Joystick* j : Joystick::Live()) {
        // The live list is shared by all worlds, so joysticks of another engine's world are
        // skipped.
        if (!j->dragging || !j->isActiveAndEnabled() || &j->gameObject().world() != &world) continue;
        DrawPicture(out, baseSprite, LayoutToPixel(j->centre, size), scale);
        DrawPicture(out, handleSprite, LayoutToPixel(j->handle, size), scale);
    }
}

void JoystickView::DrawPicture(Renderer& out, const std::string& name, Vec2 centrePixel, float scale) {
    const Sprite* sprite = _render.sprites().Find(name);  // a missing picture is logged once there
    if (!sprite || sprite->image.empty()) return;
    const float w = static_cast<float>(sprite->width()) * scale;
    const float h = static_cast<float>(sprite->height()) * scale;
    SpriteDraw d;
    d.sprite = sprite;
    // Picture pixels count as layout units: a 200-pixel-wide picture at scale 0.5 is drawn 100
    // wide, starting 50 left of the centre.
    d.dst = {centrePixel.x - w * 0.5f, centrePixel.y - h * 0.5f, w, h};
    out.DrawSprite(d);
}

}  // namespace cb
