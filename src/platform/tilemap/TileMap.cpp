/*
 * Turns a Tiled-style JSON map into a TileMap and answers queries about its tiles, objects and
 * properties. Parse hands the decoded document to TileMapParser, which fills the map in a fixed
 * order: sizes, map properties, tilesets, then layers, because the layers look up tilesets and
 * convert coordinates with the sizes already stored. The reading helpers report bad input by
 * throwing a ParseError, which Parse turns into an error text and a null result, so a half-read
 * map never reaches the caller. The file counts rows downward in pixels, while the map's cells and
 * world positions count upward in tile units; the queries and the parser both convert between the
 * two.
 */
#include "platform/tilemap/TileMap.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/archive/Archive.h"
#include "platform/crypto/Base64.h"

namespace cb {

using Json = nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Properties

const MapProperty* MapProperties::Find(std::string_view name) const {
    // Names are not checked for duplicates when read, so the first match in document order wins.
    for (const auto& p : items)
        if (p.name == name) return &p;
    return nullptr;
}

std::string MapProperties::GetString(std::string_view name, std::string fallback) const {
    const MapProperty* p = Find(name);
    // A property of another kind counts as absent: asking for the text of a property holding the
    // number 5 gives the fallback, not "5".
    return p && p->value.is_string() ? p->value.get<std::string>() : fallback;
}

// Accepts whole and fractional numbers but does not convert texts or booleans, which give the
// fallback.
int64_t MapProperties::GetInt(std::string_view name, int64_t fallback) const {
    const MapProperty* p = Find(name);
    if (!p || !p->value.is_number()) return fallback;
    if (p->value.is_number_float()) {
        double d = p->value.get<double>();
        // The cast drops the fraction toward zero, so 2.7 gives 2 and -2.7 gives -2. The 9e18
        // limit lies below the int64_t maximum of about 9.22e18; casting a double beyond that
        // range would be undefined behaviour.
        return std::isfinite(d) && std::fabs(d) < 9e18 ? static_cast<int64_t>(d) : fallback;
    }
    return p->value.get<int64_t>();
}

double MapProperties::GetFloat(std::string_view name, double fallback) const {
    const MapProperty* p = Find(name);
    return p && p->value.is_number() ? p->value.get<double>() : fallback;
}

bool MapProperties::GetBool(std::string_view name, bool fallback) const {
    const MapProperty* p = Find(name);
    return p && p->value.is_boolean() ? p->value.get<bool>() : fallback;
}

// ---------------------------------------------------------------------------------------------
// Layers and the map

uint32_t TileLayer::StoredAt(TileCell cell) const {
    // The arithmetic is done in 64 bits because WorldToCell can return the smallest or largest
    // int, and subtracting an offset from that would overflow an int.
    int64_t column = static_cast<int64_t>(cell.x) - _x;
    // Stored rows run from the top down, cells from the bottom up. In a map 10 rows high with a
    // layer offset of 0, cell y 0 is row 9 and cell y 9 is row 0; with an offset of 2, cell y 7 is
    // row 0.
    int64_t row = static_cast<int64_t>(_mapRows) - 1 - cell.y - _y;
    // The offset may leave part of the map uncovered by the layer, or push the layer past the
    // map's edge, so the test is against the layer's own size. Outside it the answer is 0, the
    // same as for an empty cell.
    if (column < 0 || row < 0 || column >= _columns || row >= _rows) return 0;
    // The value is returned as stored, flag bits included; pass it through TileFlags::Gid before
    // comparing it with tile ids.
    return _stored[static_cast<size_t>(row * _columns + column)];
}

const MapObject* ObjectLayer::Find(std::string_view objectName) const {
    for (const auto& o : objects)
        if (o.name == objectName) return &o;
    return nullptr;
}

// Layers that came from inside groups are found here too, since ReadLayers puts them in the same
// flat list. With duplicate names the first one read is returned.
const TileLayer* TileMap::FindTileLayer(std::string_view name) const {
    for (const auto& l : _tileLayers)
        if (l.name == name) return &l;
    return nullptr;
}

const ObjectLayer* TileMap::FindObjectLayer(std::string_view name) const {
    for (const auto& l : _objectLayers)
        if (l.name == name) return &l;
    return nullptr;
}

bool TileMap::HasTile(std::string_view layer, TileCell cell) const {
    const TileLayer* l = FindTileLayer(layer);
    return l && l->HasTile(cell);
}

TileBounds TileMap::CellBounds(std::string_view layer) const {
    const TileLayer* l = FindTileLayer(layer);
    // An unknown layer gives a default TileBounds, which is also what the parser stores for a
    // layer without tiles, so the two cases look alike to the caller.
    return l ? l->cellBounds() : TileBounds{};
}

TileCell TileMap::WorldToCell(Vec2 world) const {
    auto toCell = [](float v) {
        // NaN has to be caught first: it would pass through floor and clamp unchanged, and casting
        // it to int is undefined. The smallest int lies outside any layer, so a lookup there finds
        // no tile.
        if (std::isnan(v)) return std::numeric_limits<int>::min();
        // Floor rather than a plain cast, so that -0.5 lands in cell -1 and not in cell 0 together
        // with 0.5. The work is in double because the largest int has no exact float form and
        // would round up to a value that does not fit.
        double f = std::floor(static_cast<double>(v));
        f = std::clamp(f, static_cast<double>(std::numeric_limits<int>::min()),
                       static_cast<double>(std::numeric_limits<int>::max()));
        return static_cast<int>(f);
    };
    return {toCell(world.x), toCell(world.y)};
}

// World units are tiles, with y pointing up from the map's bottom edge. With 16-pixel tiles and a
// height of 10, pixel (32, 48) becomes (2, 7), and pixel y 0 becomes 10, the top edge. The parser
// has already rejected tile sizes below 1, so the divisions are sound.
Vec2 TileMap::PixelToWorld(Vec2 pixel) const {
    return {pixel.x / static_cast<float>(_tileWidth),
            static_cast<float>(_height) - pixel.y / static_cast<float>(_tileHeight)};
}

// Accepts a gid with or without flag bits. The owner is the last tileset whose firstGid is not
// above the gid, which relies on the list being sorted by ReadTilesets. With tilesets starting at
// 1 and 101, gid 50 belongs to the first and gid 101 to the second.
const Tileset* TileMap::TilesetFor(uint32_t gid) const {
    gid = TileFlags::Gid(gid);
    if (gid == 0) return nullptr;
    const Tileset* found = nullptr;
    for (const auto& ts : _tilesets) {
        if (ts.firstGid > gid) break;
        found = &ts;
    }
    // A known tile count can leave a gap before the next tileset: with firstGid 1 and 10 tiles,
    // gid 50 has offset 49 and belongs to none. A negative count means the size is unknown, and
    // then the offset is not checked. The subtraction cannot wrap, since firstGid is at most gid
    // here.
    if (found && found->tileCount >= 0 && gid - found->firstGid >= static_cast<uint32_t>(found->tileCount))
        return nullptr;
    return found;
}

const Tileset::Tile* TileMap::TileData(uint32_t gid) const {
    const Tileset* ts = TilesetFor(gid);
    if (!ts) return nullptr;
    // Tiles are keyed by their id inside the tileset, so gid 105 in a tileset starting at 101 is
    // looked up as 4. Null also covers a valid tile for which the tileset lists no data.
    auto it = ts->tiles.find(TileFlags::Gid(gid) - ts->firstGid);
    return it == ts->tiles.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// Not derived from std::exception, so a handler for that type does not catch it. Code that calls
// the helpers below must run under a handler for ParseError, as Parse does.
struct ParseError {
    std::string message;
};

[[noreturn]] void Fail(std::string message) {
    throw ParseError{std::move(message)};
}

// Treats an explicit null like a missing key, so the helpers built on it apply their fallback, or
// their "missing" error, to both.
const Json* Member(const Json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() || it->is_null() ? nullptr : &*it;
}

// The fallback stands in only for an absent value; a value of the wrong kind is an error, so a
// damaged map is refused instead of being read with defaults.
double Number(const Json& obj, const char* key, const std::string& where, double fallback) {
    const Json* v = Member(obj, key);
    if (!v) return fallback;
    if (!v->is_number()) Fail(where + ": \"" + key + "\" must be a number");
    double d = v->get<double>();
    if (!std::isfinite(d)) Fail(where + ": \"" + key + "\" must be a finite number");
    return d;
}

// Passing std::nullopt as the fallback makes the key required.
int64_t Whole(const Json& obj, const char* key, const std::string& where, std::optional<int64_t> fallback) {
    const Json* v = Member(obj, key);
    if (!v) {
        if (!fallback) Fail(where + ": \"" + key + "\" is missing");
        return *fallback;
    }
    if (v->is_number_integer()) return v->get<int64_t>();
    if (v->is_number_float()) {
        double d = v->get<double>();
        // Whole values written as fractions are accepted: 5.0 reads as 5, while 5.5 fails. Below
        // 9e15, which is under 2^53, a double still holds each whole number exactly, so the cast
        // loses nothing.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) return static_cast<int64_t>(d);
    }
    Fail(where + ": \"" + key + "\" must be a whole number");
}

std::string Text(const Json& obj, const char* key, const std::string& where, std::string fallback = {}) {
    const Json* v = Member(obj, key);
    if (!v) return fallback;
    if (!v->is_string()) Fail(where + ": \"" + key + "\" must be a text");
    return v->get<std::string>();
}

bool Flag(const Json& obj, const char* key, const std::string& where, bool fallback) {
    const Json* v = Member(obj, key);
    if (!v) return fallback;
    if (!v->is_boolean()) Fail(where + ": \"" + key + "\" must be true or false");
    return v->get<bool>();
}

MapProperties ReadProperties(const Json& obj, const std::string& where) {
    MapProperties out;
    const Json* list = Member(obj, "properties");
    if (!list) return out;
    if (!list->is_array()) Fail(where + ": \"properties\" must be a list");
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& p = (*list)[i];
        std::string here = where + " property " + std::to_string(i);
        if (!p.is_object()) Fail(here + " is not an object");
        MapProperty prop;
        prop.name = Text(p, "name", here);
        if (prop.name.empty()) Fail(here + " has no name");
        prop.type = Text(p, "type", here, "string");
        auto v = p.find("value");
        // A property without a value is kept with a JSON null. It can then be found by name, but
        // the typed getters return their fallback for it.
        prop.value = v == p.end() ? Json() : *v;
        out.items.push_back(std::move(prop));
    }
    return out;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

}  // namespace

// Fills one TileMap from one document. It holds the map by reference and writes to it as it goes,
// so after a throw the map is only partly filled and must be discarded.
class TileMapParser {
public:
    TileMapParser(TileMap& map, std::string label) : _map(map), _label(std::move(label)) {}

