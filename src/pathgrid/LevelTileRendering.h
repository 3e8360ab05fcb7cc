// Hands a map layer's tiles to the tile renderer beside it (kept apart from the map reader, whose
// cell type shares its name with the renderer's).
#pragma once

#include <string>
#include <vector>

namespace cb {

class GameObject;

struct LayerTile {
    int x = 0, y = 0;
    std::string sprite;
};

// Fills the TileLayerRenderer on `node` (cells one unit square from the node's origin); false when
// the node has none.
bool ShowLayerTiles(GameObject& node, const std::vector<LayerTile>& tiles);

}  // namespace cb
