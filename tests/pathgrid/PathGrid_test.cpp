// The level's walkable grid: building it from the ground and wall layers of a real Tiled map,
// the marker nodes the map places, the level's corner tiles and walkable-area test, and the grid
// path search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/level/HeroLevelManager.h"
#include "pathgrid/GridSearch.h"
#include "pathgrid/LevelTilemap.h"
#include "pathgrid/PathFinder.h"
#include "platform/app/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/TileLayerRenderer.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {
namespace {

// 6 columns × 5 rows (Tiled rows go down). Ground everywhere but a hole at Tiled (1, 1); walls on
// Tiled (4, 3) and on the hole's neighbour (2, 1).
const char* kMap = R"({
  "type": "map", "orientation": "orthogonal", "infinite": false,
  "width": 6, "height": 5, "tilewidth": 32, "tileheight": 32,
  "tilesets": [{"firstgid": 1, "tiles": [{"id": 0, "properties": [{"name": "sprite", "value": "G"}]},
                                          {"id": 1, "properties": [{"name": "sprite", "value": "W"}]}]}],
  "layers": [
    {"type": "tilelayer", "name": "Ground", "width": 6, "height": 5, "data": [
       1,1,1,1,1,1,
       1,0,1,1,1,1,
       1,1,1,1,1,1,
       1,1,1,1,1,1,
       1,1,1,1,1,2147483649]},
    {"type": "tilelayer", "name": "Wall", "width": 6, "height": 5, "data": [
       0,0,0,0,0,0,
       0,0,2,0,0,0,
       0,0,0,0,0,0,
       0,0,0,0,2,0,
       0,0,0,0,0,0]},
    {"type": "objectgroup", "name": "CheckPoint_Player", "objects": [
       {"name": "PlayerCheckPoint", "x": 96, "y": 64, "point": true}]},
    {"type": "objectgroup", "name": "Markers", "objects": [
       {"name": "confiner", "x": 0, "y": 0, "polygon": [{"x": 0, "y": 0}, {"x": 192, "y": 0},
                                                        {"x": 192, "y": 160}, {"x": 0, "y": 160}]}]}]})";

class PathGridTest : public ::testing::Test {
protected:
    PathGridTest() {
        LevelGrid::Register();
        LevelTileLayer::Register();
        PathFinder::Register();
        PolygonCollider2D::Register();
        TileLayerRenderer::Register();
        LevelGrid::MapSource = [this](const std::string& name) -> std::optional<std::string> {
            if (name == "Fixture") return mapText;
            return std::nullopt;
        };
        engine.templates.SetSource([](const std::string& name) -> std::optional<std::string> {
            if (name != "FixtureLevel") return std::nullopt;
            return R"({"name": "FixtureLevel", "transform": {"position": [10, 20, 0]},
              "components": [{"type": "PathFinder"}],
              "children": [
                {"name": "Grid", "components": [{"type": "LevelGrid", "map": "Fixture"}], "children": [
                   {"name": "Ground", "components": [{"type": "LevelTileLayer", "layer": "Ground"},
                                                     {"type": "TileLayerRenderer"}]},
                   {"name": "Wall", "components": [{"type": "LevelTileLayer", "layer": "Wall"}]}]},
                {"name": "CheckPoint_Player", "children": [{"name": "PlayerCheckPoint"}]},
                {"name": "confiner", "components": [{"type": "PolygonCollider2D", "enabled": false}]}]})";
        });
        level = engine.world.CreateObject("HeroLevelManager")->AddComponent<HeroLevelManager>();
    }
    ~PathGridTest() override {
        engine.world.DestroyAll();
        LevelGrid::MapSource = {};
    }

    Engine engine;
    std::string mapText = kMap;
    HeroLevelManager* level = nullptr;
};