    void Read(const Json& doc) {
        if (!doc.is_object()) Fail(Where() + ": the document must be an object");
        // The type may be left out; only a type that is present and different is refused.
        if (const Json* type = Member(doc, "type"); type && (!type->is_string() || *type != "map"))
            Fail(Where() + ": \"type\" must be \"map\"");
        std::string orientation = Text(doc, "orientation", Where(), "orthogonal");
        if (orientation != "orthogonal")
            Fail(Where() + ": only orthogonal maps are supported, not \"" + orientation + "\"");
        if (Flag(doc, "infinite", Where(), false))
            Fail(Where() + ": infinite maps are not supported; save the map as a fixed-size map");
        _map._width = Positive(doc, "width", Where());
        _map._height = Positive(doc, "height", Where());
        _map._tileWidth = Positive(doc, "tilewidth", Where());
        _map._tileHeight = Positive(doc, "tileheight", Where());
        // Positive caps each side at 2^20, so the 64-bit product is at most 2^40 and cannot
        // overflow. A map of 4096 × 4096 is exactly 2^24 cells and still passes.
        if (static_cast<int64_t>(_map._width) * _map._height > kMaxCells)
            Fail(Where() + ": " + std::to_string(_map._width) + " × " + std::to_string(_map._height) +
                 " cells is more than a map may have");
        _map._properties = ReadProperties(doc, Where());
        // Must come before the layers: each tile in a layer and each tile object is checked
        // against the finished, sorted tileset list.
        ReadTilesets(doc);
        const Json* layers = Member(doc, "layers");
        if (!layers || !layers->is_array()) Fail(Where() + ": \"layers\" must be a list");
        ReadLayers(*layers, 0);
    }

private:
    static constexpr int64_t kMaxCells = 1 << 24;
    static constexpr int kMaxGroupDepth = 32;

