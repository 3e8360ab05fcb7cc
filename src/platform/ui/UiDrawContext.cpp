/*
 * Turns rectangles in a node's local space into renderer calls in output pixels, applying the
 * inherited alpha and clip on the way. Points go through the node's canvas matrix, then through
 * the canvas scale and a vertical flip, as canvas y runs up and pixel y down. Upright shapes are
 * snapped to whole pixels, while turned ones keep fractional positions. The walk saves state()
 * before it descends, narrows it with MultiplyAlpha and PushClip, hands it back through Restore,
 * and calls Finish at the end.
 */
#include "platform/ui/UiDrawContext.h"

#include <cmath>

#include "platform/render/SpriteLibrary.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace cb {

namespace {
// A 1 × 1 white picture: flat colours that turn with their node are drawn with it.
constexpr const char* kWhiteSprite = "#ui-white-pixel";
}  // namespace

// The scale is read once here, so a context is good only while the canvas keeps its scale factor.
UiDrawContext::UiDrawContext(Renderer& out, const Canvas& canvas, SpriteLibrary* sprites, FontLibrary* fonts)
    : _out(out), _canvas(canvas), _sprites(sprites), _fonts(fonts), _scale(canvas.scaleFactor()) {}

// The top edge in canvas space becomes the pixel y: at height 1080 and scale 2, {10, 20, 100, 50}
// becomes {20, 940, 200, 100}.
RectF UiDrawContext::ToScreen(const UiRect& r) const {
    const float h = _canvas.screenSize().y;
    return {r.x * _scale, h - (r.y + r.height) * _scale, r.width * _scale, r.height * _scale};
}

Vec2 UiDrawContext::ToScreen(Vec2 p) const {
    return _canvas.CanvasToScreen(p);
}

std::optional<RectI> UiDrawContext::clipPixels() const {
    if (!_state.clip) return std::nullopt;
    const RectF f = ToScreen(*_state.clip);
    const int x0 = static_cast<int>(std::lround(f.x)), y0 = static_cast<int>(std::lround(f.y));
    const int x1 = static_cast<int>(std::lround(f.x + f.w)), y1 = static_cast<int>(std::lround(f.y + f.h));
    return RectI{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void UiDrawContext::DrawSprite(const RectTransform& node, const UiRect& localRect, const Sprite& sprite,
                               std::optional<RectI> src, Color color, bool flipX) {
    // Written as a negated comparison so that NaN sizes are refused too.
    if (!(localRect.width > 0) || !(localRect.height > 0)) return;
    color = Faded(color);
    if (color.a <= 0) return;
    const UiMatrix& m = node.canvasMatrix();
    const float sx = std::hypot(m.a, m.c), sy = std::hypot(m.b, m.d);
    if (sx < 1e-6f || sy < 1e-6f) return;
    // A negative determinant means the node is flipped. That is drawn as a horizontal flip plus a
    // turn: a = 1, d = -1 (upside down) becomes flipX with a half turn.
    const bool mirrored = m.a * m.d - m.b * m.c < 0;
    // The turn of the node's x axis (counter-clockwise in canvas space, y up).
    float degrees = (mirrored ? std::atan2(-m.c, -m.a) : std::atan2(m.c, m.a)) * kRad2Deg;
    // Rounding noise in the matrix must not push an upright node off the whole-pixel path.
    if (std::fabs(degrees) < 1e-3f) degrees = 0;

    const Vec2 centre = ToScreen(m.Apply(localRect.center()));
    const float w = localRect.width * sx * _scale, h = localRect.height * sy * _scale;
    SpriteDraw d;
    d.sprite = &sprite;
    d.src = src;
    d.color = color;
    // A flip asked for by the caller and a mirrored node cancel each other out.
    d.flipX = flipX != mirrored;
    if (degrees == 0) {
        // Upright: whole pixels, so neighbouring pieces (nine-slice) meet without seams.
        const float x0 = std::round(centre.x - w * 0.5f), x1 = std::round(centre.x + w * 0.5f);
        const float y0 = std::round(centre.y - h * 0.5f), y1 = std::round(centre.y + h * 0.5f);
        if (x1 <= x0 || y1 <= y0) return;
        d.dst = {x0, y0, x1 - x0, y1 - y0};
    } else {
        d.dst = {centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
        // Turning about the middle is enough, because the centre has already been moved by the
        // node's own transform.
        d.center = {w * 0.5f, h * 0.5f};
        d.angle = -degrees;  // the renderer turns clockwise on screen (y down)
    }
    _out.DrawSprite(d);
}

// Uses the same rounding as the upright branch of DrawSprite; the two must change together.
std::optional<RectF> UiDrawContext::UprightPixels(const RectTransform& node, const UiRect& localRect) const {
    const UiMatrix& m = node.canvasMatrix();
    if (!m.IsAxisAligned() || !(m.a > 0) || !(m.d > 0)) return std::nullopt;
    const Vec2 centre = ToScreen(m.Apply(localRect.center()));
    const float w = localRect.width * m.a * _scale, h = localRect.height * m.d * _scale;
    const float x0 = std::round(centre.x - w * 0.5f), x1 = std::round(centre.x + w * 0.5f);
    const float y0 = std::round(centre.y - h * 0.5f), y1 = std::round(centre.y + h * 0.5f);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return RectF{x0, y0, x1 - x0, y1 - y0};
}

void UiDrawContext::FillRect(const RectTransform& node, const UiRect& localRect, Color color) {
    if (!(localRect.width > 0) || !(localRect.height > 0)) return;
    const UiMatrix& m = node.canvasMatrix();
    if (m.IsAxisAligned()) {
        const Color c = Faded(color);
        if (c.a <= 0) return;
        // Taking the bounds of the transformed corners keeps the size positive for a mirrored
        // node.
        const RectF f = ToScreen(BoundsOf(Corners(m, localRect)));
        const float x0 = std::round(f.x), x1 = std::round(f.x + f.w);
        const float y0 = std::round(f.y), y1 = std::round(f.y + f.h);
        _out.FillRect({x0, y0, x1 - x0, y1 - y0}, c);
        return;
    }
    if (!_white && _sprites) {
        // Looked up before it is added, as an earlier context may have put it in the library
        // already. Without a library a turned fill draws nothing.
        _white = _sprites->Loaded(kWhiteSprite);  // made here, never in the archive
        if (!_white) _white = _sprites->Add(kWhiteSprite, Image(1, 1, Rgba{255, 255, 255, 255}));
    }
    // Passes the colour unfaded, since DrawSprite fades it; at alpha 0.5 fading twice would give
    // 0.25.
    if (_white) DrawSprite(node, localRect, *_white, std::nullopt, color);
}

void UiDrawContext::PushClip(const UiRect& canvasRect) {
    _state.clip = _state.clip ? _state.clip->Intersect(canvasRect) : canvasRect;
    ApplyClip();
}

void UiDrawContext::Restore(const State& saved) {
    // Compared before _state is overwritten, so the renderer is only called when the clip differs.
    const bool clipChanged = saved.clip != _state.clip;
    _state = saved;
    if (clipChanged) ApplyClip();
}

void UiDrawContext::Finish() {
    if (_state.clip) _out.SetClip(std::nullopt);
    _state = {};
}

void UiDrawContext::ApplyClip() {
    _out.SetClip(clipPixels());
}

}  // namespace cb
