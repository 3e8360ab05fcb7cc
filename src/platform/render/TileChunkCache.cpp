/*
 * Composes a layer's tiles into one picture per block of cells and keeps the results by layer
 * instance id. ChunksFor compares the stamps stored with a layer (tiles version, tile count,
 * sprite generation, cell size) with the current ones and calls Build when one differs. Build
 * groups the tiles by block, paints them with Compose and stores each picture in the layer's own
 * library. ChunksFor also marks the layer as used, and DropUnused relies on that mark.
 */
#include "platform/render/TileChunkCache.h"

#include <algorithm>
#include <string>

#include "platform/render/TileLayerRenderer.h"

namespace cb {

namespace {

// Rounds towards minus infinity, where plain division rounds towards zero and would put cells -7
// to 7 in one block. With b = 8, -1 and -8 give -1, and -9 gives -2.
int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Draws `src` stretched over the w × h box at (x0, y0) of `dst` (nearest pixel), over what is
// there (straight alpha).
void Compose(Image& dst, const Image& src, int x0, int y0, int w, int h) {
    for (int y = 0; y < h; ++y) {
        // Samples at the pixel's centre: shrinking 4 rows to 2 reads rows 1 and 3. The min keeps
        // the index inside the picture.
        const int sy = std::min(src.height - 1, static_cast<int>((y + 0.5) * src.height / h));
        uint8_t* out = &dst.pixels[(static_cast<size_t>(y0 + y) * dst.width + x0) * 4];
        for (int x = 0; x < w; ++x, out += 4) {
            const int sx = std::min(src.width - 1, static_cast<int>((x + 0.5) * src.width / w));
            const uint8_t* in = &src.pixels[(static_cast<size_t>(sy) * src.width + sx) * 4];
            const unsigned a = in[3];
            if (a == 255 || out[3] == 0) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = in[3];
            } else if (a != 0) {
                const unsigned inv = 255 - a;
                // Half covering an opaque pixel, a = 128 gives inv = 127 and outA = 128 + 127 =
                // 255.
                const unsigned outA = a + out[3] * inv / 255;
                for (int k = 0; k < 3; ++k)
                    out[k] =
                        static_cast<uint8_t>((in[k] * a + out[k] * out[3] / 255 * inv) / std::max(1u, outA));
                out[3] = static_cast<uint8_t>(outA);
            }
        }
    }
}

}  // namespace

const std::vector<TileChunkCache::Chunk>* TileChunkCache::ChunksFor(const TileLayerRenderer& layer,
                                                                    SpriteLibrary& sprites, PixelSize cell) {
    // With 8 cells a side and a limit of 1024, cells may be up to 128 pixels. Returning before the
    // lookup leaves the layer unmarked, so the next DropUnused releases its old pictures.
    if (cell.width < 1 || cell.height < 1 || cell.width * kChunkCells > kMaxChunkPixels ||
        cell.height * kChunkCells > kMaxChunkPixels)
        return nullptr;
    std::unique_ptr<Layer>& slot = _layers[layer.InstanceId()];
    if (!slot) {
        slot = std::make_unique<Layer>();
        Build(*slot, layer, sprites, cell);
    } else if (slot->tilesVersion != layer.tilesVersion() || slot->tileCount != layer.tiles.size() ||
               slot->spritesGeneration != sprites.generation() || !(slot->cell == cell)) {
        Build(*slot, layer, sprites, cell);
    }
    slot->used = true;
    return &slot->chunks;
}

void TileChunkCache::Build(Layer& cache, const TileLayerRenderer& layer, SpriteLibrary& sprites,
                           PixelSize cell) {
    cache.tilesVersion = layer.tilesVersion();
    cache.tileCount = layer.tiles.size();
    cache.cell = cell;
    // The chunks point into `pictures`, so both are emptied together.
    cache.chunks.clear();
    cache.pictures.Clear();

    // Cells by block, in the layer's order (a later tile of a cell is drawn over an earlier one).
    std::map<std::pair<int, int>, std::vector<const TileSprite*>> blocks;
    for (const TileSprite& t : layer.tiles)
        blocks[{FloorDiv(t.x, kChunkCells), FloorDiv(t.y, kChunkCells)}].push_back(&t);

    const int side = kChunkCells;
    for (auto& [key, cells] : blocks) {
        Image picture(side * cell.width, side * cell.height, Rgba{0, 0, 0, 0});
        bool any = false;
        for (const TileSprite* t : cells) {
            const Sprite* s = sprites.Find(t->sprite);
            if (!s || s->image.empty()) continue;
            // Cell x = -3 lies in block -1, so its column is -3 + 8 = 5.
            const int col = t->x - key.first * side;
            const int row = side - 1 - (t->y - key.second * side);  // pictures have their top row first
            Compose(picture, s->image, col * cell.width, row * cell.height, cell.width, cell.height);
            any = true;
        }
        // A block whose tiles have no usable picture gets no chunk.
        if (!any) continue;
        bool opaque = true;
        for (size_t i = 3; i < picture.pixels.size() && opaque; i += 4) opaque = picture.pixels[i] == 255;
        Chunk chunk;
        chunk.firstX = key.first * side;
        chunk.firstY = key.second * side;
        chunk.opaque = opaque;
        chunk.picture = cache.pictures.Add(std::to_string(key.first) + "," + std::to_string(key.second),
                                           std::move(picture));
        cache.chunks.push_back(chunk);
    }
    // Looked up tiles may have been decoded just now, which does not drop any picture.
    cache.spritesGeneration = sprites.generation();
}

// Erases layers without the mark and clears it on the rest, so a layer must be asked for between
// two calls to stay.
void TileChunkCache::DropUnused() {
    for (auto it = _layers.begin(); it != _layers.end();) {
        if (!it->second->used) {
            it = _layers.erase(it);
        } else {
            it->second->used = false;
            ++it;
        }
    }
}

void TileChunkCache::Clear() {
    _layers.clear();
}

}  // namespace cb