    std::string Where() const { return "map '" + _label + "'"; }

    // The upper limit of 2^20 also makes the cast to int lossless. Tile sizes go through here as
    // well, which keeps zero out of the divisions in PixelToWorld and ReadObject.
    static int Positive(const Json& obj, const char* key, const std::string& where) {
        int64_t v = Whole(obj, key, where, std::nullopt);
        if (v <= 0 || v > (1 << 20)) Fail(where + ": \"" + key + "\" must be a positive whole number");
        return static_cast<int>(v);
    }

    void ReadTilesets(const Json& doc) {
        const Json* list = Member(doc, "tilesets");
        if (!list) return;
        if (!list->is_array()) Fail(Where() + ": \"tilesets\" must be a list");
        for (size_t i = 0; i < list->size(); ++i) {
            const Json& t = (*list)[i];
            std::string here = Where() + " tileset " + std::to_string(i);
            if (!t.is_object()) Fail(here + " is not an object");
            Tileset ts;
            int64_t first = Whole(t, "firstgid", here, std::nullopt);
            if (first <= 0 || first > static_cast<int64_t>(TileFlags::Gid(0xFFFFFFFFu)))
                Fail(here + ": \"firstgid\" must be a positive whole number");
            ts.firstGid = static_cast<uint32_t>(first);
            ts.source = Text(t, "source", here);
            ts.name = Text(t, "name", here, ts.source);
            // Only a tileset embedded in the map has its count read here. One that names a source
            // file keeps the default tileCount; the source itself is not opened by this parser.
            if (!Member(t, "source")) {
                // An embedded tileset without a count gets -1, the "size unknown" value that turns
                // off the range checks here and in TilesetFor.
                int64_t count = Whole(t, "tilecount", here, -1);
                if (count < -1 || count > static_cast<int64_t>(TileFlags::Gid(0xFFFFFFFFu)))
                    Fail(here + ": \"tilecount\" must be a whole number");
                ts.tileCount = static_cast<int>(count);
            }
            ts.tileWidth = static_cast<int>(Whole(t, "tilewidth", here, 0));
            ts.tileHeight = static_cast<int>(Whole(t, "tileheight", here, 0));
            if (const Json* tiles = Member(t, "tiles")) {
                if (!tiles->is_array()) Fail(here + ": \"tiles\" must be a list");
                for (size_t k = 0; k < tiles->size(); ++k) {
                    const Json& tile = (*tiles)[k];
                    std::string th = here + " tile " + std::to_string(k);
                    if (!tile.is_object()) Fail(th + " is not an object");
                    int64_t id = Whole(tile, "id", th, std::nullopt);
                    // Ids are local to the tileset and start at 0, so a tileset of 10 tiles takes
                    // 0 to 9.
                    if (id < 0 || (ts.tileCount >= 0 && id >= ts.tileCount))
                        Fail(th + ": \"id\" is out of range");
                    Tileset::Tile data;
                    // "class" is the fallback for "type", but it is read first either way, so a
                    // "class" that is not a text fails the map even when "type" is present.
                    data.type = Text(tile, "type", th, Text(tile, "class", th));
                    data.properties = ReadProperties(tile, th);
                    ts.tiles[static_cast<uint32_t>(id)] = std::move(data);
                }
            }
            // Two tilesets with the same start would make the owner of a gid ambiguous, since
            // TilesetFor goes by firstGid alone.
            for (const auto& other : _map._tilesets)
                if (other.firstGid == ts.firstGid)
                    Fail(here + ": another tileset already starts at gid " + std::to_string(ts.firstGid));
            _map._tilesets.push_back(std::move(ts));
        }
        // The document may list tilesets in any order, but TilesetFor stops at the first start
        // above the gid and would miss later entries in an unsorted list.
        std::sort(_map._tilesets.begin(), _map._tilesets.end(),
                  [](const Tileset& a, const Tileset& b) { return a.firstGid < b.firstGid; });
    }