TEST(PathFinderBuild, TheArrayCoversTheGroundBoundsFromTheirLowestCell) {
    // Ground bounds from (-10, -6) to (10, 6): 20 × 12 nodes, [0][0] being cell (-10, -6).
    CellBounds box{-10, -6, 10, 6};
    auto tiles = PathFinder::BuildTiles(
        box, [](int x, int y) { return !(x == 0 && y == 0); }, [](int x, int y) { return x == 3 && y == -2; },
        [](int x, int y) { return Vec3(x * 2.0f, y * 3.0f, 0); });
    ASSERT_EQ(tiles->size(), 20u);
    for (const auto& column : *tiles) ASSERT_EQ(column.size(), 12u);
    EXPECT_EQ((*tiles)[0][0].WorldPosition(), Vec3(-20, -18, 0));
    EXPECT_EQ((*tiles)[19][11].WorldPosition(), Vec3(18, 15, 0));
    EXPECT_FALSE((*tiles)[10][6].IsWalkable());  // cell (0, 0): no ground
    EXPECT_FALSE((*tiles)[13][4].IsWalkable());  // cell (3, -2): a wall on ground
    EXPECT_TRUE((*tiles)[13][5].IsWalkable());
    EXPECT_EQ((*tiles)[0][0].Mode(), DiagonalMode::Diagonal);
}

TEST_F(PathGridTest, TheLevelMapBuildsItsGridAndPlacesItsMarkers) {
    GameObject* obj = engine.Instantiate("FixtureLevel");
    ASSERT_NE(obj, nullptr);
    engine.Frame(1.0 / 60);  // Start builds the grid
    auto* pf = obj->GetComponent<PathFinder>();
    ASSERT_NE(pf, nullptr);
    ASSERT_TRUE(pf->tiles);
    const TileArray& t = *pf->tiles;
    ASSERT_EQ(t.size(), 6u);
    ASSERT_EQ(t[0].size(), 5u);
    EXPECT_EQ(pf->bounds, (CellBounds{0, 0, 6, 5}));
    // Cell (x, y) counts rows upwards: Tiled row r is y = 4 - r; centres are one unit apart from
    // the level's position.
    EXPECT_EQ(t[0][0].WorldPosition(), Vec3(10.5f, 20.5f, 0));
    EXPECT_EQ(t[5][4].WorldPosition(), Vec3(15.5f, 24.5f, 0));
    EXPECT_FALSE(t[1][3].IsWalkable());  // Tiled (1, 1): no ground
    EXPECT_FALSE(t[2][3].IsWalkable());  // Tiled (2, 1): wall on ground
    EXPECT_FALSE(t[4][1].IsWalkable());  // Tiled (4, 3): wall on ground
    EXPECT_TRUE(t[5][0].IsWalkable());   // a flipped ground tile is still ground
    int walkable = 0;
    for (auto& c : t)
        for (auto& n : c) walkable += n.IsWalkable();
    EXPECT_EQ(walkable, 27);

    // The level got the same grid and its corners.
    EXPECT_EQ(level->tiles, pf->tiles);
    EXPECT_EQ(level->left_bottom.WorldPosition(), Vec3(10.5f, 20.5f, 0));
    EXPECT_EQ(level->right_top.WorldPosition(), Vec3(15.5f, 24.5f, 0));
    EXPECT_EQ(level->left_top.WorldPosition(), Vec3(10.5f, 24.5f, 0));
    EXPECT_EQ(level->right_bottom.WorldPosition(), Vec3(15.5f, 20.5f, 0));

    // The ground layer's renderer shows its tiles with the sprites the tiles name.
    auto* ground = obj->transform().Find("Grid/Ground")->gameObject().GetComponent<TileLayerRenderer>();
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->tiles.size(), 29u);
    for (const TileSprite& c : ground->tiles) {
        EXPECT_EQ(c.sprite, "G");
        EXPECT_FALSE(c.x == 1 && c.y == 3);  // the hole
    }

    // Markers from the map's object layers.
    EXPECT_EQ(obj->transform().Find("CheckPoint_Player/PlayerCheckPoint")->position(), Vec3(13, 23, 0));
    auto* confiner = obj->transform().Find("confiner")->gameObject().GetComponent<PolygonCollider2D>();
    ASSERT_EQ(confiner->points.size(), 4u);
    EXPECT_EQ(confiner->points[2],
              Vec2(6, -5));  // (192, 160) px = world (16, 20), local to the node at (10, 25)
}

