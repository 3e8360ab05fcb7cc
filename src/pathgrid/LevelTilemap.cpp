/*
 * Loads a level's tile map once and answers cell queries from it in grid or world terms. Loading
 * parses the map text, moves the marker nodes to the map's objects and then fills the tile
 * renderers of the child layers. A LevelTileLayer holds only a layer name and passes its queries
 * to the LevelGrid found on or above its node. Queries do not trigger loading: before it, bounds
 * are zero and no cell has a tile, so code that needs the cells must call Load first.
 */
#include "pathgrid/LevelTilemap.h"

#include <vector>

#include "config/ResourceManager.h"
#include "pathgrid/LevelTileRendering.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/tilemap/TileMap.h"

namespace cb {

// --- LevelGrid ------------------------------------------------------------------------------------

void LevelGrid::Awake() {
    Load();
}

// Awake and PathFinder::BuildGrid both call this, in either order. The first call does the work
// and later ones return its outcome.
bool LevelGrid::Load() {
    if (_map) return true;
    if (_failed) return false;
    // Assumes failure up front, so that every early return below leaves the flag set and the error
    // is not logged again. Only success clears it.
    _failed = true;
    if (map.empty()) {
        Log::Errorf("The level grid on '{}' names no map", gameObject().name);
        return false;
    }
    std::optional<std::string> text;
    // A set MapSource replaces the resource archive entirely; there is no fallback when it returns
    // nothing.
    if (MapSource) {
        text = MapSource(map);
    } else if (ResourceManager* rm = ResourceManager::Instance(); rm && rm->ab) {
        text = rm->ab->ReadText(AssetKind::Map, map);
    }
    if (!text) {
        Log::Errorf("Map '{}' is not in the resources", map);
        return false;
    }
    std::string error;
    std::unique_ptr<TileMap> parsed = TileMap::Parse(*text, error, map);
    if (!parsed) {
        Log::Errorf("Map '{}' cannot be read: {}", map, error);
        return false;
    }
    // The map must be stored before the next two calls, which use _map without a null test.
    _map = std::move(parsed);
    _failed = false;
    PlaceMarkers();
    FillRenderers();
    return true;
}

// Without a map, cells are taken as unit squares: cell (2, 3) has its centre at (2.5, 3.5) in grid
// space, before the node's transform is applied.
Vec3 LevelGrid::CellCenterWorld(int x, int y) const {
    const Vec2 c = _map ? _map->CellCenterWorld({x, y}) : Vec2(x + 0.5f, y + 0.5f);
    return transform().TransformPoint(Vec3(c, 0));
}

CellBounds LevelGrid::LayerBounds(const std::string& layer) const {
    if (!_map) return {};
    const TileBounds b = _map->CellBounds(layer);
    return {b.xMin, b.yMin, b.xMax, b.yMax};
}

bool LevelGrid::HasTile(const std::string& layer, int x, int y) const {
    return _map && _map->HasTile(layer, {x, y});
}

std::string LevelGrid::TileSprite(const std::string& layer, int x, int y) const {
    const TileLayer* tiles = _map ? _map->FindTileLayer(layer) : nullptr;
    if (!tiles) return {};
    const Tileset::Tile* data = _map->TileData(tiles->TileAt({x, y}));
    return data ? data->properties.GetString("sprite") : std::string();
}

void LevelGrid::PlaceMarkers() {
    // Markers are searched from the grid's parent, since they can be siblings of the grid node; a
    // grid without a parent searches below itself.
    Transform* root = transform().parent() ? transform().parent() : &transform();
    for (const ObjectLayer& layer : _map->objectLayers()) {
        for (const MapObject& o : layer.objects) {
            if (o.name.empty()) continue;
            Transform* node = root->Find(layer.name + "/" + o.name);
            if (!node) node = root->Find(o.name);
            if (!node) continue;
            // The node has to move before its polygon is converted, because the points below
            // become local to its new position.
            node->SetPosition(transform().TransformPoint(Vec3(o.position, 0)));
            if (o.shape != MapObjectShape::Polygon) continue;
            if (auto* shape = node->gameObject().GetComponent<PolygonCollider2D>()) {
                std::vector<Vec2> local;
                local.reserve(o.points.size());
                // Takes each point from grid space to world space, then into the node's space,
                // less the shape's offset. With unscaled, unrotated nodes, a marker at (4, 2), a
                // point at (5, 2) and an offset of (0.5, 0), the stored point is (0.5, 0).
                for (Vec2 p : o.points)
                    local.push_back(node->InverseTransformPoint(transform().TransformPoint(Vec3(p, 0))).xy() -
                                    shape->offset);
                shape->points = std::move(local);
            }
        }
    }
}

// Looks at direct children only, and skips those without a LevelTileLayer or whose layer name is
// not in the map. A layer without a renderer is harmless, as ShowLayerTiles then just returns
// false.
void LevelGrid::FillRenderers() {
    for (Transform* child : transform().children()) {
        auto* layer = child->gameObject().GetComponent<LevelTileLayer>();
        const TileLayer* tiles = layer ? _map->FindTileLayer(layer->layer) : nullptr;
        if (!tiles) continue;
        std::vector<LayerTile> cells;
        const TileBounds b = tiles->cellBounds();
        for (int y = b.yMin; y < b.yMax; ++y)
            for (int x = b.xMin; x < b.xMax; ++x)
                if (tiles->HasTile({x, y})) cells.push_back({x, y, TileSprite(layer->layer, x, y)});
        ShowLayerTiles(child->gameObject(), cells);
    }
}

void LevelGrid::Register() {
    ComponentRegistry::Instance().Register<LevelGrid>("LevelGrid").Field("map", &LevelGrid::map);
}

// --- LevelTileLayer -------------------------------------------------------------------------------

LevelGrid* LevelTileLayer::Grid() const {
    // Looked up on each call rather than cached, so it follows the node if its parent changes.
    return gameObject().GetComponentInParent<LevelGrid>();
}

CellBounds LevelTileLayer::cellBounds() const {
    LevelGrid* grid = Grid();
    return grid ? grid->LayerBounds(layer) : CellBounds{};
}

bool LevelTileLayer::HasTile(int x, int y) const {
    LevelGrid* grid = Grid();
    return grid && grid->HasTile(layer, x, y);
}

void LevelTileLayer::Register() {
    ComponentRegistry::Instance()
        .Register<LevelTileLayer>("LevelTileLayer")
        .Field("layer", &LevelTileLayer::layer);
}

}  // namespace cb