    void ReadLayers(const Json& layers, int depth) {
        // Limits the recursion, so a deeply nested document ends in an error instead of exhausting
        // the stack. The top level is depth 0, and groups may nest down to depth 32.
        if (depth > kMaxGroupDepth) Fail(Where() + ": group layers are nested too deeply");
        for (size_t i = 0; i < layers.size(); ++i) {
            const Json& l = layers[i];
            std::string here = Where() + " layer " + std::to_string(i);
            if (!l.is_object()) Fail(here + " is not an object");
            std::string name = Text(l, "name", here);
            // From here on, messages name the layer instead of giving its index, which is only its
            // position within its own group.
            if (!name.empty()) here = Where() + " layer '" + name + "'";
            std::string type = Text(l, "type", here);
            if (type == "tilelayer") {
                ReadTileLayer(l, name, here);
            } else if (type == "objectgroup") {
                ReadObjectLayer(l, name, here);
            } else if (type == "group") {
                const Json* inner = Member(l, "layers");
                if (!inner || !inner->is_array()) Fail(here + ": a group layer needs a \"layers\" list");
                // The inner layers join the same flat lists in document order. The group's own
                // visibility and properties are not passed down to them.
                ReadLayers(*inner, depth + 1);
            } else if (type == "imagelayer") {
                // Pictures only; nothing the game reads.
            } else {
                Fail(here + ": unknown layer type \"" + type + "\"");
            }
        }
    }

