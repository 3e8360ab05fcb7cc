// What a UI element draws with during the canvas walk: the renderer, the canvas (for canvas units
// → output pixels), the alpha inherited from the CanvasGroups above it and the clip of the
// RectMasks above it. Elements describe their pictures in their node's local space (the space of
// RectTransform::rect(), pivot at the origin) and the context turns them into output pixels,
// rotated and scaled with the node.
#pragma once

#include <optional>

#include "platform/core/Math.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiGeometry.h"

namespace cb {

class Canvas;
class FontLibrary;
class RectTransform;
class SpriteLibrary;
struct Sprite;

class UiDrawContext {
public:
    UiDrawContext(Renderer& out, const Canvas& canvas, SpriteLibrary* sprites, FontLibrary* fonts);

    Renderer& renderer() const { return _out; }
    const Canvas& canvas() const { return _canvas; }
    // Output pixels per canvas unit.
    float scale() const { return _scale; }
    SpriteLibrary* sprites() const { return _sprites; }
    FontLibrary* fonts() const { return _fonts; }

    // Product of the alphas of the CanvasGroups above (and on) the node being drawn.
    float alpha() const { return _state.alpha; }
    // `c` with the inherited alpha applied.
    Color Faded(Color c) const {
        c.a *= _state.alpha;
        return c;
    }
    // The clip in canvas units (intersection of the masks above), or none.
    const std::optional<UiRect>& clip() const { return _state.clip; }
    // The clip in output pixels, or none.
    std::optional<RectI> clipPixels() const;

    // Canvas-unit rectangle (upright) → output-pixel rectangle (y down).
    RectF ToScreen(const UiRect& canvasRect) const;
    Vec2 ToScreen(Vec2 canvasPoint) const;

    // Draws `src` of `sprite` (whole sprite when empty) over `localRect` of `node`, turned and
    // scaled with the node (about its pivot). The colour is faded by the inherited alpha here.
    void DrawSprite(const RectTransform& node, const UiRect& localRect, const Sprite& sprite,
                    std::optional<RectI> src, Color color, bool flipX = false);
    // Where DrawSprite puts `localRect` of an upright, unmirrored node: whole output pixels; none
    // when the node is turned or mirrored (or the box is empty).
    std::optional<RectF> UprightPixels(const RectTransform& node, const UiRect& localRect) const;
    // A flat colour over `localRect` of `node` (turned with the node when it is turned).
    void FillRect(const RectTransform& node, const UiRect& localRect, Color color);

    // --- used by the canvas walk ---
    struct State {
        float alpha = 1;
        std::optional<UiRect> clip;
    };
    const State& state() const { return _state; }
    void MultiplyAlpha(float a) { _state.alpha *= Clamp01(a); }
    // Narrows the clip to `canvasRect` (intersecting with the current one) and applies it.
    void PushClip(const UiRect& canvasRect);
    // Puts back a state saved with state() and applies its clip.
    void Restore(const State& saved);
    // Clears the renderer's clip (end of the canvas).
    void Finish();

private:
    void ApplyClip();
    Renderer& _out;
    const Canvas& _canvas;
    SpriteLibrary* _sprites;
    FontLibrary* _fonts;
    float _scale = 1;
    State _state;
    const Sprite* _white = nullptr;
};

}  // namespace cb
