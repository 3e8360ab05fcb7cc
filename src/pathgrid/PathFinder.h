// The level map's walkable grid: on start it turns the map's ground and wall layers ("Grid/Ground",
// "Grid/Wall") into a grid of MyTile nodes — one per cell of the ground layer's bounds, walkable
// where there is ground and no wall — hands it to the grid search and announces it through
// PathGridLinks (the battle manager takes its corner tiles from there). Also answers path requests between
// world points (no battle rule uses them: monsters move in straight lines).
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "pathgrid/GridSearch.h"
#include "pathgrid/LevelTilemap.h"
#include "pathgrid/MyTile.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

class PathFinder : public Component {
public:
    static constexpr const char* kGridNode = "Grid";
    static constexpr const char* kGroundNode = "Grid/Ground";
    static constexpr const char* kWallNode = "Grid/Wall";

    // Indexed [column][row]; shared with the battle manager.
    std::shared_ptr<const TileArray> tiles;
    bool debugPath = false;  // draw found paths as debug lines
    bool flag = false, flag1 = false, flag2 = false;
    MyTile StartTile, EndTile;  // debug display only
    Vec3 startPos{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity()};
    Vec3 endPos = startPos;
    Ref<LevelGrid> grid;
    // The ground bounds the grid was built from.
    CellBounds bounds;
    GridSearch search;

    // Builds the grid from the tile maps (when not built yet) and hands it on. False when the
    // "Grid" node, its map or the ground layer is missing (logged).
    bool BuildGrid();
    // The grid of a ground box: one node per cell, walkable where `ground` has a tile and `wall`
    // has none; node [x - xMin][y - yMin] stands at `cellCenter(x, y)`.
    static std::shared_ptr<TileArray> BuildTiles(const CellBounds& box,
                                                 const std::function<bool(int, int)>& ground,
                                                 const std::function<bool(int, int)>& wall,
                                                 const std::function<Vec3(int, int)>& cellCenter);
    using PathCallback = std::function<void(const std::vector<RouteNode>& path)>;
    // Searches between the nodes nearest to the two points and hands the path to the callback
    // (empty when there is none), whatever the search's status.
    void FindPath(Vec3 startPos, Vec3 endPos, const PathCallback& callback);
    // With debugPath set: the path as red debug line segments (kept for inspection).
    void DebugPath(const std::vector<RouteNode>& path);
    struct DebugLine {
        Vec3 from, to;
        float seconds;
    };
    std::vector<DebugLine> debugLines;

    void Start() override;

    static void Register();

private:
    Ref<LevelTileLayer> map;  // the ground layer
};

}  // namespace cb