    // Reads the header, decodes the tile data from one of three forms into the same row-by-row
    // list, then checks each tile and works out the bounds.
    void ReadTileLayer(const Json& l, const std::string& name, const std::string& here) {
        TileLayer layer;
        layer.name = name;
        layer.id = static_cast<int>(Whole(l, "id", here, 0));
        layer.visible = Flag(l, "visible", here, true);
        layer.opacity = static_cast<float>(Number(l, "opacity", here, 1));
        layer.properties = ReadProperties(l, here);
        if (Member(l, "chunks")) Fail(here + ": chunked (infinite) layer data is not supported");
        int64_t columns = Whole(l, "width", here, _map._width);
        int64_t rows = Whole(l, "height", here, _map._height);
        int64_t x = Whole(l, "x", here, 0), y = Whole(l, "y", here, 0);
        if (columns <= 0 || rows <= 0 || columns * rows > kMaxCells)
            Fail(here + ": the layer's width and height must be positive and fit the map");
        if (std::llabs(x) > (1 << 20) || std::llabs(y) > (1 << 20))
            Fail(here + ": the layer's offset is out of range");
        layer._columns = static_cast<int>(columns);
        layer._rows = static_cast<int>(rows);
        // The layer keeps its own copy of the map's height, so StoredAt can flip rows without
        // access to the map.
        layer._mapRows = _map._height;
        layer._x = static_cast<int>(x);
        layer._y = static_cast<int>(y);
        size_t cells = static_cast<size_t>(columns * rows);

        std::string compression = Text(l, "compression", here);
        if (!compression.empty())
            Fail(here + ": " + compression +
                 "-compressed tile data is not supported; save the map with CSV or uncompressed Base64 tile "
                 "data");
        // CSV is the default because a plain JSON list of ids usually carries no encoding key.
        std::string encoding = Text(l, "encoding", here, "csv");
        const Json* data = Member(l, "data");
        if (!data) Fail(here + ": the layer has no \"data\"");
        if (encoding == "csv") {
            if (data->is_array()) {
                if (data->size() != cells) Fail(CountMismatch(here, data->size(), cells));
                layer._stored.reserve(cells);
                for (size_t i = 0; i < data->size(); ++i) {
                    const Json& v = (*data)[i];
                    // The JSON library stores a number as unsigned only if it is written as a
                    // whole number without a minus sign, so -1 and 1.0 are both refused. The full
                    // 32 bits are allowed because flag bits sit above the tile id.
                    if (!v.is_number_unsigned() || v.get<uint64_t>() > 0xFFFFFFFFu)
                        Fail(here + ": tile " + std::to_string(i) + " is not a tile id: " + v.dump());
                    layer._stored.push_back(static_cast<uint32_t>(v.get<uint64_t>()));
                }
            } else if (data->is_string()) {
                ReadCsvText(data->get<std::string>(), layer._stored, here);
                if (layer._stored.size() != cells) Fail(CountMismatch(here, layer._stored.size(), cells));
            } else {
                Fail(here + ": \"data\" must be a list of tile ids");
            }
        } else if (encoding == "base64") {
            if (!data->is_string()) Fail(here + ": Base64 \"data\" must be a text");
            std::string text;
            // The Base64 text may be wrapped or indented in the file, so whitespace is dropped
            // before decoding.
            for (char c : data->get<std::string>())
                if (!IsSpace(c)) text.push_back(c);
            auto bytes = Base64::Decode(text);
            if (!bytes) Fail(here + ": \"data\" is not valid Base64");
            if (bytes->size() % 4 != 0 || bytes->size() / 4 != cells)
                Fail(CountMismatch(here, bytes->size() / 4, cells));
            layer._stored.resize(cells);
            for (size_t i = 0; i < cells; ++i) {
                const uint8_t* b = bytes->data() + 4 * i;
                // Each cell is four bytes, lowest byte first, put together by hand so the result
                // does not depend on the machine's byte order. The bytes 05 01 00 00 give 0x105,
                // which is 261.
                layer._stored[i] = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                   static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
            }
        } else {
            Fail(here + ": unknown tile data encoding \"" + encoding + "\"");
        }

        // Every tile must name a tileset; the bounds of the tiles come along.
        bool any = false;
        TileBounds box;
        for (size_t i = 0; i < cells; ++i) {
            uint32_t gid = TileFlags::Gid(layer._stored[i]);
            if (gid == 0) continue;
            int column = static_cast<int>(i % static_cast<size_t>(columns));
            int row = static_cast<int>(i / static_cast<size_t>(columns));
            // The inverse of the row flip in StoredAt; the two must change together, or the bounds
            // will no longer match the lookups.
            TileCell cell{column + layer._x, _map._height - 1 - (row + layer._y)};
            if (!_map.TilesetFor(gid))
                Fail(here + ": tile id " + std::to_string(gid) + " at column " + std::to_string(column) +
                     ", row " + std::to_string(row) + " is in no tileset");
            ++layer._tileCount;
            if (!any) {
                // The maximum edges are exclusive: a single tile at cell (3, 4) gives a box from
                // (3, 4) to (4, 5). The first tile sets the box outright, because growing a
                // default box could wrongly take in cells that hold no tile.
                box = {cell.x, cell.y, cell.x + 1, cell.y + 1};
                any = true;
            } else {
                box.xMin = std::min(box.xMin, cell.x);
                box.yMin = std::min(box.yMin, cell.y);
                box.xMax = std::max(box.xMax, cell.x + 1);
                box.yMax = std::max(box.yMax, cell.y + 1);
            }
        }
        layer._bounds = box;
        // The area covers the layer's whole grid, empty cells included, while the bounds above
        // cover only its tiles. On a map 10 high, a layer with y offset 2 and 3 rows spans y from
        // 5 up to, but not including, 8.
        layer._area = {layer._x, _map._height - layer._y - layer._rows, layer._x + layer._columns,
                       _map._height - layer._y};
        _map._tileLayers.push_back(std::move(layer));
    }

