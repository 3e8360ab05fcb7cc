/*
 * Turns draw calls into pixels by one of two ways: through SDL, or, with a software renderer, by
 * writing straight into the 32-bit surface it draws on. Both ways share that surface, so
 * TargetInPlace first flushes what SDL has queued, and ClearBeforeSdl carries out a postponed
 * clear before SDL draws or reads. A frame is BeginFrame, the draws, ReadPixels if wanted, then
 * Present. The frame number counted by BeginFrame dates the cached texts and stretched pictures,
 * which Present drops by age and by amount; sprite textures and words stay until ForgetTextures.
 */
#include "platform/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "platform/app/Window.h"
#include "platform/log/Log.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/SdlImage.h"
#include "platform/render/SoftBlit.h"
#include "platform/render/SpriteLibrary.h"

namespace cb {

namespace {

// Text textures not drawn for this many frames are dropped.
constexpr uint64_t kTextKeepFrames = 120;
// At most this many pixels of pictures kept at a drawn size for drawing in place (64 MB).
constexpr size_t kMaxStretchedWords = size_t{16} << 20;
// At most this many text textures are kept (the least recently drawn go first): texts that change
// every frame (counters, timers) would otherwise pile up for the whole keep time, and the software
// renderer's cost of dropping a texture grows with the number alive.
constexpr size_t kMaxTextTextures = 1024;

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

Uint8 ToByte(float v) {
    // Rounds to the nearest step, halves upwards: 0.5 gives 127.5 and so 128. An alpha of 0.999
    // gives 254.7 and so 255, which the byte tests further down treat as full alpha.
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f));
}

SDL_Color ToSdl(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

Image Mirrored(const Image& src) {
    Image out(src.width, src.height);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) out.Set(src.width - 1 - x, y, src.At(x, y));
    return out;
}

bool IsOpaque(const Image& image) {
    // Pixels are four bytes with alpha last, so the walk starts at byte 3. One alpha below 255
    // settles it, and a picture without pixels does not count as opaque.
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] != 255) return false;
    return !image.pixels.empty();
}

