// A level map made in Tiled and saved as JSON (.tmj): orthogonal, finite, with tile layers (CSV or
// array data, or uncompressed Base64), object layers and tilesets.
//
// World mapping: one tile is one world unit, whatever the tile size in pixels. Cell (x, y) is the
// tile in column x counted from the left and row y counted upwards from the map's bottom row
// (Tiled counts rows downwards from the top), so cell (x, y) covers the world square
// [x, x + 1) × [y, y + 1) and the map's bottom-left corner sits at the world origin. Object
// positions and outlines are converted the same way (pixels ÷ tile size, y flipped), with Tiled's
// object rotation applied, so an object drawn on a tile lands on that cell. Placing the map
// elsewhere in a scene is up to the node that shows it.
//
// Tile ids in layers are "gids": 0 is no tile, others index the tilesets by `firstgid`. Tiled's flip
// bits (horizontal, vertical, diagonal, hexagonal turn) are kept apart from the gid.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace cb {

class Archive;

struct TileCell {
    int x = 0, y = 0;
    bool operator==(const TileCell&) const = default;
};

// A box of cells; the max ends are exclusive. Empty: all zero.
struct TileBounds {
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int Width() const { return xMax > xMin ? xMax - xMin : 0; }
    int Height() const { return yMax > yMin ? yMax - yMin : 0; }
    bool Empty() const { return Width() == 0 || Height() == 0; }
    bool Contains(TileCell c) const { return c.x >= xMin && c.x < xMax && c.y >= yMin && c.y < yMax; }
    bool operator==(const TileBounds&) const = default;
};

// Tiled's flip flags, in the top bits of a stored gid.
struct TileFlags {
    static constexpr uint32_t kFlipHorizontal = 0x80000000u;
    static constexpr uint32_t kFlipVertical = 0x40000000u;
    static constexpr uint32_t kFlipDiagonal = 0x20000000u;
    static constexpr uint32_t kRotateHex120 = 0x10000000u;
    static constexpr uint32_t kAll = 0xF0000000u;
    static constexpr uint32_t Gid(uint32_t stored) { return stored & ~kAll; }
};

// Custom properties of a map, layer, object or tile, in their order in the file.
struct MapProperty {
    std::string name;
    std::string type;  // "string", "int", "float", "bool", "color", "file", "object", "class"
    nlohmann::json value;
};

class MapProperties {
public:
    std::vector<MapProperty> items;

    const MapProperty* Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    // The value, or `fallback` when the property is missing or of another kind.
    std::string GetString(std::string_view name, std::string fallback = {}) const;
    int64_t GetInt(std::string_view name, int64_t fallback = 0) const;
    double GetFloat(std::string_view name, double fallback = 0) const;
    bool GetBool(std::string_view name, bool fallback = false) const;
};

struct Tileset {
    uint32_t firstGid = 1;
    std::string name;
    std::string source;  // an external tileset file, when the map does not embed it
    int tileCount = -1;  // -1 when unknown (external tilesets)
    int tileWidth = 0, tileHeight = 0;
    struct Tile {
        std::string type;
        MapProperties properties;
    };
    std::map<uint32_t, Tile> tiles;  // by local id (gid − firstGid): only tiles with data
};

class TileLayer {
public:
    std::string name;
    int id = 0;
    bool visible = true;
    float opacity = 1;
    MapProperties properties;

    // The gid at a cell without flip bits; 0 for no tile or a cell outside the layer.
    uint32_t TileAt(TileCell cell) const { return TileFlags::Gid(StoredAt(cell)); }
    // The gid as stored, flip bits included.
    uint32_t StoredAt(TileCell cell) const;
    bool HasTile(TileCell cell) const { return TileAt(cell) != 0; }
    // The smallest box holding every cell with a tile.
    const TileBounds& cellBounds() const { return _bounds; }
    size_t TileCount() const { return _tileCount; }
    // The box the layer's data covers, tiles or not.
    const TileBounds& area() const { return _area; }

private:
    friend class TileMapParser;
    std::vector<uint32_t> _stored;  // Tiled order: rows from the top, left to right
    int _columns = 0, _rows = 0;
    int _mapRows = 0, _x = 0, _y = 0;
    TileBounds _bounds, _area;
    size_t _tileCount = 0;
};