    static std::string CountMismatch(const std::string& here, size_t got, size_t want) {
        return here + ": \"data\" holds " + std::to_string(got) + " tiles but the layer has " +
               std::to_string(want) + " cells";
    }

    // Appends the ids of a comma-separated text, with any whitespace around them. A comma after
    // the last id is accepted, so "1,2," gives two ids; the caller compares the total with the
    // cell count.
    static void ReadCsvText(const std::string& text, std::vector<uint32_t>& out, const std::string& here) {
        size_t i = 0, n = text.size();
        while (i < n) {
            while (i < n && IsSpace(text[i])) ++i;
            if (i == n) break;
            size_t start = i;
            while (i < n && text[i] != ',' && !IsSpace(text[i])) ++i;
            uint32_t v = 0;
            auto [end, ec] = std::from_chars(text.data() + start, text.data() + i, v);
            // The number must use up its whole token, so "12x" fails. An empty token, as in
            // "1,,2", fails too, as does a value that does not fit 32 bits.
            if (ec != std::errc() || end != text.data() + i)
                Fail(here + ": \"" + text.substr(start, i - start) + "\" in the CSV data is not a tile id");
            out.push_back(v);
            while (i < n && IsSpace(text[i])) ++i;
            if (i < n) {
                // Only whitespace stood between this token and the next, as in "1 2"; without this
                // check a lost comma would go unnoticed.
                if (text[i] != ',') Fail(here + ": the CSV data is malformed");
                ++i;
            }
        }
    }

