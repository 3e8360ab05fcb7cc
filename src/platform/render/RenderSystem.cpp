/*
 * Turns the components of one world into renderer calls, driven by two stage hooks on the engine.
 * The input hook passes the output size to the cameras; the render hook runs RenderFrame, which
 * draws the world, runs the captures and presents. DrawWorld computes a single CameraView from its
 * target's size and gives it to each drawing step, so tiles, sprites, lines and texts line up on
 * whichever renderer is used. Each step filters the shared RenderList by world, sorts, culls in
 * pixels and then draws.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/app/Engine.h"
#include "platform/app/Settings.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TileLayerRenderer.h"
#include "platform/render/WorldText.h"

namespace cb {

namespace {

// Glow colours of the two material parameters.
constexpr Color kHurtGlow{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kReadyGlow{1.0f, 0.9f, 0.0f, 1.0f};

template <typename T>
bool Drawable(const T* c, const World& world) {
    return c->isActiveAndEnabled() && &c->gameObject().world() == &world;
}

// Components of one kind in this world, by (order, creation).
template <typename T>
std::vector<T*> InOrder(const World& world) {
    std::vector<T*> out;
    for (T* c : RenderList<T>::Items())
        if (Drawable(c, world)) out.push_back(c);
    // The id decides ties because std::sort is not stable and RenderList::Remove moves the last
    // item into the gap, so list order is not creation order.
    std::sort(out.begin(), out.end(), [](const T* a, const T* b) {
        if (a->order != b->order) return a->order < b->order;
        return a->InstanceId() < b->InstanceId();
    });
    return out;
}

// Takes a box in output pixels. A box that only touches an edge is kept: maxX = 0 passes, maxX =
// -0.5 is culled.
bool OffScreen(float minX, float minY, float maxX, float maxY, PixelSize size) {
    return maxX < 0 || maxY < 0 || minX > static_cast<float>(size.width) ||
           minY > static_cast<float>(size.height);
}

}  // namespace

// Starts with a NullRenderer so that `_renderer` is never null for the hooks. Both hooks capture
// `this`, which is why the destructor has to remove them.
RenderSystem::RenderSystem(Engine& engine)
    : _engine(engine),
      _renderer(std::make_unique<NullRenderer>(PixelSize{kDefaultWindow.width, kDefaultWindow.height})) {
    _inputHook = engine.AddStageHook(FrameStage::Input, [this] { SyncCameras(); });
    _renderHook = engine.AddStageHook(FrameStage::Render, [this] { RenderFrame(); });
    _previous = s_current;
    s_current = this;
}

RenderSystem::~RenderSystem() {
    _engine.RemoveStageHook(_inputHook);
    _engine.RemoveStageHook(_renderHook);
    _renderer.reset();  // textures go before the libraries they were made from
    if (s_current == this) s_current = _previous;
}

void RenderSystem::SetRenderer(std::unique_ptr<Renderer> renderer) {
    // Read first, because the assignment below destroys the old renderer.
    PixelSize size =
        _renderer ? _renderer->OutputSize() : PixelSize{kDefaultWindow.width, kDefaultWindow.height};
    _renderer = renderer ? std::move(renderer) : std::make_unique<NullRenderer>(size);
    SyncCameras();
}

// Overlays and captures share one id counter that starts at 1, which leaves 0 free to mean "not
// registered".
int RenderSystem::AddOverlayPass(std::function<void(Renderer&)> pass) {
    int id = _nextPassId++;
    _overlays.push_back({id, std::move(pass)});
    return id;
}

void RenderSystem::RemoveOverlayPass(int id) {
    std::erase_if(_overlays, [id](const Pass& p) { return p.id == id; });
}

int RenderSystem::AddFrameCapture(std::function<void(Renderer&)> capture) {
    int id = _nextPassId++;
    _captures.push_back({id, std::move(capture)});
    return id;
}

void RenderSystem::RemoveFrameCapture(int id) {
    std::erase_if(_captures, [id](const Pass& p) { return p.id == id; });
}

Camera2D* RenderSystem::camera() const {
    return Camera2D::ForWorld(_engine.world);
}

CameraView RenderSystem::ViewFor(PixelSize output) const {
    if (Camera2D* cam = camera()) return cam->ViewFor(output);
    // No camera: the origin in the middle, the game's usual width across.
    CameraView view;
    // An output with a zero side, such as a window of no height, falls back to the reference
    // canvas, so the scale below does not become 0.
    view.size = output.width > 0 && output.height > 0 ? output : kReferenceCanvas;
    view.pixelsPerUnit = static_cast<float>(view.size.width) / kDefaultViewWidth;
    return view;
}

void RenderSystem::SyncCameras() {
    PixelSize size = _renderer->OutputSize();
    for (Camera2D* c : RenderList<Camera2D>::Items())
        if (&c->gameObject().world() == &_engine.world) c->SetViewportSize(size);
}

// Runs passes by id over a snapshot, so a pass may add or remove passes.
static void RunPasses(std::vector<std::function<void(Renderer&)>> snapshot, Renderer& r) {
    for (auto& fn : snapshot) fn(r);
}

// The view comes from the target's own size, not from `_renderer`, so an offscreen target of
// another size gets a matching picture.
void RenderSystem::DrawWorld(Renderer& target) {
    CameraView view = ViewFor(target.OutputSize());
    Camera2D* cam = camera();
    target.BeginFrame(cam ? cam->backgroundColor : defaultClearColor);
    DrawTiles(target, view);
    // Comes after DrawTiles, once this frame's layers have asked for their blocks.
    _tileChunks.DropUnused();
    DrawSprites(target, view);
    DrawLines(target, view);
    DrawTexts(target, view);
    // The functions are copied, so a pass removed by an earlier one still runs this time, and a
    // pass added now waits for the next DrawWorld.
    std::vector<std::function<void(Renderer&)>> overlays;
    for (auto& p : _overlays) overlays.push_back(p.fn);
    target.SetClip(std::nullopt);
    RunPasses(std::move(overlays), target);
    // Clears a clip that an overlay left set, so it cannot restrict what is drawn afterwards.
    target.SetClip(std::nullopt);
    _lastStats = target.stats();
}

void RenderSystem::RenderFrame() {
    // A changed generation means the library replaced pictures; the cached textures must go before
    // drawing, or old pictures would stay on screen.
    if (_sprites.generation() != _seenGeneration) {
        _renderer->ForgetTextures();
        _seenGeneration = _sprites.generation();
    }
    SyncCameras();
    // A renderer without pixels (headless) only counts; runs that need no counts skip the walk.
    if (_renderer->drawsPixels() || drawWithoutPixels) DrawWorld(*_renderer);
    // Captures run before Present because ReadPixels needs the unpresented frame. The copy also
    // lets a capture unregister itself while running, as ScreenshotService does, without
    // destroying the function being executed.
    std::vector<std::function<void(Renderer&)>> captures;
    for (auto& p : _captures) captures.push_back(p.fn);
    RunPasses(std::move(captures), *_renderer);
    _renderer->Present();
}

void RenderSystem::DrawTiles(Renderer& r, const CameraView& view) {
    for (TileLayerRenderer* layer : InOrder<TileLayerRenderer>(_engine.world)) {
        if (layer->color.a <= 0) continue;
        // False means nothing was drawn yet, so the cell loop can draw the whole layer without
        // doubling any tile.
        if (DrawTileChunks(r, view, *layer)) continue;
        for (const TileSprite& cell : layer->tiles) {
            Vec2 a = view.WorldToScreen(layer->CellMin(cell.x, cell.y));
            Vec2 b = view.WorldToScreen(layer->CellMax(cell.x, cell.y));
            // Round the edges, so neighbouring tiles meet without gaps or overlaps.
            float x0 = std::round(std::min(a.x, b.x)), x1 = std::round(std::max(a.x, b.x));
            // For example, a cell from 10.4 to 20.6 covers 10 to 21, and a neighbour starting at
            // 20.6 also begins at 21. A cell that rounds to no width or height is skipped below.
            float y0 = std::round(std::min(a.y, b.y)), y1 = std::round(std::max(a.y, b.y));
            if (x1 <= x0 || y1 <= y0 || OffScreen(x0, y0, x1, y1, view.size)) continue;
            const Sprite* sprite = _sprites.Find(cell.sprite);
            if (!sprite) continue;
            SpriteDraw d;
            d.sprite = sprite;
            d.dst = {x0, y0, x1 - x0, y1 - y0};
            d.color = layer->color;
            r.DrawSprite(d);
        }
    }
}

bool RenderSystem::DrawTileChunks(Renderer& r, const CameraView& view, const TileLayerRenderer& layer) {
    // The size of one cell on screen; blocks are made at that size and drawn without stretching.
    const Vec2 a = view.WorldToScreen(layer.CellMin(0, 0));
    const Vec2 b = view.WorldToScreen(layer.CellMax(0, 0));
    const float cw = std::fabs(b.x - a.x), ch = std::fabs(b.y - a.y);
    // A width of 32.0005 passes as 32, while 32.4 fails the test below. The negated comparisons
    // there also refuse cells of zero size.
    const PixelSize cell{static_cast<int>(std::lround(cw)), static_cast<int>(std::lround(ch))};
    // Cells that do not land on whole pixels, or a turned or mirrored layer, go cell by cell.
    if (std::fabs(cw - cell.width) > 1e-3f || std::fabs(ch - cell.height) > 1e-3f || !(b.x > a.x) ||
        !(a.y > b.y) || std::fabs(layer.transform().rotation()) > 1e-4f)
        return false;
    const std::vector<TileChunkCache::Chunk>* chunks = _tileChunks.ChunksFor(layer, _sprites, cell);
    if (!chunks) return false;
    for (const TileChunkCache::Chunk& chunk : *chunks) {
        const Vec2 corner = view.WorldToScreen(layer.CellMin(chunk.firstX, chunk.firstY));  // bottom-left
        const float w = static_cast<float>(chunk.picture->width());
        const float h = static_cast<float>(chunk.picture->height());
        // Screen y runs downwards, so the top is the bottom edge minus the picture's height: a
        // corner at 300.2 with a height of 256 gives 44.
        const float x0 = std::round(corner.x), y0 = std::round(corner.y) - h;
        if (OffScreen(x0, y0, x0 + w, y0 + h, view.size)) continue;
        SpriteDraw d;
        d.sprite = chunk.picture;
        d.dst = {x0, y0, w, h};
        d.color = layer.color;
        if (chunk.opaque) d.blend = BlendMode::Opaque;
        r.DrawSprite(d);
    }
    // True even if all blocks were culled; otherwise DrawTiles would go through the cells as well.
    return true;
}

// Works in two passes: first collect the drawable sprites with their sort keys, so that sorting
// does not query transforms again, then draw them in order.
void RenderSystem::DrawSprites(Renderer& r, const CameraView& view) {
    _spriteItems.clear();
    for (SpriteRenderer* sr : RenderList<SpriteRenderer>::Items()) {
        if (!Drawable(sr, _engine.world)) continue;
        const Sprite* sprite = sr->Resolve(_sprites);
        if (!sprite || sprite->image.empty()) continue;
        _spriteItems.push_back({sr->order, sr->transform().position().y, sr->InstanceId(), sr, sprite});
    }
    // Within one order, higher y is drawn first: a sprite at y = 2 covers one at y = 5, as if it
    // stood nearer.
    std::sort(_spriteItems.begin(), _spriteItems.end(), [](const SpriteItem& a, const SpriteItem& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.y != b.y) return a.y > b.y;
        return a.creation < b.creation;
    });

    for (const SpriteItem& item : _spriteItems) {
        SpriteRenderer& sr = *item.renderer;
        const Transform& t = sr.transform();
        float hurt = Clamp01(sr.GetMaterialFloat(kGlowIntensityHurt));
        float ready = Clamp01(sr.GetMaterialFloat(kGlowIntensityReady));
        // A fully transparent sprite is still drawn while it glows, since the glow uses its own
        // alpha.
        if (sr.color.a <= 0 && hurt <= 0 && ready <= 0) continue;

        Vec2 scale = t.lossyScale();
        // Mirrorings cancel in pairs. With worldMirrored false, flipX true and scale.x = -2, the
        // sprite ends unflipped at scale 2, which keeps the size below positive.
        bool flipX = t.worldMirrored() != sr.flipX;
        bool flipY = sr.flipY;
        if (scale.x < 0) {
            flipX = !flipX;
            scale.x = -scale.x;
        }
        if (scale.y < 0) {
            flipY = !flipY;
            scale.y = -scale.y;
        }
        Vec2 local = sr.LocalSize(_sprites);
        float w = local.x * scale.x * view.pixelsPerUnit;
        float h = local.y * scale.y * view.pixelsPerUnit;
        // Written as a negation so that NaN is skipped along with zero.
        if (!(w > 0) || !(h > 0)) continue;

        // The pivot, measured from the drawn picture's top-left corner (mirroring moves it).
        float px = (flipX ? 1.0f - sr.pivot.x : sr.pivot.x) * w;
        // The pivot's y runs upwards and the screen's downwards: pivot.y = 0 on a picture 100
        // pixels high gives 100, its bottom edge, or 0 when flipped.
        float py = (flipY ? sr.pivot.y : 1.0f - sr.pivot.y) * h;
        Vec2 s = view.WorldToScreen(t.position().xy());
        // Cull with a circle around the pivot that holds the picture at any rotation.
        float reach = std::hypot(std::max(px, w - px), std::max(py, h - py));
        // A 60 x 80 picture with a centred pivot has a reach of hypot(30, 40) = 50 pixels.
        if (OffScreen(s.x - reach, s.y - reach, s.x + reach, s.y + reach, view.size)) continue;

        SpriteDraw d;
        d.sprite = _sprites.ForDrawSize(*item.sprite, w, h);
        d.dst = {s.x - px, s.y - py, w, h};
        d.center = {px, py};
        // SpriteDraw turns clockwise, the opposite sense to the transform, hence the sign.
        d.angle = -t.rotation();
        d.flipX = flipX;
        d.flipY = flipY;
        if (sr.color.a > 0) {
            d.color = sr.color;
            r.DrawSprite(d);
        }
        // Glows: the sprite's shape added on top in the glow colour.
        d.silhouette = true;
        d.blend = BlendMode::Additive;
        // The strength goes in as alpha, so hurt = 0.5 adds half of full red. With both glows
        // active, one sprite takes up to three draw calls, and the stats count each.
        for (auto [strength, colour] : {std::pair{hurt, kHurtGlow}, std::pair{ready, kReadyGlow}}) {
            if (strength <= 0) continue;
            d.color = Color(colour.r, colour.g, colour.b, strength);
            r.DrawSprite(d);
        }
    }
}

void RenderSystem::DrawLines(Renderer& r, const CameraView& view) {
    for (LineRenderer* line : InOrder<LineRenderer>(_engine.world)) {
        if (line->positions.size() < 2 || line->color.a <= 0) continue;
        _points.clear();
        // The bounds start inverted so that the first point sets all four.
        float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
        for (const Vec2& p : line->WorldPoints()) {
            Vec2 s = view.WorldToScreen(p);
            minX = std::min(minX, s.x);
            minY = std::min(minY, s.y);
            maxX = std::max(maxX, s.x);
            maxY = std::max(maxY, s.y);
            _points.push_back(s);
        }
        // DrawPolyline takes one width, so the mean is used: 0.1 and 0.3 units at 100 pixels per
        // unit give 20 pixels.
        float widthPx = 0.5f * (line->startWidth + line->endWidth) * view.pixelsPerUnit;
        float pad = widthPx;
        if (OffScreen(minX - pad, minY - pad, maxX + pad, maxY + pad, view.size)) continue;
        r.DrawPolyline(_points, line->loop, widthPx, line->color);
    }
}

void RenderSystem::DrawTexts(Renderer& r, const CameraView& view) {
    for (WorldText* text : InOrder<WorldText>(_engine.world)) {
        if (text->text.empty() || text->color.a <= 0) continue;
        float scale = std::fabs(text->transform().lossyScale().y);
        // A font size of 0.5 at scale 1 and 100 pixels per unit gives 50. Anything rounding to 0
        // is skipped, and large sizes are capped at the font library's limit.
        int px = static_cast<int>(std::lround(text->fontSize * scale * view.pixelsPerUnit));
        if (px < 1) continue;
        px = std::min(px, FontLibrary::kMaxFontPixels);
        const Font* font = _fonts.Find(text->font);
        if (!font) continue;
        Vec2 s = view.WorldToScreen(text->transform().position().xy());
        // Generous cull: a line is rarely wider than 20 glyph heights.
        float reach = static_cast<float>(px) * 20.0f;
        if (OffScreen(s.x - reach, s.y - px, s.x + reach, s.y + px, view.size)) continue;
        TextDraw d;
        d.font = font;
        d.text = text->text;
        d.pixelSize = px;
        d.position = s;
        // TextDraw measures its anchor from the top, so y is turned over: 1 becomes 0, the top
        // edge.
        d.anchor = {text->anchor.x, 1.0f - text->anchor.y};
        d.color = text->color;
        r.DrawText(d);
    }
}

}  // namespace cb
