/*
 * Copies a layer's cells and sprite names into the TileLayerRenderer on the same node, with cells
 * one unit wide from its origin, and changes nothing when there is no renderer.
 */
#include "pathgrid/LevelTileRendering.h"

#include "platform/core/GameObject.h"
#include "platform/render/TileLayerRenderer.h"

namespace cb {

bool ShowLayerTiles(GameObject& node, const std::vector<LayerTile>& tiles) {
    auto* renderer = node.GetComponent<TileLayerRenderer>();
    if (!renderer) return false;
    std::vector<TileSprite> cells;
    cells.reserve(tiles.size());
    for (const LayerTile& t : tiles) cells.push_back({t.x, t.y, t.sprite});
    renderer->cellSize = {1, 1};
    renderer->origin = {0, 0};
    renderer->SetTiles(std::move(cells));
    return true;
}

}  // namespace cb