TEST_F(PathGridTest, CornersIgnoreUnwalkableTilesAndBoundTheWalkableArea) {
    // Walls along the edge except a notch: the corners are the outermost walkable tiles.
    auto grid = std::make_shared<TileArray>(5);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) {
            bool edge = x == 0 || y == 0 || x == 4 || y == 4;
            (*grid)[x].emplace_back(!edge || (x == 4 && y == 2),
                                    Vec3(static_cast<float>(x), static_cast<float>(y), 0));
        }
    level->tiles = grid;
    level->GetBounds();
    EXPECT_EQ(level->left_bottom.WorldPosition(), Vec3(1, 1, 0));
    EXPECT_EQ(level->right_top.WorldPosition(), Vec3(3, 3, 0));  // (4, 2) is not top-right of (3, 3)
    EXPECT_EQ(level->right_bottom.WorldPosition(), Vec3(3, 1, 0));
    EXPECT_EQ(level->left_top.WorldPosition(), Vec3(1, 3, 0));

    // The walkable-area test keeps one unit of margin at the top.
    struct Case {
        Vec3 p;
        bool ok;
    };
    const std::vector<Case> cases = {
        {{2, 1.5f, 0}, true},     {{2, 1.9f, 0}, true},     {{2, 2.0f, 0}, false},   {{2, 1.0f, 0}, false},
        {{1.0f, 1.5f, 0}, false}, {{3.0f, 1.5f, 0}, false}, {{2.9f, 1.5f, 0}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(level->IsValidePosition(c.p), c.ok) << c.p.x << "," << c.p.y;
}

TEST_F(PathGridTest, BrokenMapsAreReportedNotCrashed) {
    const std::vector<std::string> cases = {
        "not json",
        R"({"type": "map", "orientation": "orthogonal", "width": 2, "height": 2, "tilewidth": 32,
            "tileheight": 32, "infinite": true, "layers": []})",
        R"({"type": "map", "orientation": "orthogonal", "width": 2, "height": 2, "tilewidth": 32,
            "tileheight": 32, "layers": [{"type": "tilelayer", "name": "Ground", "width": 2, "height": 2,
            "data": [1, 1, 1]}]})",
        R"({"type": "map", "orientation": "orthogonal", "width": 2, "tilewidth": 32, "tileheight": 32,
            "layers": []})",
    };
    for (const std::string& text : cases) {
        mapText = text;
        LogCapture capture;
        GameObject* obj = engine.Instantiate("FixtureLevel");
        ASSERT_NE(obj, nullptr);
        auto* pf = obj->GetComponent<PathFinder>();
        EXPECT_FALSE(pf->BuildGrid());
        EXPECT_FALSE(pf->tiles);
        EXPECT_TRUE(capture.ContainsText("Map 'Fixture' cannot be read: map 'Fixture'")) << text;
        engine.world.DestroyImmediate(obj);
    }
    // A map that is not there at all.
    LevelGrid::MapSource = [](const std::string&) { return std::nullopt; };
    LogCapture capture;
    GameObject* obj = engine.Instantiate("FixtureLevel");
    EXPECT_FALSE(obj->GetComponent<PathFinder>()->BuildGrid());
    EXPECT_TRUE(capture.ContainsText("Map 'Fixture' is not in the resources"));
}

