/*
 * Draws a UI picture by one of four paths: a flat fill when no sprite is named, a nine-slice, a
 * cut fill, or a stretched copy. The nine-slice path first asks ComposedSlice for a ready-made
 * picture and otherwise draws up to nine stretched pieces. Composed pictures are found first in
 * the image's own cache, then on a shelf shared by the images of one sprite library. Sprite
 * pointers are kept between draws, so each cache also stores the library's generation and stops
 * using its pointers once that number moves.
 */
#include "platform/ui/Image.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <map>

#include "platform/anim/AnimProperties.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/UiDrawContext.h"

namespace cb {

void UiImage::Register() {
    ComponentRegistry::Instance()
        .Register<UiImage>("Image")
        .Field("sprite", &UiImage::sprite)
        .Field("color", &UiImage::color)
        .Field("raycastTarget", &UiImage::raycastTarget)
        .Field("imageType", &UiImage::imageType)
        .Field("border", &UiImage::border)
        .Field("borderScale", &UiImage::borderScale)
        .Field("fillAmount", &UiImage::fillAmount)
        .Field("fillOrigin", &UiImage::fillOrigin)
        .Field("preserveAspect", &UiImage::preserveAspect);

    auto& props = AnimProperties::Instance();
    props.Colour<UiImage>("Image", "color", &UiImage::color);
    // Alpha is one component of `color`, so it needs a getter and setter instead of a member
    // pointer. Tracks for "color" and "alpha" on the same image write the same value, and the
    // later write wins.
    props.Float<UiImage>(
        "Image", "alpha", [](const UiImage& i) { return i.color.a; },
        [](UiImage& i, float v) { i.color.a = v; });
    // Values outside 0 … 1 may be stored here; Draw clamps them when it uses them.
    props.Float<UiImage>("Image", "fillAmount", &UiImage::fillAmount);
}

const Sprite* UiImage::ResolveSprite(UiDrawContext& ctx) {
    SpriteLibrary* library = ctx.sprites();
    if (!library || sprite.empty()) return nullptr;
    // The pointer holds for one library, one generation and one name; a change in any of them
    // forces a new lookup. A failed lookup is remembered too, so a missing sprite costs no search
    // per draw until the library's generation changes.
    if (_resolvedLibrary != library || _resolvedGeneration != library->generation() ||
        _resolvedName != sprite) {
        _resolved = library->Find(sprite);
        _resolvedLibrary = library;
        _resolvedGeneration = library->generation();
        _resolvedName = sprite;
    }
    return _resolved;
}

// Works without a draw context, so it asks the current render system and bypasses the pointer
// cached by ResolveSprite. Without a render system, a sprite name or a match the result is zero.
Vec2 UiImage::PreferredSize() {
    RenderSystem* render = RenderSystem::Current();
    if (!render || sprite.empty()) return {};
    const Sprite* s = render->sprites().Find(sprite);
    if (!s) return {};
    return {static_cast<float>(s->width()), static_cast<float>(s->height())};
}

void UiImage::Draw(UiDrawContext& ctx) {
    const RectTransform* rt = rectTransform();
    if (!rt || color.a <= 0) return;
    UiRect r = rt->rect();
    if (sprite.empty()) {
        if (imageType == Type::Filled) {
            // The flat colour is cut by narrowing the rectangle: width 200 at 0.25 leaves 50, and
            // a right origin first moves x by the 150 cut away.
            const float w = r.width * Clamp01(fillAmount);
            if (fillOrigin == FillOrigin::Right) r.x += r.width - w;
            r.width = w;
        }
        ctx.FillRect(*rt, r, color);
        return;
    }
    const Sprite* s = ResolveSprite(ctx);
    // A named sprite that can't be found, or has no pixels, draws nothing; the flat colour is not
    // used in its place.
    if (!s || s->image.empty()) return;
    const float sw = static_cast<float>(s->width()), sh = static_cast<float>(s->height());

    // This comes before the aspect fit, so `preserveAspect` has no effect on a sliced image. With
    // fewer than four border numbers a sliced image falls through and is stretched like a simple
    // one.
    if (imageType == Type::Sliced && border.size() >= 4) {
        DrawSliced(ctx, *rt, *s);
        return;
    }
    if (preserveAspect && r.width > 0 && r.height > 0) {
        // The largest box of the sprite's shape inside the rectangle, centred.
        const float k = std::min(r.width / sw, r.height / sh);
        const Vec2 c = r.center();
        // A 50 × 50 sprite in a 200 × 100 rectangle gets k = min(4, 2) = 2, so a 100 × 100 box
        // around the centre. The fill below then cuts this box, not the full rectangle.
        r = {c.x - sw * k * 0.5f, c.y - sh * k * 0.5f, sw * k, sh * k};
    }
    if (imageType == Type::Filled) {
        const float amount = Clamp01(fillAmount);
        if (amount <= 0) return;
        // The source is cut in whole sprite pixels while the drawn width keeps the exact share. A
        // 10-pixel sprite at 0.04 rounds to 0 columns and is not drawn at all.
        const int srcW = std::clamp(static_cast<int>(std::lround(sw * amount)), 0, s->width());
        if (srcW <= 0) return;
        const float w = r.width * amount;
        if (fillOrigin == FillOrigin::Left) {
            ctx.DrawSprite(*rt, {r.x, r.y, w, r.height}, *s, RectI{0, 0, srcW, s->height()}, color);
        } else {
            // Both the box and the source columns are taken from the right end, so the visible
            // part stays in place as the amount changes.
            ctx.DrawSprite(*rt, {r.x + r.width - w, r.y, w, r.height}, *s,
                           RectI{s->width() - srcW, 0, srcW, s->height()}, color);
        }
        return;
    }
    ctx.DrawSprite(*rt, r, *s, std::nullopt, color);
}

void UiImage::DrawSliced(UiDrawContext& ctx, const RectTransform& rt, const Sprite& s) {
    const UiRect r = rt.rect();
    const int sw = s.width(), sh = s.height();
    // Borders in sprite pixels, kept inside the picture.
    const int bl = std::clamp(static_cast<int>(std::lround(border[0])), 0, sw);
    const int bb = std::clamp(static_cast<int>(std::lround(border[1])), 0, sh);
    // The right border gets only what the left one leaves: in a 40-pixel sprite, borders 30 and 20
    // become 30 and 10. This keeps the source columns in order; the top border yields to the
    // bottom one in the same way.
    const int br = std::clamp(static_cast<int>(std::lround(border[2])), 0, sw - bl);
    const int bt = std::clamp(static_cast<int>(std::lround(border[3])), 0, sh - bb);
    const float k = borderScale > 0 ? borderScale : 1;
    float L = bl * k, R = br * k, B = bb * k, T = bt * k;
    // Borders wider (taller) than the rectangle shrink in proportion.
    if (L + R > r.width && L + R > 0) {
        // With L = 30, R = 10 and a width of 20, f is 0.5 and the borders become 15 and 5, leaving
        // no middle.
        const float f = r.width / (L + R);
        L *= f;
        R *= f;
    }
    if (B + T > r.height && B + T > 0) {
        const float f = r.height / (B + T);
        B *= f;
        T *= f;
    }
    // A result here gives the rectangle's size in output pixels, and the borders are scaled by the
    // same ratio to match. Without one, the pieces below are drawn directly.
    if (const auto px = ctx.UprightPixels(rt, r)) {
        const float kx = px->w / r.width, ky = px->h / r.height;
        const int w = static_cast<int>(px->w), h = static_cast<int>(px->h);
        const int cl = static_cast<int>(std::lround(L * kx)), cr = static_cast<int>(std::lround(R * kx));
        const int rt_ = static_cast<int>(std::lround(T * ky)), rb = static_cast<int>(std::lround(B * ky));
        // The key holds what decides the composed pixels: sprite, size, source borders and output
        // borders. The tint is left out because it is applied when the picture is drawn, so
        // differently coloured images can share one.
        const std::string key =
            fmt::format("{}|{}|{}x{}|{},{},{},{}|{},{},{},{}", static_cast<const void*>(ctx.sprites()), s.id,
                        w, h, bl, bb, br, bt, cl, rb, cr, rt_);
        if (const Sprite* composed = ComposedSlice(ctx, s, key, {w, h, cl, rb, cr, rt_, bl, bb, br, bt})) {
            ctx.DrawSprite(rt, r, *composed, std::nullopt, color);
            return;
        }
    }
    // Local columns left → right, rows bottom → top; sprite columns left → right, rows top → down.
    const std::array<float, 4> xs{r.x, r.x + L, r.x + r.width - R, r.x + r.width};
    const std::array<float, 4> ys{r.y, r.y + B, r.y + r.height - T, r.y + r.height};
    const std::array<int, 4> sxs{0, bl, sw - br, sw};
    // Sprite rows count downwards and local rows upwards, hence the reversed edges. For a
    // 64-pixel-high sprite with borders of 16, row 0 (the bottom) reads from y = 48 and row 2 from
    // y = 0, both 16 high.
    const std::array<int, 4> sys{sh, sh - bb, bt, 0};  // sprite y of each local row edge
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const UiRect piece{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
            const RectI src{sxs[col], sys[row + 1], sxs[col + 1] - sxs[col], sys[row] - sys[row + 1]};
            // A zero border or a squeezed-out middle gives an empty piece, which is skipped.
            if (piece.width <= 0 || piece.height <= 0 || src.w <= 0 || src.h <= 0) continue;
            ctx.DrawSprite(rt, piece, s, src, color);
        }
    }
}

