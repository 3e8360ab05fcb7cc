// Draws one engine's world every frame, in the render stage: clear to the camera's background,
// tile layers, sprites in drawing order, lines, world texts, then the overlay passes (the UI draws
// there), then the frame captures (screenshots), then the picture is presented.
//
// It owns the sprite and font libraries the game's resource manager feeds, and the backend: a
// NullRenderer until SetRenderer gives it an SdlRenderer for the window.
//
//   RenderSystem render(engine);
//   render.sprites().SetSource([&](std::string_view n) { return archive->ReadBytes(AssetKind::Sprite, n); });
//   render.SetRenderer(SdlRenderer::CreateForWindow(window));
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/render/Camera2D.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/TileChunkCache.h"

namespace cb {

class Engine;
class SpriteRenderer;
class TileLayerRenderer;

class RenderSystem {
public:
    explicit RenderSystem(Engine& engine);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The render system made last and still alive.
    static RenderSystem* Current() { return s_current; }

    Engine& engine() const { return _engine; }
    SpriteLibrary& sprites() { return _sprites; }
    FontLibrary& fonts() { return _fonts; }

    // Null puts back a NullRenderer of the same output size.
    void SetRenderer(std::unique_ptr<Renderer> renderer);
    // Whether the world is walked for a renderer that draws no pixels (it then only counts what it
    // would draw). Headless game runs turn this off; screenshots draw their own frame regardless.
    bool drawWithoutPixels = true;
    Renderer& renderer() const { return *_renderer; }

    // Used when the world has no camera.
    Color defaultClearColor{0.11f, 0.12f, 0.15f, 1.0f};

    // Drawn after the world, in the order added, into whichever renderer draws the frame (the UI).
    int AddOverlayPass(std::function<void(Renderer&)> pass);
    void RemoveOverlayPass(int id);
    // Run after everything is drawn and before the picture is presented.
    int AddFrameCapture(std::function<void(Renderer&)> capture);
    void RemoveFrameCapture(int id);

    // What the render stage does; public for tests and tools.
    void RenderFrame();
    // Clears and draws the world and the overlay passes into `target` (no captures, no present).
    void DrawWorld(Renderer& target);

    // The camera that draws, or null; and the view it gives on `output`.
    Camera2D* camera() const;
    CameraView ViewFor(PixelSize output) const;

    // What the last DrawWorld sent to its renderer.
    const RenderStats& lastStats() const { return _lastStats; }

private:
    void DrawTiles(Renderer& r, const CameraView& view);
    // Draws a layer from its cached blocks; false when it has to go cell by cell.
    bool DrawTileChunks(Renderer& r, const CameraView& view, const TileLayerRenderer& layer);
    void DrawSprites(Renderer& r, const CameraView& view);
    void DrawLines(Renderer& r, const CameraView& view);
    void DrawTexts(Renderer& r, const CameraView& view);
    void SyncCameras();

    struct Pass {
        int id;
        std::function<void(Renderer&)> fn;
    };
    struct SpriteItem {
        int order;
        float y;
        uint64_t creation;
        SpriteRenderer* renderer;
        const Sprite* sprite;
    };

    Engine& _engine;
    SpriteLibrary _sprites;
    FontLibrary _fonts;
    TileChunkCache _tileChunks;
    std::unique_ptr<Renderer> _renderer;
    std::vector<Pass> _overlays;
    std::vector<Pass> _captures;
    int _nextPassId = 1;
    int _renderHook = 0;
    int _inputHook = 0;
    uint64_t _seenGeneration = 0;
    RenderStats _lastStats;
    std::vector<SpriteItem> _spriteItems;  // reused every frame
    std::vector<Vec2> _points;             // reused every frame
    RenderSystem* _previous = nullptr;
    static inline RenderSystem* s_current = nullptr;
};

}  // namespace cb
