// The drawing backend the render system talks to. Everything here is in output pixels: (0, 0) is
// the top-left corner, x to the right, y downwards. The render system turns the world (sprites,
// tiles, lines, texts seen through the camera) into these calls once per frame:
//
//   BeginFrame(clear) → DrawSprite / DrawPolyline / DrawText / FillRect … → (ReadPixels) → Present
//
// Backends: SdlRenderer (a window, or an offscreen picture for screenshots) and NullRenderer
// (headless runs: accepts everything and draws nothing).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/render/Image.h"

namespace cb {

struct Sprite;
class Font;

struct PixelSize {
    int width = 0;
    int height = 0;
    constexpr bool operator==(const PixelSize&) const = default;
};

struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
};

struct RectI {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const RectI&) const = default;
};

enum class BlendMode {
    Alpha,     // ordinary transparency
    Additive,  // adds colour × alpha onto what is below (flashes, glows)
    Opaque,    // replaces what is below (pictures known to have no transparent pixel)
};

struct SpriteDraw {
    const Sprite* sprite = nullptr;
    RectF dst;                 // where the (possibly flipped) picture lands before rotation
    std::optional<RectI> src;  // part of the sprite's pixels; whole sprite when empty
    float angle = 0;           // degrees, clockwise on screen, about `center`
    Vec2 center;               // rotation centre relative to dst's top-left corner
    bool flipX = false;
    bool flipY = false;
    Color color = Color::White();  // multiplies the picture; alpha fades it
    BlendMode blend = BlendMode::Alpha;
    bool silhouette = false;  // draw the picture's shape in `color` only (for glows)
};

struct TextDraw {
    const Font* font = nullptr;
    std::string_view text;  // UTF-8, one line
    int pixelSize = 16;
    Vec2 position;            // the anchor point
    Vec2 anchor{0.5f, 0.5f};  // which point of the text box sits at `position` (0,0 = top-left)
    Color color = Color::White();
};

struct RenderStats {
    int sprites = 0;
    int lines = 0;
    int texts = 0;
    int rects = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Size of the picture being drawn, in pixels.
    virtual PixelSize OutputSize() const = 0;
    // False for backends that draw nothing (headless); screenshots then render offscreen.
    virtual bool drawsPixels() const = 0;

    virtual void BeginFrame(Color clear) = 0;
    virtual void DrawSprite(const SpriteDraw& draw) = 0;
    // A polyline `widthPx` wide (hairline below 1.5 px); `loop` closes it.
    virtual void DrawPolyline(std::span<const Vec2> points, bool loop, float widthPx, Color color) = 0;
    virtual void DrawText(const TextDraw& draw) = 0;
    virtual void FillRect(const RectF& rect, Color color) = 0;
    // Restricts drawing to a rectangle until cleared with nothing.
    virtual void SetClip(std::optional<RectI> clip) = 0;
    // The frame drawn so far (call before Present); nothing when the backend cannot read back.
    virtual std::optional<Image> ReadPixels() = 0;
    virtual void Present() = 0;
    // Drops every cached texture (the sprite library replaced pictures).
    virtual void ForgetTextures() = 0;

    // Calls since the last BeginFrame.
    const RenderStats& stats() const { return _stats; }

protected:
    RenderStats _stats;
};

// Headless: keeps the count of what it was asked to draw, and nothing else.
class NullRenderer final : public Renderer {
public:
    explicit NullRenderer(PixelSize size = {1080, 1920}) : _size(size) {}

    PixelSize OutputSize() const override { return _size; }
    void SetOutputSize(PixelSize size) { _size = size; }
    bool drawsPixels() const override { return false; }
    void BeginFrame(Color) override { _stats = {}; }
    void DrawSprite(const SpriteDraw&) override { ++_stats.sprites; }
    void DrawPolyline(std::span<const Vec2>, bool, float, Color) override { ++_stats.lines; }
    void DrawText(const TextDraw&) override { ++_stats.texts; }
    void FillRect(const RectF&, Color) override { ++_stats.rects; }
    void SetClip(std::optional<RectI>) override {}
    std::optional<Image> ReadPixels() override { return std::nullopt; }
    void Present() override {}
    void ForgetTextures() override {}

private:
    PixelSize _size;
};

}  // namespace cb
