/*
 * Checks that TileMap turns a Tiled JSON map into layers, tilesets and objects measured in cells
 * or tile units with y counted up, and that it refuses damaged input with a message. The SmallMap
 * tests parse the same small map anew before each test and query the result, so the expected
 * numbers all come from that one file. The fault tests start from the same text, spoil it in one
 * respect through the JSON tree or cut it short, and expect a null map plus an error. The loading
 * tests go through an in-memory archive and then over the maps in the content folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "platform/archive/Archive.h"
#include "platform/archive/ArchiveWriter.h"
#include "platform/tilemap/TileMap.h"
#include "support/TempDir.h"

namespace cb::test {
namespace {

using Json = nlohmann::json;

// small.tmj: 5 × 4 cells of 32 × 16 pixels. Ground (CSV), Wall (Base64, inside the group "Deco",
// with flipped tiles), an image layer, a check point, a confiner polygon, a turned rectangle and a
// flipped tile object. Ground in Tiled's rows, top first:
//   0 1 1 1 0
//   1 1 2 1 0
//   1 1 1 1 0
//   0 0 1 0 0
std::string FixtureText() {
    // Read afresh at each call and returned by value, so a test that spoils or cuts its copy
    // cannot affect another.
    return ReadFile(std::string(CB_SOURCE_DIR) + "/tests/platform/tilemap/small.tmj");
}

class SmallMap : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests below may use map
    // without checking it.
    void SetUp() override {
        std::string error;
        map = TileMap::Parse(FixtureText(), error, "small");
        ASSERT_TRUE(map) << error;
    }
    std::unique_ptr<TileMap> map;
};

TEST_F(SmallMap, ReadsTheMapItsLayersAndTilesets) {
    EXPECT_EQ(map->width(), 5);
    EXPECT_EQ(map->height(), 4);
    EXPECT_EQ(map->tileWidth(), 32);
    EXPECT_EQ(map->tileHeight(), 16);
    EXPECT_EQ(map->properties().GetString("music"), "Battle_1");
    EXPECT_EQ(map->properties().GetInt("waves"), 3);
    // A property of the wrong type yields the caller's default, just as a missing one would; it is
    // not converted.
    EXPECT_EQ(map->properties().GetInt("music", -1), -1) << "a text is not a number";

    ASSERT_EQ(map->tileLayers().size(), 2u)
        << "the wall layer inside its group counts; the image layer does not";
    EXPECT_EQ(map->tileLayers()[0].name, "Ground");
    EXPECT_EQ(map->tileLayers()[1].name, "Wall");
    const TileLayer* wall = map->FindTileLayer("Wall");
    ASSERT_NE(wall, nullptr);
    // Lookup by name ignores visibility: a hidden layer is still found and keeps its tiles, which
    // lets a map carry layers that are never shown.
    EXPECT_FALSE(wall->visible);
    EXPECT_FLOAT_EQ(wall->opacity, 0.5f);
    EXPECT_TRUE(wall->properties.GetBool("solid"));
    EXPECT_EQ(map->FindTileLayer("Deco"), nullptr);
    EXPECT_EQ(map->FindTileLayer("Markers"), nullptr) << "object layers are not tile layers";

    ASSERT_EQ(map->tilesets().size(), 2u);
    // The JSON lists the external tileset first and Ground second, so this order can only come
    // from sorting. The fault cases index the unsorted JSON, where tilesets[0] is walls.tsj.
    EXPECT_EQ(map->tilesets()[0].firstGid, 1u) << "sorted by first gid";
    EXPECT_EQ(map->tilesets()[0].tileCount, 4);
    EXPECT_EQ(map->tilesets()[1].source, "walls.tsj");
    // An external tileset is known only by its source and first gid, so its size is unknown and
    // stored as -1. Ids at or above its first gid are then accepted without an upper limit.
    EXPECT_EQ(map->tilesets()[1].tileCount, -1);
}

// Bounds shrink to the cells that hold a tile, while area() is the full extent of the layer.
// Ground has nothing in column 4, so its bounds are 4 wide but its area is 5 wide. An unknown
// layer gives default bounds rather than an error.
TEST_F(SmallMap, CellBoundsHoldEveryTileOfALayer) {
    EXPECT_EQ(map->CellBounds("Ground"), (TileBounds{0, 0, 4, 4}));
    EXPECT_EQ(map->CellBounds("Wall"), (TileBounds{0, 0, 5, 3}));
    EXPECT_EQ(map->CellBounds("Nothing"), TileBounds{});
    EXPECT_EQ(map->FindTileLayer("Ground")->TileCount(), 12u);
    EXPECT_EQ(map->FindTileLayer("Ground")->area(), (TileBounds{0, 0, 5, 4}));
}

// Tiled stores the top row first, so cell row y is data row height - 1 - y. Cell {2, 2} is data
// row 4 - 1 - 2 = 1, index 1 * 5 + 2 = 7, which holds tile 2. Cells outside the layer read as 0,
// the same as an empty cell.
TEST_F(SmallMap, TilesAtCellsCountRowsUpFromTheBottom) {
    struct Case {
        TileCell cell;
        uint32_t ground;
    };
    const Case cases[] = {
        {{0, 3}, 0},  {{1, 3}, 1}, {{3, 3}, 1}, {{4, 3}, 0},   // top row
        {{2, 2}, 2},  {{0, 2}, 1}, {{4, 2}, 0},                // second row
        {{2, 0}, 1},  {{1, 0}, 0}, {{3, 0}, 0},                // bottom row
        {{-1, 0}, 0}, {{5, 1}, 0}, {{0, 4}, 0}, {{0, -1}, 0},  // outside the map
    };
    const TileLayer* ground = map->FindTileLayer("Ground");
    for (const auto& c : cases) {
        EXPECT_EQ(ground->TileAt(c.cell), c.ground) << c.cell.x << "," << c.cell.y;
        EXPECT_EQ(map->HasTile("Ground", c.cell), c.ground != 0) << c.cell.x << "," << c.cell.y;
    }
    EXPECT_FALSE(map->HasTile("Nothing", {1, 3}));
}

// TileAt gives the bare gid and StoredAt the gid with its flip bits. TilesetFor and TileData take
// either form, so they must mask the flags first; a flag bit left in would make the id enormous
// and match the wrong tileset or none.
TEST_F(SmallMap, FlipBitsAreKeptApartFromTheGid) {
    const TileLayer* wall = map->FindTileLayer("Wall");
    EXPECT_EQ(wall->TileAt({4, 2}), 5u);
    EXPECT_EQ(wall->StoredAt({4, 2}), 5u | TileFlags::kFlipHorizontal);
    EXPECT_EQ(wall->TileAt({0, 0}), 6u);
    EXPECT_EQ(wall->StoredAt({0, 0}) & TileFlags::kAll, TileFlags::kFlipVertical | TileFlags::kFlipDiagonal);
    EXPECT_EQ(map->TilesetFor(wall->StoredAt({4, 2}))->source, "walls.tsj");
    EXPECT_EQ(map->TilesetFor(2)->name, "Ground");
    // Gid 0 means an empty cell and belongs to no tileset, so callers must be ready for null.
    EXPECT_EQ(map->TilesetFor(0), nullptr);

    const Tileset::Tile* first = map->TileData(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, "ground");
    EXPECT_EQ(first->properties.GetString("sprite"), "Tile_Ground_0");
    ASSERT_NE(map->TileData(2 | TileFlags::kFlipHorizontal), nullptr);
    EXPECT_TRUE(map->TileData(2)->properties.GetBool("slow"));
    EXPECT_EQ(map->TileData(3), nullptr) << "a tile without data";
}

// One cell is one unit wide and high even though a tile is 32 by 16 pixels, so x and y are scaled
// differently.
TEST_F(SmallMap, CellsAndWorldPointsMapOneTileToOneUnit) {
    EXPECT_EQ(map->CellCenterWorld({2, 1}), (Vec2{2.5f, 1.5f}));
    EXPECT_EQ(map->CellCenterWorld({-3, -1}), (Vec2{-2.5f, -0.5f}));
    EXPECT_EQ(map->CellToWorld({2, 1}), (Vec2{2, 1}));
    EXPECT_EQ(map->WorldToCell({2.99f, 1.0f}), (TileCell{2, 1}));
    // Cells come from rounding down, not towards zero: truncating -0.01 would give column 0 and
    // put a point left of the map inside it.
    EXPECT_EQ(map->WorldToCell({-0.01f, 0}), (TileCell{-1, 0}));
    // The range reaches past the map on all four sides, since the conversion is plain arithmetic
    // and must also hold for negative cells. Centres end in .5, which a float stores exactly, so
    // no rounding can hide a mistake.
    for (int x = -2; x < 7; ++x)
        for (int y = -2; y < 6; ++y)
            EXPECT_EQ(map->WorldToCell(map->CellCenterWorld({x, y})), (TileCell{x, y}));
    // Converting NaN to an integer is undefined in C++, so it has to be caught first and sent to a
    // cell that lies outside the map.
    TileCell nowhere = map->WorldToCell({NAN, 1});
    EXPECT_FALSE(map->CellBounds("Ground").Contains(nowhere));
    // Pixels count down from the top: x is 80 / 32 = 2.5 and y is 4 - 32 / 16 = 2.
    EXPECT_EQ(map->PixelToWorld({80, 32}), (Vec2{2.5f, 2}));
}

// Positions and corner points are in world units, so game code never has to know the tile size in
// pixels.
TEST_F(SmallMap, ObjectLayersGiveNamedPointsPolygonsAndTheirProperties) {
    ASSERT_EQ(map->objectLayers().size(), 2u);
    const MapObject* check = map->FindObjectLayer("CheckPoint_Player")->Find("PlayerCheckPoint");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->shape, MapObjectShape::Point);
    EXPECT_EQ(check->position, (Vec2{2.5f, 2}));
    EXPECT_TRUE(check->points.empty());
    // The point lies exactly on the line between rows 1 and 2; rounding down gives it to the upper
    // one, row 2.
    EXPECT_EQ(map->WorldToCell(check->position), (TileCell{2, 2}))
        << "the point sits on the cell it was drawn on";

    const ObjectLayer* markers = map->FindObjectLayer("Markers");
    ASSERT_NE(markers, nullptr);
    ASSERT_EQ(markers->objects.size(), 3u);
    const MapObject* confiner = markers->Find("confiner");
    ASSERT_NE(confiner, nullptr);
    EXPECT_EQ(confiner->shape, MapObjectShape::Polygon);
    EXPECT_EQ(confiner->points, (std::vector<Vec2>{{0, 4}, {5, 4}, {5, 0}, {0, 0}})) << "the whole map";

    const MapObject* gate = markers->Find("Gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->shape, MapObjectShape::Rectangle);
    EXPECT_EQ(gate->id, 3);
    EXPECT_EQ(gate->type, "door");
    EXPECT_EQ(gate->position, (Vec2{1, 3}));
    EXPECT_EQ(gate->size, (Vec2{2, 2}));
    EXPECT_FLOAT_EQ(gate->rotation, 90);
    EXPECT_EQ(gate->properties.GetInt("strength"), 3);
    EXPECT_EQ(gate->properties.GetString("label"), "North");
    // Turned a quarter clockwise about its top-left corner: it now hangs down from there.
    const Vec2 corners[] = {{1, 3}, {1, -1}, {0, -1}, {0, 3}};
    // The turn must happen in pixels, before scaling to units, because tiles are not square. The
    // gate is 64 by 32 pixels, or 2 by 2 units. Turned, its 64 pixel width runs down 64 / 16 = 4
    // units and its 32 pixel height runs left 32 / 32 = 1 unit. Turning the 2 by 2 unit square
    // instead would give wrong corners. Size keeps the unturned values.
    ASSERT_EQ(gate->points.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(gate->points[i].x, corners[i].x, 1e-5f) << i;
        EXPECT_NEAR(gate->points[i].y, corners[i].y, 1e-5f) << i;
    }

    const MapObject* statue = markers->Find("Statue");
    ASSERT_NE(statue, nullptr);
    EXPECT_EQ(statue->shape, MapObjectShape::Tile);
    // As with layer cells, the flip bits are split off, so gid can be compared directly.
    EXPECT_EQ(statue->gid, 2u);
    EXPECT_EQ(statue->flags, TileFlags::kFlipHorizontal);
    EXPECT_EQ(statue->points, (std::vector<Vec2>{{3, 0}, {4, 0}, {4, 1}, {3, 1}}))
        << "hangs from its bottom-left";
    EXPECT_EQ(markers->Find("Nobody"), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Faults

Json ValidDoc() {
    return Json::parse(FixtureText());
}

// Each case makes one fault in a valid document, so the message shows which check caught it.
// Checks run in document order, which matters when a change breaks two things: with the external
// tileset gone the walls are invalid too, but Ground comes first and is the one reported.
TEST(TileMapFaults, ABadMapIsReportedNeverRead) {
    struct Case {
        const char* what;
        // Changes the parsed document in place. A std::function, because some of the lambdas
        // capture the helpers below and others capture nothing.
        std::function<void(Json&)> spoil;
        // Only a part of the message; the shared prefix is checked in the loop.
        const char* error;
    };
    // These return references into the document, so assigning through them spoils it. The indices
    // follow small.tmj: layer 0 is Ground, 1 the group Deco, 4 Markers with confiner, Gate and
    // Statue in that order.
    auto layers = [](Json& d) -> Json& { return d["layers"]; };
    auto ground = [&](Json& d) -> Json& { return layers(d)[0]; };
    auto markers = [&](Json& d) -> Json& { return layers(d)[4]["objects"]; };
    // Numbers in the messages count from 0 and rows from the top, as in the file: data index 6 is
    // row 6 / 5 = 1, column 6 % 5 = 1. Ground's tileset holds gids 1 to 4, so 5 is the first id
    // past its end. "AAAAAA==" decodes to 4 bytes, which is a single 32-bit tile id.
    const Case cases[] = {
        {"no width", [](Json& d) { d.erase("width"); }, "\"width\" is missing"},
        {"zero height", [](Json& d) { d["height"] = 0; }, "\"height\" must be a positive whole number"},
        {"width as text", [](Json& d) { d["width"] = "5"; }, "\"width\" must be a whole number"},
        {"fractional tile size", [](Json& d) { d["tilewidth"] = 31.5; },
         "\"tilewidth\" must be a whole number"},
        {"too many cells", [](Json& d) { d["width"] = 100000, d["height"] = 100000; },
         "more than a map may have"},
        {"isometric", [](Json& d) { d["orientation"] = "isometric"; }, "only orthogonal maps"},
        {"infinite", [](Json& d) { d["infinite"] = true; }, "infinite maps are not supported"},
        {"not a map", [](Json& d) { d["type"] = "tileset"; }, "\"type\" must be \"map\""},
        {"no layers", [](Json& d) { d.erase("layers"); }, "\"layers\" must be a list"},
        {"a layer that is a number", [&](Json& d) { layers(d).push_back(3); }, "layer 5 is not an object"},
        {"an unknown layer type", [&](Json& d) { ground(d)["type"] = "hexlayer"; },
         "unknown layer type \"hexlayer\""},
        {"a group without layers", [&](Json& d) { layers(d)[1].erase("layers"); }, "needs a \"layers\" list"},
        {"a tile layer without data", [&](Json& d) { ground(d).erase("data"); },
         "layer 'Ground': the layer has no"},
        {"too few tiles", [&](Json& d) { ground(d)["data"].erase(0); },
         "holds 19 tiles but the layer has 20 cells"},
        {"too many tiles", [&](Json& d) { ground(d)["data"].push_back(0); }, "holds 21 tiles"},
        {"a negative tile id", [&](Json& d) { ground(d)["data"][3] = -1; }, "tile 3 is not a tile id: -1"},
        {"a fractional tile id", [&](Json& d) { ground(d)["data"][3] = 1.5; },
         "tile 3 is not a tile id: 1.5"},
        {"a tile id beyond 32 bits", [&](Json& d) { ground(d)["data"][3] = 4294967296ull; },
         "tile 3 is not a tile id"},
        {"a tile in no tileset", [&](Json& d) { d["tilesets"].erase(0), ground(d)["data"][6] = 7; },
         "tile id 7 at column 1, row 1 is in no tileset"},
        {"a tile past its tileset's end", [&](Json& d) { d["tilesets"].erase(0), ground(d)["data"][6] = 5; },
         "tile id 5 at column 1, row 1 is in no tileset"},
        {"compressed data", [&](Json& d) { layers(d)[1]["layers"][0]["compression"] = "zlib"; },
         "zlib-compressed tile data is not supported"},
        {"broken Base64", [&](Json& d) { layers(d)[1]["layers"][0]["data"] = "!!!!"; }, "not valid Base64"},
        {"short Base64", [&](Json& d) { layers(d)[1]["layers"][0]["data"] = "AAAAAA=="; }, "holds 1 tiles"},
        {"an unknown encoding", [&](Json& d) { ground(d)["encoding"] = "hex"; },
         "unknown tile data encoding \"hex\""},
        {"CSV text with a word", [&](Json& d) { ground(d)["data"] = "1,2,x,4"; },
         "\"x\" in the CSV data is not a tile id"},
        {"chunks", [&](Json& d) { ground(d)["chunks"] = Json::array(); }, "chunked (infinite) layer data"},
        {"a zero-width layer", [&](Json& d) { ground(d)["width"] = 0; }, "must be positive and fit the map"},
        {"a polygon of two points",
         [&](Json& d) { markers(d)[0]["polygon"].erase(0), markers(d)[0]["polygon"].erase(0); },
         "object 'confiner': \"polygon\" needs at least 3 points"},
        {"a polygon point that is a number", [&](Json& d) { markers(d)[0]["polygon"][1] = 4; },
         "object 'confiner' point 1 is not an object"},
        {"an object x as text", [&](Json& d) { markers(d)[1]["x"] = "left"; },
         "object 'Gate': \"x\" must be a number"},
        {"objects that are not a list", [&](Json& d) { layers(d)[4]["objects"] = 5; },
         "\"objects\" must be a list"},
        {"a tile object in no tileset",
         [&](Json& d) {
             d["tilesets"].erase(0);  // the external one, which takes any id from 5 up
             layers(d).erase(1);      // and the walls that use it
             // Removing the group moved Markers from index 4 to 3, so the markers helper cannot be
             // used here. Objects[2] is the statue.
             layers(d)[3]["objects"][2]["gid"] = 99;
         },
         "object 'Statue': tile id 99 is in no tileset"},
        {"a tileset without firstgid", [](Json& d) { d["tilesets"][0].erase("firstgid"); },
         "\"firstgid\" is missing"},
        {"two tilesets at one gid", [](Json& d) { d["tilesets"][0]["firstgid"] = 1; },
         "already starts at gid 1"},
        {"a tileset tile out of range", [](Json& d) { d["tilesets"][1]["tiles"][0]["id"] = 4; },
         "\"id\" is out of range"},
        {"a property without a name", [](Json& d) { d["properties"][0].erase("name"); },
         "property 0 has no name"},
        {"properties that are not a list", [](Json& d) { d["properties"] = "x"; },
         "\"properties\" must be a list"},
        {"a visible flag as a number", [&](Json& d) { ground(d)["visible"] = 1; },
         "\"visible\" must be true or false"},
        {"groups nested without end",
         [&](Json& d) {
             Json inner = Json::array();
             // Each round wraps the previous list in one more group, giving 40 levels around an
             // empty list. Without a depth limit, a reader that recurses into groups could exhaust
             // the stack on such a file.
             for (int i = 0; i < 40; ++i) inner = Json::array({{{"type", "group"}, {"layers", inner}}});
             layers(d) = inner;
         },
         "nested too deeply"},
    };
    for (const auto& c : cases) {
        // A fresh document for each case keeps the faults from piling up.
        Json doc = ValidDoc();
        c.spoil(doc);
        std::string error;
        std::unique_ptr<TileMap> map = TileMap::Parse(doc.dump(), error, "spoilt");
        EXPECT_EQ(map, nullptr) << c.what;
        // rfind with position 0 matches only at the start, so every message must open with the
        // name passed to Parse.
        EXPECT_EQ(error.rfind("map 'spoilt'", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

// Covers text that is not JSON at all as well as valid JSON whose top level is a list, null or a
// string. The latter parses without complaint, so the type of the root needs its own check.
TEST(TileMapFaults, TextThatIsNoMapDocument) {
    for (std::string_view text : {"", "{", "[1, 2]", "null", "\"map\"", "{\"width\": 5"}) {
        std::string error;
        EXPECT_EQ(TileMap::Parse(text, error, "junk"), nullptr) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(TileMapFaults, EveryPrefixOfTheFixtureIsRejectedCleanly) {
    // Truncated files (a half-written save) must fail with a message, never crash.
    std::string text = FixtureText();
    // At least three characters are always missing, so a file ending in a brace and a line break
    // never gets through whole. Steps of 7 cut in the middle of names, numbers and strings while
    // keeping the number of parses down.
    for (size_t n = 0; n + 2 < text.size(); n += 7) {
        std::string error;
        EXPECT_EQ(TileMap::Parse(std::string_view(text).substr(0, n), error), nullptr) << n;
        EXPECT_FALSE(error.empty());
    }
}

TEST(TileMapLoading, MapsComeFromTheArchiveByName) {
    ArchiveWriter writer;
    std::string error;
    std::string text = FixtureText();
    ASSERT_TRUE(
        writer.Add(AssetKind::Map, "small", "maps/small.tmj", {text.begin(), text.end()}, "fixture", &error));
    // The label given here stands in for a file name and turns up in the error text checked at the
    // end.
    auto archive = Archive::OpenFromMemory(std::move(*writer.Build(&error)), &error, "test.pak");
    ASSERT_TRUE(archive) << error;
    auto map = TileMap::Load(*archive, "small", error);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(map->CellBounds("Ground"), (TileBounds{0, 0, 4, 4}));
    // A missing map is an ordinary failure: null, with a message naming both the map and the
    // archive.
    EXPECT_EQ(TileMap::Load(*archive, "large", error), nullptr);
    EXPECT_EQ(error, "map 'large': the archive 'test.pak' holds no map of that name");
}

// Every map the game ships reads, has ground, and keeps its walls and marker points on the map.
TEST(TileMapLoading, TheShippedMapsRead) {
    // Works on whatever the folder holds, so a new map is covered without touching this test. A
    // missing folder skips the test, but a folder without a single .tmj file fails it through the
    // count at the end.
    std::filesystem::path folder = std::filesystem::path(CB_SOURCE_DIR) / "content" / "maps";
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no maps shipped yet";
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".tmj") continue;
        ++count;
        std::string error;
        auto map = TileMap::Parse(ReadFile(entry.path()), error, entry.path().filename().string());
        // Stops at the first map that cannot be read, as the checks below need one; the later
        // expectations carry on and report every misplaced point.
        ASSERT_TRUE(map) << error;
        TileBounds whole{0, 0, map->width(), map->height()};
        TileBounds ground = map->CellBounds("Ground");
        EXPECT_FALSE(ground.Empty()) << entry.path();
        for (const auto& layer : map->objectLayers()) {
            for (const auto& o : layer.objects) {
                // Only points are held to the map; other shapes may reach past its edge.
                if (o.shape != MapObjectShape::Point) continue;
                EXPECT_TRUE(whole.Contains(map->WorldToCell(o.position))) << entry.path() << " " << o.name;
            }
        }
    }
    EXPECT_GT(count, 0u);
}

}  // namespace
}  // namespace cb::test