TEST(GridSearchTest, PathsGoAroundWallsAndReportTheirStatus) {
    // 5 × 3 with a wall column at x = 2 except its top cell.
    auto grid = std::make_shared<TileArray>(5);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 3; ++y)
            (*grid)[x].emplace_back(!(x == 2 && y < 2),
                                    Vec3(static_cast<float>(x), static_cast<float>(y), 0));
    GridSearch search;
    PathRequestStatus status{};
    std::vector<RouteNode> path;
    auto cb = [&](PathRequestStatus s, const std::vector<RouteNode>& p) {
        status = s;
        path = p;
    };
    search.RequestPath({0, 0}, {4, 0}, DiagonalMode::Diagonal, cb);
    EXPECT_EQ(status, PathRequestStatus::GridNotReady);

    search.SetGrid(grid);
    EXPECT_EQ(search.NearestNodeIndex({3.2f, 0.9f, 0}), (GridIndex{3, 1}));
    search.RequestPath({0, 0}, {4, 0}, DiagonalMode::Diagonal, cb);
    ASSERT_EQ(status, PathRequestStatus::PathFound);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front().index, (GridIndex{0, 0}));
    EXPECT_EQ(path.back().index, (GridIndex{4, 0}));
    for (const RouteNode& n : path) EXPECT_TRUE((*grid)[n.index.x][n.index.y].IsWalkable());
    for (size_t i = 1; i < path.size(); ++i) {
        EXPECT_LE(std::abs(path[i].index.x - path[i - 1].index.x), 1);
        EXPECT_LE(std::abs(path[i].index.y - path[i - 1].index.y), 1);
    }
    EXPECT_EQ(path.size(), 5u);  // (0,0) (1,1) (2,2) (3,1) (4,0)

    // Without diagonal steps the path walks around in unit steps.
    search.RequestPath({0, 0}, {4, 0}, DiagonalMode::None, cb);
    ASSERT_EQ(status, PathRequestStatus::PathFound);
    EXPECT_EQ(path.size(), 9u);

    search.RequestPath({1, 1}, {1, 1}, DiagonalMode::Diagonal, cb);
    EXPECT_EQ(status, PathRequestStatus::SameStartEnd);
    search.RequestPath({0, 0}, {9, 0}, DiagonalMode::Diagonal, cb);
    EXPECT_EQ(status, PathRequestStatus::InvalidIndex);
    search.RequestPath({0, 0}, {2, 0}, DiagonalMode::Diagonal, cb);
    EXPECT_EQ(status, PathRequestStatus::PathNotFound);
    EXPECT_TRUE(path.empty());

    // Closing the gap cuts the grid in two.
    (*grid)[2][2].SetWalkable(false);
    search.RequestPath({0, 0}, {4, 0}, DiagonalMode::Diagonal, cb);
    EXPECT_EQ(status, PathRequestStatus::PathNotFound);
}

TEST(GridSearchTest, NoCornerCuttingKeepsDiagonalStepsOffWalls) {
    // 2 × 2 with one wall: the diagonal between the two free corners would cut it.
    auto grid = std::make_shared<TileArray>(2);
    (*grid)[0].emplace_back(true, Vec3(0, 0, 0), DiagonalMode::NoCornerCutting);
    (*grid)[0].emplace_back(true, Vec3(0, 1, 0), DiagonalMode::NoCornerCutting);
    (*grid)[1].emplace_back(false, Vec3(1, 0, 0), DiagonalMode::NoCornerCutting);
    (*grid)[1].emplace_back(true, Vec3(1, 1, 0), DiagonalMode::NoCornerCutting);
    GridSearch search;
    search.SetGrid(grid);
    std::vector<RouteNode> path;
    search.RequestPath({0, 0}, {1, 1}, DiagonalMode::Diagonal,
                       [&](PathRequestStatus, const std::vector<RouteNode>& p) { path = p; });
    EXPECT_EQ(path.size(), 3u);  // (0,0) → (0,1) → (1,1)
}

}  // namespace
}  // namespace cb
