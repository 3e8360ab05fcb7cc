/*
 * Draws a string on a UI node by laying it out at the pixel size the node ends up with on screen
 * and sending each run of one colour to the renderer. Draw resolves the font, derives the pixel
 * size and wrapping width, and calls LayOut when these, the string or the rich-text flag differ
 * from the stored key. The stored lines are then placed by alignment, with pixel measures divided
 * back into the node's local units. PreferredSize breaks the text on its own at the unscaled font
 * size and leaves the stored lines alone.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/anim/AnimProperties.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/UiDrawContext.h"

namespace cb {

namespace {

// Character widths by font, pixel size and code point, shared by every text.
float CachedAdvance(const Font& font, int pixelSize, char32_t cp) {
    static std::unordered_map<uint64_t, float> cache;
    // The low 21 bits hold any Unicode code point, the pixel size starts at bit 21 and the font's
    // id at bit 32, so a size must stay below 2048 to keep out of the id's bits.
    const uint64_t key = (font.id() << 32) | (static_cast<uint64_t>(pixelSize) << 21) | (cp & 0x1FFFFF);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    const float a = static_cast<float>(FontLibrary::GlyphAdvance(font, pixelSize, cp));
    cache.emplace(key, a);
    return a;
}

FontLibrary* DefaultFonts() {
    RenderSystem* render = RenderSystem::Current();
    return render ? &render->fonts() : nullptr;
}

}  // namespace

void Text::Register() {
    ComponentRegistry::Instance()
        .Register<Text>("Text")
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("color", &Text::color)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("richText", &Text::richText)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("overflow", &Text::overflow)
        .Field("font", &Text::font)
        .Field("raycastTarget", &Text::raycastTarget);

    auto& props = AnimProperties::Instance();
    props.Colour<Text>("Text", "color", &Text::color);
    // Alpha is a property of its own, so a fade can be animated while red, green and blue stay as
    // they are.
    props.Float<Text>(
        "Text", "alpha", [](const Text& t) { return t.color.a; }, [](Text& t, float v) { t.color.a = v; });
}

const Font* Text::ResolveFont(FontLibrary* fonts) {
    if (!fonts) return nullptr;
    // The library is compared as well as the name, because a font pointer belongs to the library
    // that returned it. A null result is remembered too and not looked up again until one of the
    // two changes.
    if (_fontLibrary != fonts || _fontName != font) {
        _font = fonts->Find(font.empty() ? kDefaultFontName : std::string_view(font));
        _fontLibrary = fonts;
        _fontName = font;
    }
    return _font;
}

void Text::LayOut(const Key& key) {
    _key = key;
    // The key's font must not be null; Draw returns before this when none was found.
    const Font& f = *key.font;
    const int px = key.pixelSize;
    TextLayoutOptions options;
    options.richText = key.richText;
    options.maxWidth = static_cast<float>(key.widthPx);
    _lines = BreakTextLines(key.text, options, [&](char32_t cp) { return CachedAdvance(f, px, cp); });
    _lineHeight = FontLibrary::LineHeight(f, px);
    ++_layoutCount;
}

Vec2 Text::PreferredSize(float maxWidth) {
    // Before the first lookup no library is stored, so the current render system's fonts are used;
    // after that the stored one keeps ResolveFont from searching again.
    const Font* f = ResolveFont(_fontLibrary ? _fontLibrary : DefaultFonts());
    if (!f || fontSize <= 0) return {};
    const int px = std::clamp(fontSize, 1, FontLibrary::kMaxFontPixels);
    TextLayoutOptions options;
    options.richText = richText;
    options.maxWidth = wrap && maxWidth > 0 ? maxWidth : 0;
    auto lines = BreakTextLines(text, options, [&](char32_t cp) { return CachedAdvance(*f, px, cp); });
    float w = 0;
    for (const TextLine& l : lines) w = std::max(w, l.width);
    // BreakTextLines returns at least one line, so the count minus one below cannot wrap around.
    // Spacing applies between lines only: three lines of height 50 at spacing 1.2 take 50 * 1.2 *
    // 2 + 50 = 170.
    const float lineHeight = static_cast<float>(FontLibrary::LineHeight(*f, px));
    const float h =
        text.empty() ? 0 : lineHeight * lineSpacing * static_cast<float>(lines.size() - 1) + lineHeight;
    return {w, h};
}

void Text::Draw(UiDrawContext& ctx) {
    const RectTransform* rt = rectTransform();
    if (!rt || text.empty() || fontSize <= 0 || color.a <= 0) return;
    const Font* f = ResolveFont(ctx.fonts());
    if (!f) return;
    const UiMatrix& m = rt->canvasMatrix();
    // hypot gives the node's scale even when it is turned, where a and d alone would shrink.
    // Scales near zero return here, ahead of the divisions by pxPerUnitX and pxPerUnitY.
    const float nodeX = std::hypot(m.a, m.c), nodeY = std::hypot(m.b, m.d);
    if (nodeX < 1e-6f || nodeY < 1e-6f) return;
    const float pxPerUnitX = ctx.scale() * nodeX, pxPerUnitY = ctx.scale() * nodeY;
    // The vertical scale alone sets the size: fontSize 40 at canvas scale 1.5 on a node scaled by
    // 2 gives 120 pixels.
    const int px = std::clamp(static_cast<int>(std::lround(static_cast<float>(fontSize) * pxPerUnitY)), 1,
                              FontLibrary::kMaxFontPixels);
    const UiRect r = rt->rect();
    // At least 1 when wrapping, because 0 means no wrapping and a node of no width would otherwise
    // get one endless line.
    const int widthPx = wrap ? std::max(1, static_cast<int>(std::lround(r.width * pxPerUnitX))) : 0;
    // Compared field by field so an unchanged text costs no copy.
    if (_key.font != f || _key.pixelSize != px || _key.widthPx != widthPx || _key.richText != richText ||
        _key.text != text) {
        Key key;
        key.text = text;
        key.font = f;
        key.pixelSize = px;
        key.widthPx = widthPx;
        key.richText = richText;
        LayOut(key);
    }
    if (_lines.empty()) return;

    // Every way out after this point must restore the state, or the clip would stay on for
    // whatever is drawn next.
    UiDrawContext::State saved = ctx.state();
    if (overflow == Overflow::Clip) {
        ctx.PushClip(rt->CanvasBounds());
        if (ctx.clip()->width <= 0 || ctx.clip()->height <= 0) {
            ctx.Restore(saved);
            return;
        }
    }
    const std::optional<RectI> clip = ctx.clipPixels();

    const int a = static_cast<int>(alignment);
    // Read as a 3 by 3 grid: 5 gives column 2 and row 1, the middle right. Values outside 0 to 8
    // are clamped to the nearest corner.
    const int col = std::clamp(a, 0, 8) % 3, row = std::clamp(a, 0, 8) / 3;
    const float hShare = col * 0.5f;
    const float step = static_cast<float>(_lineHeight) * lineSpacing / pxPerUnitY;  // local units
    const float lineH = static_cast<float>(_lineHeight) / pxPerUnitY;
    const float total = step * static_cast<float>(_lines.size() - 1) + lineH;
    // Local y grows upwards, so the block hangs down from top and later lines subtract from it.
    float top = r.y + r.height;  // upper
    if (row == 1) top = r.center().y + total * 0.5f;
    if (row == 2) top = r.y + total;

    TextDraw d;
    d.font = f;
    d.pixelSize = px;
    d.anchor = {0, 0};
    for (size_t i = 0; i < _lines.size(); ++i) {
        const TextLine& line = _lines[i];
        if (line.runs.empty()) continue;
        const float lineTop = top - step * static_cast<float>(i);
        // A line of 120 pixels at 2 pixels per unit is 60 units wide; centred in a width of 200 it
        // starts 70 units in.
        const float left = r.x + (r.width - line.width / pxPerUnitX) * hShare;
        Vec2 p = ctx.ToScreen(m.Apply({left, lineTop}));
        p = {std::round(p.x), std::round(p.y)};
        if (clip && (p.y >= static_cast<float>(clip->y + clip->h) ||
                     p.y + static_cast<float>(_lineHeight) <= static_cast<float>(clip->y)))
            continue;  // wholly outside the clip (a long list in a scroll view)
        for (const TextRun& run : line.runs) {
            Color c = color;
            // The tag's alpha is multiplied by the text's own, so fading the text fades its tagged
            // runs too.
            if (run.color) c = {run.color->r, run.color->g, run.color->b, run.color->a * color.a};
            c = ctx.Faded(c);
            if (c.a <= 0) continue;
            d.text = run.text;
            // The run's offset is already in pixels and is rounded separately, so each run starts
            // on a whole pixel.
            d.position = {p.x + std::round(run.x), p.y};
            d.color = c;
            ctx.renderer().DrawText(d);
        }
    }
    ctx.Restore(saved);
}

}  // namespace cb