namespace {

// Composed nine-slice pictures by library, sprite, borders and pixel size.
struct SliceShelf {
    // The library generation that `pictures` belongs to; the pointers may not be used under
    // another one.
    uint64_t generation = 0;
    std::map<std::string, const Sprite*> pictures;
    // Draws in pieces so far of each look not yet composed, by any image (rows rebuilt every
    // frame show the same boxes from new images).
    std::map<std::string, int> asked;
    // Not reset when the shelf is cleared, so a new picture gets a number this shelf has not used
    // before.
    uint64_t next = 0;
};
// Looks asked for are forgotten past this many (boxes being animated ask for a new size a frame).
constexpr size_t kMaxAskedLooks = 4096;
std::map<const SpriteLibrary*, SliceShelf>& Shelves() {
    static std::map<const SpriteLibrary*, SliceShelf> shelves;
    return shelves;
}

// Nearest-pixel copy of the nine parts of `s` into a w × h picture.
Image ComposeSlices(const Sprite& s, const SliceGeometry& g) {
    Image out(g.width, g.height);
    const int sw = s.width(), sh = s.height();
    const std::array<int, 4> dx{0, g.left, g.width - g.right, g.width};
    const std::array<int, 4> dy{0, g.top, g.height - g.bottom, g.height};  // rows top → down
    const std::array<int, 4> sx{0, g.srcLeft, sw - g.srcRight, sw};
    const std::array<int, 4> sy{0, g.srcTop, sh - g.srcBottom, sh};
    for (int row = 0; row < 3; ++row) {
        const int d0 = dy[row], d1 = dy[row + 1], s0 = sy[row], s1 = sy[row + 1];
        if (d1 <= d0 || s1 <= s0) continue;
        for (int y = d0; y < d1; ++y) {
            // Spreads the source rows over the output rows by integer division: with 10 source
            // rows over 25 output rows, offset 12 reads row 4 and offset 24 reads row 9. Columns
            // work the same way.
            const int srcY = std::min(s1 - 1, s0 + (y - d0) * (s1 - s0) / (d1 - d0));
            for (int col = 0; col < 3; ++col) {
                const int e0 = dx[col], e1 = dx[col + 1], t0 = sx[col], t1 = sx[col + 1];
                if (e1 <= e0 || t1 <= t0) continue;
                for (int x = e0; x < e1; ++x) {
                    const int srcX = std::min(t1 - 1, t0 + (x - e0) * (t1 - t0) / (e1 - e0));
                    out.Set(x, y, s.image.At(srcX, srcY));
                }
            }
        }
    }
    return out;
}

}  // namespace

