// A small picture of a tile map: every cell of the chosen tile layers becomes a square of a few
// pixels, so the picture has the map's own proportions (width × height cells times the square's
// side) with the map's top row at the picture's top.
//
// A cell's square shows its tile: the tile's "color" property when it has one (Tiled's colour
// property, "#RRGGBB" or "#AARRGGBB"), otherwise the tile's own picture scaled down to the square
// (each pixel the average of the part of the picture it covers, Tiled's flip bits applied),
// otherwise the fallback colour. Layers are drawn in the order given, each over the ones before
// (alpha blending, the layer's opacity applied; hidden layers are skipped), onto the background.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/Image.h"

namespace cb {

class TileMap;

struct TileMapPictureOptions {
    // Tile layers by name, bottom first; empty draws every tile layer in the file's order. A name
    // the map does not have is skipped.
    std::vector<std::string> layers;
    int pixelsPerTile = 4;  // side of a cell's square, at least 1
    Rgba background{0, 0, 0, 0};
    Rgba fallback{128, 128, 128, 255};  // a tile with neither colour nor picture
};

// The picture of a tile by its gid (flip bits removed), or null when it has none.
using TilePictureSource = std::function<const Image*(uint32_t gid)>;

// Draws the map. `pictures` may be empty (then colours and the fallback only).
Image DrawTileMapPicture(const TileMap& map, const TileMapPictureOptions& options,
                         const TilePictureSource& pictures = {});

// Tiled's colour text ("#RRGGBB" or "#AARRGGBB", the "#" optional) as a colour; false when it is
// not one.
bool ParseTiledColor(const std::string& text, Rgba& out);

}  // namespace cb