enum class MapObjectShape { Rectangle, Point, Ellipse, Polygon, Polyline, Tile, Text };

struct MapObject {
    int id = 0;
    std::string name;
    std::string type;  // Tiled's "type" (called "class" in newer versions)
    MapObjectShape shape = MapObjectShape::Rectangle;
    // Where Tiled anchors the object (a rectangle's top-left corner, a tile object's bottom-left
    // corner, a polygon's first-point origin), in world units.
    Vec2 position{};
    Vec2 size{};         // world units
    float rotation = 0;  // degrees clockwise, as in Tiled
    bool visible = true;
    uint32_t gid = 0;    // tile objects, without flip bits
    uint32_t flags = 0;  // tile objects' flip bits
    // World-space outline: a polygon's or polyline's vertices, a rectangle's or tile object's four
    // corners; empty for points, ellipses and texts.
    std::vector<Vec2> points;
    MapProperties properties;
};

class ObjectLayer {
public:
    std::string name;
    int id = 0;
    bool visible = true;
    MapProperties properties;
    std::vector<MapObject> objects;  // in the file's order

    // The first object with that name, or null.
    const MapObject* Find(std::string_view objectName) const;
};

class TileMap {
public:
    // Reads a map document. On any fault returns null and `error` says what and where, starting
    // with "map '<label>': ".
    static std::unique_ptr<TileMap> Parse(std::string_view json, std::string& error,
                                          std::string_view label = "map");
    // Reads the map asset `name` from the archive.
    static std::unique_ptr<TileMap> Load(Archive& archive, std::string_view name, std::string& error);

    int width() const { return _width; }            // in cells
    int height() const { return _height; }          // in cells
    int tileWidth() const { return _tileWidth; }    // in pixels
    int tileHeight() const { return _tileHeight; }  // in pixels
    const MapProperties& properties() const { return _properties; }
    const std::vector<Tileset>& tilesets() const { return _tilesets; }
    // In the file's order; layers inside group layers follow their group's place.
    const std::vector<TileLayer>& tileLayers() const { return _tileLayers; }
    const std::vector<ObjectLayer>& objectLayers() const { return _objectLayers; }

    // The first layer of that name, or null.
    const TileLayer* FindTileLayer(std::string_view name) const;
    const ObjectLayer* FindObjectLayer(std::string_view name) const;

    // By layer name: false / empty bounds when there is no such tile layer.
    bool HasTile(std::string_view layer, TileCell cell) const;
    TileBounds CellBounds(std::string_view layer) const;

    Vec2 CellCenterWorld(TileCell cell) const {
        return {static_cast<float>(cell.x) + 0.5f, static_cast<float>(cell.y) + 0.5f};
    }
    // The bottom-left corner of a cell.
    Vec2 CellToWorld(TileCell cell) const { return {static_cast<float>(cell.x), static_cast<float>(cell.y)}; }
    // The cell that holds a world point (cells own their bottom and left edges).
    TileCell WorldToCell(Vec2 world) const;
    // A point in Tiled's pixel coordinates (y down from the map's top) in world units.
    Vec2 PixelToWorld(Vec2 pixel) const;

    // The tileset a gid (flip bits ignored) belongs to, or null.
    const Tileset* TilesetFor(uint32_t gid) const;
    // A tile's own data in its tileset (type and properties), or null when it has none.
    const Tileset::Tile* TileData(uint32_t gid) const;

private:
    friend class TileMapParser;
    int _width = 0, _height = 0, _tileWidth = 0, _tileHeight = 0;
    MapProperties _properties;
    std::vector<Tileset> _tilesets;  // by firstGid
    std::vector<TileLayer> _tileLayers;
    std::vector<ObjectLayer> _objectLayers;
};

}  // namespace cb
