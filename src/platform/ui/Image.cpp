#include "platform/ui/Image.h"

#include <algorithm>
#include <array>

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
    props.Float<UiImage>(
        "Image", "alpha", [](const UiImage& i) { return i.color.a; },
        [](UiImage& i, float v) { i.color.a = v; });
    props.Float<UiImage>("Image", "fillAmount", &UiImage::fillAmount);
}

const Sprite* UiImage::ResolveSprite(UiDrawContext& ctx) {
    SpriteLibrary* library = ctx.sprites();
    if (!library || sprite.empty()) return nullptr;
    if (_resolvedLibrary != library || _resolvedGeneration != library->generation() ||
        _resolvedName != sprite) {
        _resolved = library->Find(sprite);
        _resolvedLibrary = library;
        _resolvedGeneration = library->generation();
        _resolvedName = sprite;
    }
    return _resolved;
}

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
        ctx.FillRect(*rt, r, color);
        return;
    }
    const Sprite* s = ResolveSprite(ctx);
    if (!s || s->image.empty()) return;
    const float sw = static_cast<float>(s->width()), sh = static_cast<float>(s->height());

    if (imageType == Type::Sliced && border.size() >= 4) {
        DrawSliced(ctx, *rt, *s);
        return;
    }
    if (preserveAspect && r.width > 0 && r.height > 0) {
        // The largest box of the sprite's shape inside the rectangle, centred.
        const float k = std::min(r.width / sw, r.height / sh);
        const Vec2 c = r.center();
        r = {c.x - sw * k * 0.5f, c.y - sh * k * 0.5f, sw * k, sh * k};
    }
    if (imageType == Type::Filled) {
        const float amount = Clamp01(fillAmount);
        if (amount <= 0) return;
        const int srcW = std::clamp(static_cast<int>(std::lround(sw * amount)), 0, s->width());
        if (srcW <= 0) return;
        const float w = r.width * amount;
        if (fillOrigin == FillOrigin::Left) {
            ctx.DrawSprite(*rt, {r.x, r.y, w, r.height}, *s, RectI{0, 0, srcW, s->height()}, color);
        } else {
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
    const int br = std::clamp(static_cast<int>(std::lround(border[2])), 0, sw - bl);
    const int bt = std::clamp(static_cast<int>(std::lround(border[3])), 0, sh - bb);
    const float k = borderScale > 0 ? borderScale : 1;
    float L = bl * k, R = br * k, B = bb * k, T = bt * k;
    // Borders wider (taller) than the rectangle shrink in proportion.
    if (L + R > r.width && L + R > 0) {
        const float f = r.width / (L + R);
        L *= f;
        R *= f;
    }
    if (B + T > r.height && B + T > 0) {
        const float f = r.height / (B + T);
        B *= f;
        T *= f;
    }
    // Local columns left → right, rows bottom → top; sprite columns left → right, rows top → down.
    const std::array<float, 4> xs{r.x, r.x + L, r.x + r.width - R, r.x + r.width};
    const std::array<float, 4> ys{r.y, r.y + B, r.y + r.height - T, r.y + r.height};
    const std::array<int, 4> sxs{0, bl, sw - br, sw};
    const std::array<int, 4> sys{sh, sh - bb, bt, 0};  // sprite y of each local row edge
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const UiRect piece{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
            const RectI src{sxs[col], sys[row + 1], sxs[col + 1] - sxs[col], sys[row] - sys[row + 1]};
            if (piece.width <= 0 || piece.height <= 0 || src.w <= 0 || src.h <= 0) continue;
            ctx.DrawSprite(rt, piece, s, src, color);
        }
    }
}

}  // namespace cb