    void ReadObjectLayer(const Json& l, const std::string& name, const std::string& here) {
        ObjectLayer layer;
        layer.name = name;
        layer.id = static_cast<int>(Whole(l, "id", here, 0));
        layer.visible = Flag(l, "visible", here, true);
        layer.properties = ReadProperties(l, here);
        const Json* objects = Member(l, "objects");
        if (objects && !objects->is_array()) Fail(here + ": \"objects\" must be a list");
        if (objects)
            for (size_t i = 0; i < objects->size(); ++i)
                layer.objects.push_back(ReadObject((*objects)[i], here, i));
        _map._objectLayers.push_back(std::move(layer));
    }

    // Position, size and outline points are all stored in world units, with the rotation already
    // applied to the points but not to position or size.
    MapObject ReadObject(const Json& o, const std::string& layerWhere, size_t index) {
        std::string here = layerWhere + " object " + std::to_string(index);
        if (!o.is_object()) Fail(here + " is not an object");
        MapObject obj;
        obj.id = static_cast<int>(Whole(o, "id", here, 0));
        obj.name = Text(o, "name", here);
        if (!obj.name.empty()) here = layerWhere + " object '" + obj.name + "'";
        obj.type = Text(o, "type", here, Text(o, "class", here));
        double x = Number(o, "x", here, 0), y = Number(o, "y", here, 0);
        double w = Number(o, "width", here, 0), h = Number(o, "height", here, 0);
        obj.rotation = static_cast<float>(Number(o, "rotation", here, 0));
        obj.visible = Flag(o, "visible", here, true);
        obj.properties = ReadProperties(o, here);
        // The anchor is the point the object turns about, so rotation leaves it in place. It is
        // the top-left corner for a rectangle but the bottom-left one for a tile object.
        obj.position = _map.PixelToWorld({static_cast<float>(x), static_cast<float>(y)});
        obj.size = {static_cast<float>(w / _map._tileWidth), static_cast<float>(h / _map._tileHeight)};

        const double turn = obj.rotation * static_cast<double>(kDeg2Rad);
        const double c = std::cos(turn), s = std::sin(turn);
        // Tiled turns an object about its anchor, clockwise on screen (y pointing down).
        auto place = [&](double px, double py) {
            // Offsets are turned in pixels with y down, then moved to the anchor, and only then
            // flipped to world space. At 90 degrees c is 0 and s is 1, so the offset (16, 0)
            // becomes (0, 16): a point to the right ends up below. Turning after the flip would
            // reverse the direction, and tiles that are not square would distort the shape.
            double rx = px * c - py * s, ry = px * s + py * c;
            return _map.PixelToWorld({static_cast<float>(x + rx), static_cast<float>(y + ry)});
        };
        auto outline = [&](const char* key, size_t minimum) {
            const Json& list = o.at(key);
            if (!list.is_array() || list.size() < minimum)
                Fail(here + ": \"" + key + "\" needs at least " + std::to_string(minimum) + " points");
            for (size_t k = 0; k < list.size(); ++k) {
                std::string ph = here + " point " + std::to_string(k);
                if (!list[k].is_object()) Fail(ph + " is not an object");
                obj.points.push_back(place(Number(list[k], "x", ph, 0), Number(list[k], "y", ph, 0)));
            }
        };
        // The first match decides the shape. Points, ellipses and texts get no outline, so code
        // using them must work from position, size and rotation.
        if (Flag(o, "point", here, false)) {
            obj.shape = MapObjectShape::Point;
        } else if (Flag(o, "ellipse", here, false)) {
            obj.shape = MapObjectShape::Ellipse;
        } else if (Member(o, "polygon")) {
            obj.shape = MapObjectShape::Polygon;
            outline("polygon", 3);
        } else if (Member(o, "polyline")) {
            obj.shape = MapObjectShape::Polyline;
            outline("polyline", 2);
        } else if (Member(o, "gid")) {
            obj.shape = MapObjectShape::Tile;
            int64_t stored = Whole(o, "gid", here, std::nullopt);
            if (stored < 0 || stored > 0xFFFFFFFFll) Fail(here + ": \"gid\" is not a tile id");
            // The stored number is split into the plain tile id and its flag bits, unlike a tile
            // layer, which keeps both in one value.
            obj.gid = TileFlags::Gid(static_cast<uint32_t>(stored));
            obj.flags = static_cast<uint32_t>(stored) & TileFlags::kAll;
            // Gid 0 is let through here, so a tile object may have no tileset; TilesetFor and
            // TileData return null for it.
            if (obj.gid != 0 && !_map.TilesetFor(obj.gid))
                Fail(here + ": tile id " + std::to_string(obj.gid) + " is in no tileset");
            // A tile object hangs from its bottom-left corner.
            obj.points = {place(0, 0), place(w, 0), place(w, -h), place(0, -h)};
        } else if (Member(o, "text")) {
            obj.shape = MapObjectShape::Text;
        } else {
            obj.shape = MapObjectShape::Rectangle;
            obj.points = {place(0, 0), place(w, 0), place(w, h), place(0, h)};
        }
        return obj;
    }

