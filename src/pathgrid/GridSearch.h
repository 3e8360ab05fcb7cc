// The grid path search behind PathFinder: takes a grid of MyTile nodes, answers the nearest node to
// a world point, and searches paths between nodes (A* with unit or diagonal steps). Paths are
// reported through a callback with a status, as a list of route nodes.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "pathgrid/MyTile.h"
#include "platform/core/Math.h"

namespace cb {

struct GridIndex {
    int x = -1, y = -1;
    bool Valid() const { return x >= 0 && y >= 0; }
    bool operator==(const GridIndex&) const = default;
};

enum class PathRequestStatus { InvalidIndex, SameStartEnd, GridNotReady, PathNotFound, PathFound };

struct RouteNode {
    GridIndex index;
    Vec3 worldPosition;
};

class GridSearch {
public:
    using Callback = std::function<void(PathRequestStatus status, const std::vector<RouteNode>& path)>;

    // The grid's own setting for nodes whose mode is UseGlobal, and for requests that pass it.
    DiagonalMode globalDiagonalMode = DiagonalMode::Diagonal;
    // Longest path in nodes that a search may return; 0 = no limit.
    int maxPathLength = 0;

    void SetGrid(std::shared_ptr<const TileArray> grid);
    bool Ready() const { return _grid && !_grid->empty() && !(*_grid)[0].empty(); }
    int Width() const { return Ready() ? static_cast<int>(_grid->size()) : 0; }
    int Height() const { return Ready() ? static_cast<int>((*_grid)[0].size()) : 0; }

    // The node whose centre is nearest to the point (walkable or not); invalid without a grid.
    GridIndex NearestNodeIndex(Vec3 worldPos) const;
    // Searches from start to end and reports the path (start and end included) or the reason
    // there is none. Runs to completion before returning.
    void RequestPath(GridIndex start, GridIndex end, DiagonalMode mode, const Callback& callback) const;

private:
    std::shared_ptr<const TileArray> _grid;
};

}  // namespace cb
