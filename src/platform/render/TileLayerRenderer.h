// One layer of a tile map ("Ground", "Wall"): a list of cells, each with the name of the tile
// sprite standing on it. Cell (x, y) covers the rectangle from origin + (x, y) × cellSize to
// origin + (x + 1, y + 1) × cellSize in the object's space (x to the right, y upwards; the
// object's position and scale place it in the world). Each tile's picture is stretched over its
// cell. Layers draw before every sprite, by `order` and then by creation; the render system draws
// them from cached pictures of blocks of cells. Whoever reads the map
// decides which cells and names a layer gets.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/RenderList.h"

namespace cb {

struct TileSprite {
    int x = 0;
    int y = 0;
    std::string sprite;
};

void from_json(const nlohmann::json& j, TileSprite& cell);

class TileLayerRenderer : public Component, public RenderListNode {
public:
    static void Register();

    std::vector<TileSprite> tiles;
    Vec2 cellSize{1.0f, 1.0f};
    Vec2 origin{0.0f, 0.0f};
    Color color = Color::White();
    int order = 0;

    void SetTiles(std::vector<TileSprite> cells) {
        tiles = std::move(cells);
        MarkTilesChanged();
    }
    // Replaces the tile of a cell (an empty name removes it).
    void SetTile(int x, int y, std::string sprite);
    void ClearTiles() {
        tiles.clear();
        MarkTilesChanged();
    }
    // The layer is drawn from pictures of whole blocks of cells, made again when this grows: the
    // setters above call it; code that edits `tiles` in place calls it afterwards.
    void MarkTilesChanged() { ++_tilesVersion; }
    uint64_t tilesVersion() const { return _tilesVersion; }

    // World corners of a cell: bottom-left and top-right.
    Vec2 CellMin(int x, int y) const;
    Vec2 CellMax(int x, int y) const;

    void OnEnable() override;
    void OnDisable() override;
    ~TileLayerRenderer() override;

private:
    uint64_t _tilesVersion = 0;
};

}  // namespace cb
