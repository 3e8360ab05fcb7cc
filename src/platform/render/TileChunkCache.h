// Pictures of whole blocks of a tile layer's cells, so that a layer is drawn with one picture per
// block instead of one per cell. A block holds kChunkCells × kChunkCells cells composed at the size
// a cell has on screen; the pictures are made again when the layer's tiles change, the sprite
// library drops pictures, or the cell size on screen changes (the camera zoomed).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/render/SpriteLibrary.h"

namespace cb {

class TileLayerRenderer;

class TileChunkCache {
public:
    static constexpr int kChunkCells = 8;
    // Blocks larger than this many pixels a side are not made; the layer is then drawn cell by cell.
    static constexpr int kMaxChunkPixels = 1024;

    struct Chunk {
        int firstX = 0, firstY = 0;  // the block's lowest cell
        const Sprite* picture = nullptr;
        bool opaque = false;  // no transparent pixel: drawn without blending
    };

    // The blocks of `layer` with cells `cellPixels` wide and high on screen (tiles looked up in
    // `sprites`), or null when the layer cannot be drawn that way (cells too big or too small).
    const std::vector<Chunk>* ChunksFor(const TileLayerRenderer& layer, SpriteLibrary& sprites,
                                        PixelSize cellPixels);
    // Forgets the layers not asked for since the last call.
    void DropUnused();
    void Clear();

private:
    struct Layer {
        uint64_t tilesVersion = 0;
        size_t tileCount = 0;
        uint64_t spritesGeneration = 0;
        PixelSize cell{};
        bool used = false;
        std::vector<Chunk> chunks;
        SpriteLibrary pictures;  // owns the block pictures (each gets its own sprite id)
    };
    void Build(Layer& cache, const TileLayerRenderer& layer, SpriteLibrary& sprites, PixelSize cell);

    std::map<uint64_t, std::unique_ptr<Layer>> _layers;  // by the layer's instance id
};

}  // namespace cb