// Returns null while a look is still unsettled, which tells DrawSliced to draw the pieces for now.
const Sprite* UiImage::ComposedSlice(UiDrawContext& ctx, const Sprite& s, const std::string& key,
                                     const SliceGeometry& g) {
    SpriteLibrary* library = ctx.sprites();
    if (!library) return nullptr;
    // The usual path for an image at rest: same look, same generation, no search of the shelf.
    if (_slice.composed && _slice.key == key && _slice.generation == library->generation())
        return _slice.composed;
    SliceShelf& shelf = Shelves()[library];
    if (shelf.generation != library->generation()) {
        shelf.pictures.clear();  // the library dropped its sprites
        shelf.asked.clear();
        shelf.generation = library->generation();
    }
    const Sprite* found = nullptr;
    if (auto it = shelf.pictures.find(key); it != shelf.pictures.end()) {
        // A picture composed for another image is taken at once, without waiting for this image to
        // settle.
        found = it->second;
    } else {
        // Only a size that stays: count the frames this size has been drawn in a row.
        if (g.width == _slice.candidateWidth && g.height == _slice.candidateHeight) {
            ++_slice.candidateFrames;
        } else {
            _slice.candidateWidth = g.width;
            _slice.candidateHeight = g.height;
            _slice.candidateFrames = 1;
        }
        // Forgetting the counts only delays composing; pictures already made are kept.
        if (shelf.asked.size() >= kMaxAskedLooks) shelf.asked.clear();
        const int asked = ++shelf.asked[key];
        // Either count is enough. With a limit of 3, an image holding its size composes on its
        // third draw, and so does a look drawn once each by three new images, whose own counts are
        // still 1.
        if (_slice.candidateFrames < kSliceSettleFrames && asked < kSliceSettleFrames) return nullptr;
        shelf.asked.erase(key);
        found = library->Add(fmt::format("#ui-slice-{}", ++shelf.next), ComposeSlices(s, g));
        shelf.generation = library->generation();  // adding a new name keeps it; checked anyway
        shelf.pictures.emplace(key, found);
        ++_slice.compositions;
    }
    // Remembered under the key, so the next draw of this look takes the short path at the top.
    _slice.key = key;
    _slice.generation = library->generation();
    _slice.composed = found;
    return found;
}

}  // namespace cb
