// The level map's tile grid as scene components. The level template's node "Grid" carries a
// LevelGrid naming its Tiled map (a map asset, loaded by name), and the nodes "Grid/Ground" and
// "Grid/Wall" carry a LevelTileLayer naming the map layer they show. When the grid loads its map it
// also places the level's marker nodes from the map's object layers: an object O in the object
// layer L moves the node "L/O" below the level root (or "O" when there is no such node) to the
// object's position, and a polygon object gives its points to that node's polygon shape (the
// camera's "confiner"). Tile layers with a TileLayerRenderer beside them are filled with their
// tiles, each drawn with the sprite its tile names in the property "sprite".
//
// Cells are one world unit square in the grid's space, row 0 at the bottom (the map reader's
// mapping); the grid node's transform places the map in the world.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

class TileMap;

// A box of cells; the max ends are exclusive.
struct CellBounds {
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int Width() const { return xMax > xMin ? xMax - xMin : 0; }
    int Height() const { return yMax > yMin ? yMax - yMin : 0; }
    bool operator==(const CellBounds&) const = default;
};

class LevelGrid : public Component {
public:
    // Name of the map asset (content/maps/<name>.tmj).
    std::string map;

    // Loads the map once; false (logged, the first time) when it is missing or malformed.
    bool Load();
    bool Loaded() const { return _map != nullptr; }
    // The loaded map, or null.
    const TileMap* Map() const { return _map.get(); }
    // World centre of cell (x, y).
    Vec3 CellCenterWorld(int x, int y) const;
    // The cells of a tile layer that hold a tile (all zero when the layer is missing).
    CellBounds LayerBounds(const std::string& layer) const;
    bool HasTile(const std::string& layer, int x, int y) const;
    // The sprite of the tile at a cell (the tile's "sprite" property), or empty.
    std::string TileSprite(const std::string& layer, int x, int y) const;

    void Awake() override;

    // Where map texts come from (name → text); the resource archive when unset.
    static inline std::function<std::optional<std::string>(const std::string& name)> MapSource;

    static void Register();

private:
    void PlaceMarkers();
    void FillRenderers();
    std::shared_ptr<const TileMap> _map;
    bool _failed = false;  // tried and failed (logged once)
};

class LevelTileLayer : public Component {
public:
    // Name of the map's tile layer ("Ground", "Wall").
    std::string layer;

    // The cells this layer spans (all zero when the layer or map is missing).
    CellBounds cellBounds() const;
    bool HasTile(int x, int y) const;
    // The grid this layer belongs to: a LevelGrid on this node or above it.
    LevelGrid* Grid() const;

    static void Register();
};

}  // namespace cb
