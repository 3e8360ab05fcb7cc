/*
 * Holds the cells of a tile layer, reads them from JSON and gives their corners in world space.
 * Edits made through SetTile raise the tiles version, which tells the block picture cache to
 * compose again. The layer is in the render list from OnEnable until OnDisable or destruction.
 */
#include "platform/render/TileLayerRenderer.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

void from_json(const nlohmann::json& j, TileSprite& cell) {
    // Starts from defaults, so nothing of an earlier value survives; `at` throws when a key is
    // missing.
    cell = {};
    cell.x = j.at("x").get<int>();
    cell.y = j.at("y").get<int>();
    cell.sprite = j.at("sprite").get<std::string>();
}

void TileLayerRenderer::Register() {
    ComponentRegistry::Instance()
        .Register<TileLayerRenderer>("TileLayerRenderer")
        .Field("tiles", &TileLayerRenderer::tiles)
        .Field("cellSize", &TileLayerRenderer::cellSize)
        .Field("origin", &TileLayerRenderer::origin)
        .Field("color", &TileLayerRenderer::color)
        .Field("order", &TileLayerRenderer::order);
}

void TileLayerRenderer::SetTile(int x, int y, std::string sprite) {
    // A linear search that stops at the first match, so setting many cells one by one costs far
    // more than SetTiles.
    auto it =
        std::find_if(tiles.begin(), tiles.end(), [&](const TileSprite& c) { return c.x == x && c.y == y; });
    MarkTilesChanged();
    if (sprite.empty()) {
        if (it != tiles.end()) tiles.erase(it);
        return;
    }
    if (it != tiles.end())
        it->sprite = std::move(sprite);
    else
        tiles.push_back({x, y, std::move(sprite)});
}

Vec2 TileLayerRenderer::CellMin(int x, int y) const {
    Vec3 local(origin.x + static_cast<float>(x) * cellSize.x, origin.y + static_cast<float>(y) * cellSize.y,
               0);
    return transform().TransformPoint(local).xy();
}

Vec2 TileLayerRenderer::CellMax(int x, int y) const {
    // Uses the same formula as CellMin for (x + 1, y + 1), so neighbouring cells share exactly the
    // same corner and leave no gap.
    Vec3 local(origin.x + static_cast<float>(x + 1) * cellSize.x,
               origin.y + static_cast<float>(y + 1) * cellSize.y, 0);
    return transform().TransformPoint(local).xy();
}

void TileLayerRenderer::OnEnable() {
    RenderList<TileLayerRenderer>::Add(this);
}
void TileLayerRenderer::OnDisable() {
    RenderList<TileLayerRenderer>::Remove(this);
}
TileLayerRenderer::~TileLayerRenderer() {
    RenderList<TileLayerRenderer>::Remove(this);
}

}  // namespace cb