// The picture as 0xAARRGGBB words, optionally mirrored left-right and as a white shape.
std::vector<uint32_t> WordsOf(const Image& src, bool mirrored, bool silhouette) {
    std::vector<uint32_t> out(static_cast<size_t>(src.width) * static_cast<size_t>(src.height));
    const uint8_t* p = src.pixels.data();
    for (int y = 0; y < src.height; ++y) {
        uint32_t* row = out.data() + static_cast<ptrdiff_t>(y) * src.width;
        for (int x = 0; x < src.width; ++x, p += 4) {
            const uint32_t rgb =
                silhouette ? 0x00FFFFFFu : (uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
            // Mirroring changes only the column written: in a picture 4 wide, x = 0 lands in
            // column 3. Red (255, 0, 0) with alpha 128 becomes 0x80FF0000, or 0x80FFFFFF as a
            // silhouette.
            row[mirrored ? src.width - 1 - x : x] = uint32_t{p[3]} << 24 | rgb;
        }
    }
    return out;
}

Image Silhouette(const Image& src) {
    Image out = src;
    // Alpha is left alone, so the shape keeps its soft edges. White is what lets the draw colour
    // tint the shape to exactly that colour.
    for (size_t i = 0; i < out.pixels.size(); i += 4)
        out.pixels[i] = out.pixels[i + 1] = out.pixels[i + 2] = 255;
    return out;
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::CreateOffscreen(PixelSize size, std::string* error) {
    if (size.width < 1 || size.height < 1 || size.width > kMaxImageSide || size.height > kMaxImageSide) {
        SetError(error, fmt::format("offscreen size {}x{} is out of range", size.width, size.height));
        return nullptr;
    }
    // The constructor is private, so make_unique cannot be used. From here on an early return lets
    // the destructor free whatever has been made so far.
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->_surface = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!r->_surface) {
        SetError(error, std::string("cannot make an offscreen picture: ") + SDL_GetError());
        return nullptr;
    }
    // The renderer draws into _surface without owning it, so the surface has to outlive the
    // renderer; the destructor frees them in that order.
    r->_renderer = SDL_CreateSoftwareRenderer(r->_surface);
    if (!r->_renderer) {
        SetError(error, std::string("cannot make a software renderer: ") + SDL_GetError());
        return nullptr;
    }
    r->_software = true;
    return r;
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateForWindow(std::shared_ptr<Window> window, bool software,
                                                          std::string* error) {
    if (!window || !window->handle()) {
        SetError(error, "no window");
        return nullptr;
    }
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    // Software means software all the way: SDL would otherwise back the window surface with a
    // hardware renderer of its own.
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!software) r->_renderer = SDL_CreateRenderer(window->handle(), -1, SDL_RENDERER_ACCELERATED);
    // Reached both when software was asked for and when no accelerated renderer could be made.
    if (!r->_renderer) r->_renderer = SDL_CreateRenderer(window->handle(), -1, SDL_RENDERER_SOFTWARE);
    if (!r->_renderer) {
        SetError(error, std::string("cannot make a renderer for the window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r->_renderer, &info) == 0) {
        // Taken from what SDL really made, not from the argument: the fallback above can give a
        // software renderer although hardware was wanted, and the in-place drawing depends on this
        // flag.
        r->_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        Log::Infof("Renderer: {}", info.name ? info.name : "unknown");
    }
    r->_window = std::move(window);
    return r;
}

SdlRenderer::~SdlRenderer() {
    // Textures belong to the renderer, so they go before it. This also frees the text surfaces
    // kept for drawing in place, which SDL_DestroyRenderer knows nothing of.
    ForgetTextures();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
    // _window (if any) is released after its renderer.
}

PixelSize SdlRenderer::OutputSize() const {
    PixelSize s;
    if (_renderer) SDL_GetRendererOutputSize(_renderer, &s.width, &s.height);
    return s;
}

void SdlRenderer::BeginFrame(Color clear) {
    _stats = {};
    // The clock of the caches: texts and stretched pictures note this number when drawn, and
    // Present compares against it.
    ++_frame;
    // The clip is held twice, here for the in-place loops and in SDL for its own drawing, so both
    // are reset together.
    _clip.reset();
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_Color c = ToSdl(clear);
    _pendingClear.reset();
    // Kept as bytes besides the packed _pendingClear, because SDL needs the separate parts if the
    // surface can no longer be written to by the time the clear is done.
    _clearColour = {c.r, c.g, c.b, c.a};
    if (SDL_Surface* s = SurfaceInPlace()) {
        // Cleared in place, and only when something is drawn that does not cover it all.
        _pendingClear = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        return;
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(_renderer);
}

SDL_Texture* SdlRenderer::MakeTexture(const Image& image) {
    sdl::SurfacePtr surface = sdl::SurfaceFromImage(image);
    if (!surface) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(_renderer, surface.get());
    if (!t) {
        Log::Warningf("Cannot make a texture: {}", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // Smooth scaling is asked for only on hardware; a software renderer keeps SDL's default scale
    // mode.
    if (!_software) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

SdlRenderer::SpriteTextures& SdlRenderer::TexturesFor(const Sprite& sprite) {
    // Everything cached hangs on the sprite's id, and opacity is worked out once, when the id is
    // first seen. A picture changed under the same id would go on showing the old pixels until
    // ForgetTextures.
    auto [it, added] = _sprites.try_emplace(sprite.id);
    if (added) it->second.opaque = IsOpaque(sprite.image);
    return it->second;
}

SDL_Texture* SdlRenderer::TextureFor(SpriteTextures& set, const Sprite& sprite, bool mirrored,
                                     bool silhouette) {
    // A reference to the slot, so that the texture made below is stored in the set. If making it
    // fails the slot stays null and the next draw tries again.
    SDL_Texture*& slot = silhouette ? (mirrored ? set.silhouetteMirrored : set.silhouette)
                                    : (mirrored ? set.mirrored : set.normal);
    if (!slot) {
        if (!silhouette && !mirrored)
            slot = MakeTexture(sprite.image);
        else if (!silhouette)
            slot = MakeTexture(Mirrored(sprite.image));
        else if (!mirrored)
            slot = MakeTexture(Silhouette(sprite.image));
        else
            slot = MakeTexture(Mirrored(Silhouette(sprite.image)));
    }
    return slot;
}

bool SdlRenderer::ClipInPlace(RectI* clip) const {
    const SDL_Surface* surface = SurfaceInPlace();
    if (!surface) return false;
    // The in-place loops write to memory directly, so the clip is cut to the surface: a clip of
    // {-10, 0, 50, 20} on a 640x480 surface becomes {0, 0, 40, 20}.
    const RectI bounds{0, 0, surface->w, surface->h};
    if (!_clip) {
        *clip = bounds;
        return true;
    }
    return soft::Intersect(*_clip, bounds, clip);
}

// Callers must have checked CanDrawInPlace first, as the surface is used here without a null test.
// Calling this also carries out the pending clear, so a draw that turns out to be hidden should
// return before it.
soft::Target SdlRenderer::TargetInPlace() {
    SDL_RenderFlush(_renderer);  // what SDL was asked to draw before lies below
    SDL_Surface* s = SurfaceInPlace();
    // SDL gives the pitch in bytes, the loops count in 32-bit words.
    const soft::Target target{static_cast<uint32_t*>(s->pixels), s->w, s->h, s->pitch / 4};
    if (_pendingClear) {
        // Filled row by row because the pitch may be wider than the picture. The whole surface is
        // filled whatever the clip, as a frame's clear is not clipped.
        for (int y = 0; y < target.height; ++y) {
            uint32_t* row = target.pixels + static_cast<ptrdiff_t>(y) * target.pitch;
            std::fill(row, row + target.width, *_pendingClear);
        }
        _pendingClear.reset();
    }
    return target;
}

void SdlRenderer::ClearBeforeSdl() {
    if (!_pendingClear) return;
    if (CanDrawInPlace()) {
        // Called for its side effect alone: it flushes SDL and fills in the pending clear.
        TargetInPlace();
        return;
    }
    // No longer drawn in place (the window's picture changed): SDL clears.
    _pendingClear.reset();
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, _clearColour.r, _clearColour.g, _clearColour.b, _clearColour.a);
    // SDL_RenderClear ignores the clip rectangle, so a clip set since BeginFrame does not limit
    // this late clear.
    SDL_RenderClear(_renderer);
}

bool SdlRenderer::DrawSpriteInPlace(const SpriteDraw& d, SpriteTextures& set) {
    // Turned and upside-down pictures stay with SDL.
    if (!CanDrawInPlace() || d.angle != 0 || d.flipY) return false;
    // Counted here or in DrawSprite, never in both, since DrawSprite stops when this method
    // returns true. True means dealt with, which includes a sprite that is cut away completely.
    ++_stats.sprites;
    const SDL_Color c = ToSdl(d.color);
    // Copying needs full alpha even for BlendMode::Opaque; with a lower alpha such a sprite is
    // blended like the others.
    const bool copy = c.a == 255 && (d.blend == BlendMode::Opaque || set.opaque);
    const soft::Mix mix = d.blend == BlendMode::Additive ? soft::Mix::Add
                          : copy                         ? soft::Mix::Copy
                                                         : soft::Mix::Over;
    // The part of the picture, cut to it; the place as SDL takes it: each number cut to whole
    // pixels towards zero.
    const RectI whole{0, 0, d.sprite->width(), d.sprite->height()};
    RectI from = whole;
    if (d.src) {
        from = *d.src;
        // The words are already mirrored, so the part moves to the other side: in a picture 100
        // wide, a part at x = 10 and 30 wide is found at 100 - 10 - 30 = 60.
        if (d.flipX) from.x = d.sprite->width() - d.src->x - d.src->w;
        if (!soft::Intersect(from, whole, &from)) return true;
    }
    const RectI to{static_cast<int>(d.dst.x), static_cast<int>(d.dst.y), static_cast<int>(d.dst.w),
                   static_cast<int>(d.dst.h)};
    RectI clip;
    if (!ClipInPlace(&clip)) return true;
    // Gives 0 plain, 1 mirrored, 2 silhouette, 3 both, the order of SpriteTextures::words. The
    // same number is part of the key for stretched pictures.
    const int variant = (d.flipX ? 1 : 0) + (d.silhouette ? 2 : 0);
    std::vector<uint32_t>& words = set.words[variant];
    if (words.empty()) words = WordsOf(d.sprite->image, d.flipX, d.silhouette);
    const soft::Picture picture{words.data(), whole.w, whole.h, whole.w};
    const soft::Tint tint{c.r, c.g, c.b, c.a};
    // Has to come before TargetInPlace, which would otherwise do the clear. On an 800x600 surface
    // only a copy whose visible part is exactly {0, 0, 800, 600} cancels it; a smaller clip or a
    // blend leaves pixels that need the clear.
    if (_pendingClear && mix == soft::Mix::Copy) {
        // A copy over the whole picture: nothing of the clear would be seen.
        const SDL_Surface* surface = SurfaceInPlace();
        RectI cut;
        if (soft::Intersect(to, clip, &cut) && cut == RectI{0, 0, surface->w, surface->h})
            _pendingClear.reset();
    }
    const soft::Target target = TargetInPlace();
    // The kept copy pays off only when the size really changes. The tests for positive width and
    // height also protect StretchedFor, which turns them into an unsigned buffer size.
    if (to.w > 0 && to.h > 0 && (from.w != to.w || from.h != to.h) &&
        soft::StretchesWhole(target, clip, to)) {
        // Null on the first frame a size is seen; the sprite is then scaled while being drawn by
        // BlendPicture below.
        if (const std::vector<uint32_t>* stretched = StretchedFor(d.sprite->id, variant, picture, from, to)) {
            soft::BlendStretched(target, clip, {stretched->data(), to.w, to.h, to.w}, to, tint, mix);
            return true;
        }
    }
    soft::BlendPicture(target, clip, picture, from, to, tint, mix);
    return true;
}

size_t SdlRenderer::StretchKeyHash::operator()(const StretchKey& k) const {
    // Mixes in each field that the key's equality compares, then folds the high bits into the low
    // ones. A field added to StretchKey should be added here too, or keys differing only in it
    // will collide.
    uint64_t h = k.sprite * 0x9E3779B97F4A7C15ull;
    for (int v : {k.variant, k.from.x, k.from.y, k.from.w, k.from.h, k.w, k.h})
        h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ull;
    return static_cast<size_t>(h ^ (h >> 29));
}

const std::vector<uint32_t>* SdlRenderer::StretchedFor(uint64_t sprite, int variant,
                                                       const soft::Picture& picture, const RectI& from,
                                                       const RectI& to) {
    // An entry is made on the first request even though it holds no words yet, to remember when
    // the size was first seen. Asked first on frame 10, it gives null for all of frame 10 and is
    // filled on the next request, say on frame 11. The pointer returned is good until Present or
    // ForgetTextures removes the entry.
    auto [it, added] = _stretched.try_emplace(StretchKey{sprite, variant, from, to.w, to.h});
    Stretched& s = it->second;
    s.lastUsed = _frame;
    if (added) s.firstAsked = _frame;
    if (!s.words.empty()) return &s.words;
    // A size drawn on one frame only (a box being animated) is not kept.
    if (s.firstAsked == _frame) return nullptr;
    s.words.resize(static_cast<size_t>(to.w) * static_cast<size_t>(to.h));
    soft::StretchOnto(picture, from, to.w, to.h, s.words.data());
    // Must match what Present subtracts on erasing, as this sum is what the limit on kept pixels
    // is tested against.
    _stretchedWords += s.words.size();
    return &s.words;
}

void SdlRenderer::DrawSprite(const SpriteDraw& d) {
    if (!d.sprite || d.sprite->image.empty() || d.dst.w == 0 || d.dst.h == 0) return;
    SpriteTextures& set = TexturesFor(*d.sprite);
    if (DrawSpriteInPlace(d, set)) return;
    // Needed before any SDL drawing: a clear still pending would otherwise be done later and wipe
    // out this sprite.
    ClearBeforeSdl();
    SDL_Texture* tex = TextureFor(set, *d.sprite, d.flipX, d.silhouette);
    if (!tex) return;
    ++_stats.sprites;
    SDL_Color c = ToSdl(d.color);
    // Colour, alpha and blend mode stick to the texture, which is shared by all draws of this
    // variant, so they are set anew each time.
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    // Blending a pixel at full alpha gives that pixel: an opaque picture drawn upright at full
    // alpha is copied (far cheaper for the software renderer). A turned one keeps blending, for
    // its corners.
    const bool copy = c.a == 255 && (d.blend == BlendMode::Opaque ||
                                     (_fastPaths && set.opaque && d.angle == 0 && !d.flipY));
    SDL_SetTextureBlendMode(tex, d.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD
                                 : copy                         ? SDL_BLENDMODE_NONE
                                                                : SDL_BLENDMODE_BLEND);

    SDL_Rect src;
    const SDL_Rect* srcPtr = nullptr;
    if (d.src) {
        src = {d.src->x, d.src->y, d.src->w, d.src->h};
        // The mirrored texture holds the picture flipped: mirror the part too.
        if (d.flipX) src.x = d.sprite->width() - d.src->x - d.src->w;
        srcPtr = &src;
    }
    SDL_FRect dst{d.dst.x, d.dst.y, d.dst.w, d.dst.h};
    if (d.angle == 0 && !d.flipY) {
        SDL_RenderCopyF(_renderer, tex, srcPtr, &dst);
    } else {
        // Only the vertical flip is left to SDL; a left-right flip is already in the mirrored
        // texture.
        SDL_FPoint center{d.center.x, d.center.y};
        SDL_RenderCopyExF(_renderer, tex, srcPtr, &dst, d.angle, &center,
                          d.flipY ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    }
}

void SdlRenderer::DrawPolyline(std::span<const Vec2> points, bool loop, float widthPx, Color color) {
    if (points.size() < 2 || color.a <= 0) return;
    ++_stats.lines;
    ClearBeforeSdl();
    SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    if (widthPx < 1.5f) {
        // The buffers keep their memory between calls, so drawing many lines does not allocate
        // each time.
        static thread_local std::vector<SDL_FPoint> line;
        line.clear();
        for (const Vec2& p : points) line.push_back({p.x, p.y});
        if (loop) line.push_back({points[0].x, points[0].y});
        SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
        SDL_RenderDrawLinesF(_renderer, line.data(), static_cast<int>(line.size()));
        return;
    }
    // One quad per segment, each extended by half the width at both ends so the joints close.
    static thread_local std::vector<SDL_Vertex> verts;
    static thread_local std::vector<int> indices;
    verts.clear();
    indices.clear();
    float hw = widthPx * 0.5f;
    size_t n = points.size();
    // A loop has one more segment, from the last point back to the first: 4 points give 4 segments
    // closed and 3 open. The modulo below wraps the end point round to index 0.
    size_t segments = loop ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        Vec2 a = points[i], b = points[(i + 1) % n];
        Vec2 dir = (b - a).Normalized();
        // Without a direction, as between two equal points, there is no side to widen the segment
        // to.
        if (dir.SqrMagnitude() == 0) continue;
        // For (0,0) to (10,0) at width 4, hw is 2, nrm is (0,2), and the ends move to (-2,0) and
        // (12,0). The corners are then (-2,2), (-2,-2), (12,-2) and (12,2).
        Vec2 nrm{-dir.y * hw, dir.x * hw};
        Vec2 a2 = a - dir * hw, b2 = b + dir * hw;
        int base = static_cast<int>(verts.size());
        for (Vec2 p : {a2 + nrm, a2 - nrm, b2 - nrm, b2 + nrm}) verts.push_back({{p.x, p.y}, c, {0, 0}});
        // Two triangles sharing the diagonal from corner 0 to corner 2; base shifts them to this
        // segment's four vertices.
        for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    }
    if (!verts.empty())
        SDL_RenderGeometry(_renderer, nullptr, verts.data(), static_cast<int>(verts.size()), indices.data(),
                           static_cast<int>(indices.size()));
}

void SdlRenderer::DrawText(const TextDraw& d) {
    if (!d.font || d.text.empty() || d.color.a <= 0) return;
    int px = std::clamp(d.pixelSize, 1, FontLibrary::kMaxFontPixels);
    // The text comes last, so colons inside it cannot make two different lines share a key. Colour
    // is not part of the key: lines are rendered in white and tinted when drawn, so a colour
    // change costs no new rendering.
    std::string key = fmt::format("{}:{}:{}", d.font->id(), px, d.text);
    auto it = _texts.find(key);
    if (it == _texts.end()) {
        TextTexture entry;
        if (TTF_Font* face = d.font->Face(px)) {
            // TTF wants a null-terminated string.
            std::string copy(d.text);
            SDL_Surface* s = TTF_RenderUTF8_Blended(face, copy.c_str(), SDL_Color{255, 255, 255, 255});
            if (s) {
                entry.width = s->w;
                entry.height = s->h;
                if (CanDrawInPlace() && s->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(s)) {
                    // The entry now owns the surface. TextTexture has no destructor, so an entry
                    // must go through Drop before it is erased.
                    entry.pixels = s;  // drawn in place; no texture needed
                } else {
                    entry.texture = SDL_CreateTextureFromSurface(_renderer, s);
                    SDL_FreeSurface(s);
                    if (entry.texture) {
                        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
                        if (!_software) SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
                    }
                }
            }
        }
        // A failed line is remembered too, so it is not retried every frame while it is shown.
        it = _texts.emplace(std::move(key), entry).first;
    }
    TextTexture& t = it->second;
    // Set before the test for a failed line, so that a failure also stays remembered for as long
    // as the line is asked for.
    t.lastUsed = _frame;
    if (!t.texture && !t.pixels) return;
    ++_stats.texts;
    SDL_Color c = ToSdl(d.color);
    // The anchor is a share of the line's size: at x = 100 with anchor 0.5 and a width of 41, the
    // left edge is 100 - 20.5 = 79.5, cut to 79.
    if (t.pixels && CanDrawInPlace()) {
        // As SDL places it: the corner cut to whole pixels towards zero.
        const RectI to{static_cast<int>(d.position.x - d.anchor.x * static_cast<float>(t.width)),
                       static_cast<int>(d.position.y - d.anchor.y * static_cast<float>(t.height)), t.width,
                       t.height};
        RectI clip;
        if (!ClipInPlace(&clip)) return;
        const soft::Picture picture{static_cast<const uint32_t*>(t.pixels->pixels), t.width, t.height,
                                    t.pixels->pitch / 4};
        soft::BlendPicture(TargetInPlace(), clip, picture, {0, 0, t.width, t.height}, to,
                           {c.r, c.g, c.b, c.a});
        return;
    }
    if (t.pixels && !t.texture) {  // kept for drawing in place, which is no longer possible
        // The surface is kept beside the new texture, so the line can be drawn in place again if
        // that becomes possible; Drop frees both.
        t.texture = SDL_CreateTextureFromSurface(_renderer, t.pixels);
        if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    }
    if (!t.texture) return;
    ClearBeforeSdl();
    SDL_SetTextureColorMod(t.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t.texture, c.a);
    SDL_FRect dst{d.position.x - d.anchor.x * static_cast<float>(t.width),
                  d.position.y - d.anchor.y * static_cast<float>(t.height), static_cast<float>(t.width),
                  static_cast<float>(t.height)};
    SDL_RenderCopyF(_renderer, t.texture, nullptr, &dst);
}

void SdlRenderer::FillRect(const RectF& rect, Color color) {
    if (color.a <= 0 || rect.w <= 0 || rect.h <= 0) return;
    ++_stats.rects;
    SDL_Color c = ToSdl(color);
    // Only see-through fills are done in place. True also means there was nothing visible to fill,
    // so SDL is not asked in that case either.
    if (c.a < 255 && BlendFillInPlace(rect, c.r, c.g, c.b, c.a)) return;
    ClearBeforeSdl();
    // A flat colour at full alpha is filled, not blended: the same pixels.
    SDL_SetRenderDrawBlendMode(_renderer,
                               _fastPaths && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
    SDL_FRect r{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderFillRectF(_renderer, &r);
}

SDL_Surface* SdlRenderer::SurfaceInPlace() const {
    // The loops work on whole 32-bit words, so they are limited to little-endian machines; every
    // in-place method falls back to SDL when this returns null.
    if (!_fastPaths || !_software || SDL_BYTEORDER != SDL_LIL_ENDIAN) return nullptr;
    // A software window draws into the window's own picture, which SDL renews when the window's
    // size changes: asked for each time.
    SDL_Surface* s = _surface ? _surface : _window ? SDL_GetWindowSurface(_window->handle()) : nullptr;
    // A surface that needs locking has no pixel pointer to use freely, and the word loops require
    // four bytes per pixel.
    if (!s || SDL_MUSTLOCK(s) || s->format->BytesPerPixel != 4) return nullptr;
    // 0xAARRGGBB words, or the same without alpha (which only the alpha byte would differ in).
    const Uint32 f = s->format->format;
    return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888 ? s : nullptr;
}

bool SdlRenderer::BlendFillInPlace(const RectF& rect, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (!CanDrawInPlace()) return false;
    // The rectangle as the software renderer takes it: cut to whole pixels, at least one wide.
    const RectI area{static_cast<int>(rect.x), static_cast<int>(rect.y),
                     std::max(static_cast<int>(rect.w), 1), std::max(static_cast<int>(rect.h), 1)};
    RectI clip, cut;
    // Tested before TargetInPlace, so a fill outside the clip neither flushes SDL nor forces the
    // pending clear.
    if (!ClipInPlace(&clip) || !soft::Intersect(area, clip, &cut)) return true;
    soft::BlendFill(TargetInPlace(), cut, r, g, b, a);
    return true;
}

void SdlRenderer::SetClip(std::optional<RectI> clip) {
    _clip = clip;
    // Negative sizes become 0, here and in the rectangle given to SDL below, so that both ways of
    // drawing cut alike.
    if (clip) _clip->w = std::max(0, clip->w), _clip->h = std::max(0, clip->h);
    if (!clip) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    SDL_Rect r{clip->x, clip->y, std::max(0, clip->w), std::max(0, clip->h)};
    SDL_RenderSetClipRect(_renderer, &r);
}

std::optional<Image> SdlRenderer::ReadPixels() {
    // Without this, a frame in which nothing was drawn would be read back without its clear
    // colour.
    ClearBeforeSdl();
    PixelSize s = OutputSize();
    if (s.width <= 0 || s.height <= 0) return std::nullopt;
    Image image(s.width, s.height);
    // RGBA32 means the bytes lie in the order R, G, B, A on any machine, which is the layout of
    // Image; rows are packed, hence four bytes times the width.
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), s.width * 4) !=
        0) {
        Log::Errorf("Cannot read the frame back: {}", SDL_GetError());
        return std::nullopt;
    }
    return image;
}

void SdlRenderer::Present() {
    ClearBeforeSdl();
    // An offscreen picture has no screen to show it on: it is enough that the queued drawing
    // reaches the surface.
    if (_surface)
        SDL_RenderFlush(_renderer);
    else
        SDL_RenderPresent(_renderer);
    for (auto it = _texts.begin(); it != _texts.end();) {
        // A line last drawn on frame 100 is still kept on frame 220 and dropped on frame 221.
        if (_frame - it->second.lastUsed > kTextKeepFrames) {
            Drop(it->second);
            it = _texts.erase(it);
        } else {
            ++it;
        }
    }
    TrimTextTextures();
    for (auto it = _stretched.begin(); it != _stretched.end();) {
        // Besides old age, the pixel limit removes entries not drawn this frame, in map order
        // rather than by age. The sum falls as the loop goes, so this stops once it fits; pictures
        // drawn this frame stay even when they alone exceed the limit.
        if (_frame - it->second.lastUsed > kTextKeepFrames ||
            (_stretchedWords > kMaxStretchedWords && it->second.lastUsed != _frame)) {
            _stretchedWords -= it->second.words.size();
            it = _stretched.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlRenderer::Drop(TextTexture& t) {
    if (t.texture) SDL_DestroyTexture(t.texture);
    if (t.pixels) SDL_FreeSurface(t.pixels);
    // The pointers are cleared so that a second Drop does nothing. The entry itself stays in the
    // map for the caller to erase.
    t.texture = nullptr;
    t.pixels = nullptr;
}

void SdlRenderer::TrimTextTextures() {
    if (_texts.size() <= kMaxTextTextures) return;
    std::vector<std::pair<uint64_t, const std::string*>> byAge;
    byAge.reserve(_texts.size());
    for (const auto& [key, t] : _texts)
        if (t.lastUsed != _frame) byAge.emplace_back(t.lastUsed, &key);  // this frame's lines stay
    // Lines drawn this frame are not candidates, so the cap can be exceeded: with 1100 lines of
    // which 1050 were drawn now, 76 are too many but only the 50 others go.
    const size_t excess = std::min(byAge.size(), _texts.size() - kMaxTextTextures);
    // Brings the oldest lines to the front without sorting the rest. When all candidates go, the
    // middle position equals the end, which nth_element allows.
    std::nth_element(byAge.begin(), byAge.begin() + static_cast<std::ptrdiff_t>(excess), byAge.end());
    std::vector<std::string> drop;
    drop.reserve(excess);
    for (size_t i = 0; i < excess; ++i) drop.push_back(*byAge[i].second);
    for (const std::string& key : drop) {
        auto it = _texts.find(key);
        Drop(it->second);
        _texts.erase(it);
    }
}

std::unique_ptr<Renderer> CreateRenderer(std::shared_ptr<Window> window, PixelSize headlessSize) {
    if (window) {
        std::string error;
        if (auto r = SdlRenderer::CreateForWindow(std::move(window), false, &error)) return r;
        Log::Errorf("Nothing will be drawn: {}", error);
    }
    // Reached without a window, or when its renderer could not be made, so the caller gets a
    // renderer in either case.
    return std::make_unique<NullRenderer>(headlessSize);
}

void SdlRenderer::ForgetTextures() {
    for (auto& [id, set] : _sprites)
        for (SDL_Texture* t : {set.normal, set.mirrored, set.silhouette, set.silhouetteMirrored})
            if (t) SDL_DestroyTexture(t);
    _sprites.clear();
    for (auto& [key, t] : _texts) Drop(t);
    _texts.clear();
    // Stretched pictures are keyed by sprite id as well, so they must go together with the
    // sprites; kept ones could show old pixels for an id whose picture has changed.
    _stretched.clear();
    _stretchedWords = 0;
}

}  // namespace cb
