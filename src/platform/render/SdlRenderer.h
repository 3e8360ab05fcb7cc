// The SDL drawing backend: either the window's renderer, or a software renderer drawing into an
// offscreen picture (screenshots, headless screenshot runs, tests and benchmarks — no display
// needed). Sprite pictures become textures on first use (with mirrored and silhouette variants
// made when needed, so the software renderer never has to flip per draw); text lines are rendered
// once per font, size and content and kept while they are in use.
//
// A software renderer (offscreen, or a window without a graphics card) draws upright pictures,
// texts and see-through fills with its own loops straight into the picture it draws on
// (soft::BlendPicture: the same pixels SDL's blitters give); turned pictures, lines and opaque
// fills still go through SDL.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/Renderer.h"

struct SDL_Color;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace cb {

class Window;
namespace soft {
struct Target;
struct Picture;
}  // namespace soft

class SdlRenderer final : public Renderer {
public:
    // A software renderer over an offscreen picture of `size` pixels.
    static std::unique_ptr<SdlRenderer> CreateOffscreen(PixelSize size, std::string* error = nullptr);
    // The window's renderer (hardware when available unless `software`); keeps the window alive.
    static std::unique_ptr<SdlRenderer> CreateForWindow(std::shared_ptr<Window> window, bool software = false,
                                                        std::string* error = nullptr);
    ~SdlRenderer() override;

    PixelSize OutputSize() const override;
    bool drawsPixels() const override { return true; }
    void BeginFrame(Color clear) override;
    void DrawSprite(const SpriteDraw& draw) override;
    void DrawPolyline(std::span<const Vec2> points, bool loop, float widthPx, Color color) override;
    void DrawText(const TextDraw& draw) override;
    void FillRect(const RectF& rect, Color color) override;
    void SetClip(std::optional<RectI> clip) override;
    std::optional<Image> ReadPixels() override;
    void Present() override;
    void ForgetTextures() override;

    bool software() const { return _software; }
    // Shortcuts that give the same pixels as SDL's general path: drawing in place (above), copies
    // instead of blends for flat colours and pictures without a see-through pixel drawn fully
    // opaque and upright, pictures kept stretched to a size they are drawn at. On by default; off
    // only to compare against the general path.
    void SetFastPaths(bool on) { _fastPaths = on; }
    // Cached textures, for tests and diagnostics.
    size_t spriteTextureCount() const { return _sprites.size(); }
    size_t textTextureCount() const { return _texts.size(); }
    size_t stretchedPictureCount() const { return _stretched.size(); }

private:
    SdlRenderer() = default;
    struct SpriteTextures {
        SDL_Texture* normal = nullptr;
        SDL_Texture* mirrored = nullptr;  // flipped left-right
        SDL_Texture* silhouette = nullptr;
        SDL_Texture* silhouetteMirrored = nullptr;
        bool opaque = false;  // no pixel of the picture is see-through
        // The picture as words for drawing in place: plain, mirrored, silhouette, both.
        std::vector<uint32_t> words[4];
    };
    struct TextTexture {
        SDL_Texture* texture = nullptr;
        SDL_Surface* pixels = nullptr;  // instead of the texture when drawn in place
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };
    void Drop(TextTexture& t);
    SpriteTextures& TexturesFor(const Sprite& sprite);
    // Draws an upright picture straight into the offscreen picture (soft::BlendPicture, the same
    // pixels as SDL's); false when it has to go through SDL (turned, upside down, a window).
    bool DrawSpriteInPlace(const SpriteDraw& d, SpriteTextures& set);
    // The clip as it cuts the offscreen picture; false when nothing can be drawn.
    bool ClipInPlace(RectI* clip) const;
    // The offscreen picture's pixels, with everything queued at SDL drawn first (and the frame's
    // clear, unless a draw covering it all came first).
    soft::Target TargetInPlace();
    // Does the frame's clear before SDL draws or reads.
    void ClearBeforeSdl();
    std::optional<uint32_t> _pendingClear;  // the frame's clear colour while not yet done
    struct {
        uint8_t r = 0, g = 0, b = 0, a = 0;
    } _clearColour;
    // The picture (a variant of a sprite) stretched to `to`'s size, made once that size has been
    // drawn on two frames; null before.
    const std::vector<uint32_t>* StretchedFor(uint64_t sprite, int variant, const soft::Picture& picture,
                                              const RectI& from, const RectI& to);
    struct StretchKey {
        uint64_t sprite = 0;
        int variant = 0;
        RectI from;
        int w = 0, h = 0;
        bool operator==(const StretchKey&) const = default;
    };
    struct StretchKeyHash {
        size_t operator()(const StretchKey& k) const;
    };
    struct Stretched {
        std::vector<uint32_t> words;
        uint64_t firstAsked = 0, lastUsed = 0;
    };
    std::unordered_map<StretchKey, Stretched, StretchKeyHash> _stretched;
    size_t _stretchedWords = 0;
    SDL_Texture* TextureFor(SpriteTextures& set, const Sprite& sprite, bool mirrored, bool silhouette);
    SDL_Texture* MakeTexture(const Image& image);
    // Blends a flat colour straight into the picture drawn on; false when it cannot (then SDL does).
    bool BlendFillInPlace(const RectF& rect, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    // Drops the least recently drawn text textures beyond the cap.
    void TrimTextTextures();

    SDL_Renderer* _renderer = nullptr;
    SDL_Surface* _surface = nullptr;  // offscreen target
    std::shared_ptr<Window> _window;
    bool _software = false;
    bool _fastPaths = true;
    std::optional<RectI> _clip;
    uint64_t _frame = 0;
    std::unordered_map<uint64_t, SpriteTextures> _sprites;
    std::unordered_map<std::string, TextTexture> _texts;
    // The picture this software renderer draws on, when its own loops can write to it (the
    // offscreen picture, or a software window's picture, in a 32-bit layout); null otherwise.
    SDL_Surface* SurfaceInPlace() const;
    bool CanDrawInPlace() const { return SurfaceInPlace() != nullptr; }
};

// The renderer for a run: the window's when there is a window, else a NullRenderer of
// `headlessSize` (also, with an error logged, when the window's renderer cannot be made).
std::unique_ptr<Renderer> CreateRenderer(std::shared_ptr<Window> window, PixelSize headlessSize);

}  // namespace cb