    TileMap& _map;
    std::string _label;
};

std::unique_ptr<TileMap> TileMap::Parse(std::string_view json, std::string& error, std::string_view label) {
    // The false turns off the library's exceptions for syntax errors, so bad JSON comes back as a
    // discarded value, tested next.
    Json doc = Json::parse(json, nullptr, false);
    if (doc.is_discarded()) {
        error = "map '" + std::string(label) + "': the document is not valid JSON";
        return nullptr;
    }
    auto map = std::unique_ptr<TileMap>(new TileMap());
    try {
        TileMapParser(*map, std::string(label)).Read(doc);
    } catch (const ParseError& e) {
        error = e.message;
        return nullptr;
    } catch (const std::exception& e) {
        error = "map '" + std::string(label) + "': " + e.what();
        return nullptr;
    }
    return map;
}

// Reads the map's text from the archive and parses it, with the asset name as the label in error
// messages. The error text is written only on failure, so test the returned pointer and not the
// string.
std::unique_ptr<TileMap> TileMap::Load(Archive& archive, std::string_view name, std::string& error) {
    std::optional<std::string> text = archive.ReadText(AssetKind::Map, name);
    if (!text) {
        error =
            "map '" + std::string(name) + "': the archive '" + archive.Path() + "' holds no map of that name";
        return nullptr;
    }
    return Parse(*text, error, name);
}

}  // namespace cb
