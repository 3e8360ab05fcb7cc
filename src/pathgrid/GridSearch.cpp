/*
 * Answers nearest-node and route queries over a shared, read-only tile grid. World points become
 * grid indices through a scan of the nodes, and a request between two indices runs A* over flat
 * per-node arrays. The cheapest route is then rebuilt from predecessor links and passed to the
 * callback before the call returns. Each request allocates its own working arrays, so no search
 * state survives between calls. A grid must be set first; until then lookups give an invalid index
 * and requests report GridNotReady.
 */
#include "pathgrid/GridSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace cb {

// Shares ownership of the grid instead of copying it. A null pointer makes Ready() false again.
void GridSearch::SetGrid(std::shared_ptr<const TileArray> grid) {
    _grid = std::move(grid);
}

// Compares squared distances in x and y and ignores z. A point outside the grid still maps to its
// closest node, while a non-finite coordinate beats no distance and leaves the index invalid.
GridIndex GridSearch::NearestNodeIndex(Vec3 worldPos) const {
    if (!Ready()) return {};
    GridIndex best;
    float bestDist = std::numeric_limits<float>::infinity();
    const TileArray& g = *_grid;
    for (int x = 0; x < static_cast<int>(g.size()); ++x) {
        for (int y = 0; y < static_cast<int>(g[x].size()); ++y) {
            Vec3 p = g[x][y].WorldPosition();
            float d = (Vec2{p.x, p.y} - Vec2{worldPos.x, worldPos.y}).SqrMagnitude();
            // The strict comparison keeps the first node found on a tie, so the lower column wins,
            // then the lower row.
            if (d < bestDist) {
                bestDist = d;
                best = {x, y};
            }
        }
    }
    return best;
}

void GridSearch::RequestPath(GridIndex start, GridIndex end, DiagonalMode mode,
                             const Callback& callback) const {
    static const std::vector<RouteNode> kNone;
    auto report = [&](PathRequestStatus s, const std::vector<RouteNode>& path) {
        if (callback) callback(s, path);
    };
    // The order of these tests decides the status: two equal indices outside the grid give
    // InvalidIndex, not SameStartEnd.
    if (!Ready()) return report(PathRequestStatus::GridNotReady, kNone);
    const TileArray& g = *_grid;
    const int w = Width();
    auto inside = [&](GridIndex i) {
        return i.x >= 0 && i.y >= 0 && i.x < w && i.y < static_cast<int>(g[i.x].size());
    };
    if (!inside(start) || !inside(end)) return report(PathRequestStatus::InvalidIndex, kNone);
    if (start == end) return report(PathRequestStatus::SameStartEnd, kNone);
    if (!g[start.x][start.y].IsWalkable() || !g[end.x][end.y].IsWalkable())
        return report(PathRequestStatus::PathNotFound, kNone);

    const int h = Height();
    // Flattens an index column by column. With h = 5, cell (2, 3) becomes 13, and 13 / 5 = 2 and
    // 13 % 5 = 3 give it back.
    auto id = [h](GridIndex i) { return i.x * h + i.y; };
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<float> cost(count, std::numeric_limits<float>::infinity());
    std::vector<int> from(count, -1);
    std::vector<int> steps(count, 0);
    std::vector<bool> closed(count, false);

    // Cheapest conceivable cost to the end, ignoring walls and weights. For dx = 3 and dy = 1 with
    // diagonals it is 3 + 0.414 = 3.414: one diagonal step and two straight ones.
    auto heuristic = [&](GridIndex i) {
        float dx = std::fabs(static_cast<float>(i.x - end.x));
        float dy = std::fabs(static_cast<float>(i.y - end.y));
        return (mode == DiagonalMode::None) ? dx + dy
                                            : std::max(dx, dy) + (std::sqrt(2.0f) - 1.0f) * std::min(dx, dy);
    };
    auto walkable = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < static_cast<int>(g[x].size()) && g[x][y].IsWalkable();
    };

    struct Open {
        float f;
        int order;  // ties broken by insertion order, so searches repeat exactly
        int node;
        bool operator>(const Open& o) const { return f != o.f ? f > o.f : order > o.order; }
    };
    // std::greater turns the queue into a min-heap, so the lowest estimated total comes out first.
    std::priority_queue<Open, std::vector<Open>, std::greater<Open>> open;
    int order = 0;
    cost[id(start)] = 0;
    // Steps count nodes, not moves, to match maxPathLength; the start is therefore already 1.
    steps[id(start)] = 1;
    open.push({heuristic(start), order++, id(start)});

    while (!open.empty()) {
        Open cur = open.top();
        open.pop();
        // A node is pushed again whenever a cheaper way to it turns up, and its older entries stay
        // queued. They are dropped here once the node is closed.
        if (closed[cur.node]) continue;
        closed[cur.node] = true;
        GridIndex ci{cur.node / h, cur.node % h};
        if (ci == end) break;
        const MyTile& tile = g[ci.x][ci.y];
        DiagonalMode nodeMode = tile.Mode() == DiagonalMode::UseGlobal ? globalDiagonalMode : tile.Mode();
        // A request without diagonals overrules the node; otherwise the node being left decides
        // how diagonals work.
        if (mode == DiagonalMode::None) nodeMode = DiagonalMode::None;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx == 0 && dy == 0) continue;
                const bool diagonal = dx != 0 && dy != 0;
                if (diagonal && nodeMode == DiagonalMode::None) continue;
                const int nx = ci.x + dx, ny = ci.y + dy;
                if (!walkable(nx, ny)) continue;
                // A step from (2, 2) to (3, 3) needs both (3, 2) and (2, 3) to be walkable.
                if (diagonal && nodeMode == DiagonalMode::NoCornerCutting &&
                    (!walkable(ci.x + dx, ci.y) || !walkable(ci.x, ci.y + dy)))
                    continue;
                const int n = id({nx, ny});
                if (closed[n]) continue;
                // The weight is that of the node entered, so the start's own weight is not
                // counted.
                const float c = cost[cur.node] + (diagonal ? std::sqrt(2.0f) : 1.0f) + g[nx][ny].Weighting();
                if (c < cost[n]) {
                    cost[n] = c;
                    from[n] = cur.node;
                    steps[n] = steps[cur.node] + 1;
                    open.push({c + heuristic({nx, ny}), order++, n});
                }
            }
        }
    }

    const int goal = id(end);
    // Start and end differ here, so a reached goal must have a predecessor.
    if (from[goal] < 0) return report(PathRequestStatus::PathNotFound, kNone);
    // The limit judges the finished cheapest route and does not steer the search towards one with
    // fewer nodes.
    if (maxPathLength > 0 && steps[goal] > maxPathLength)
        return report(PathRequestStatus::PathNotFound, kNone);
    std::vector<RouteNode> path;
    for (int n = goal; n >= 0; n = from[n]) {
        GridIndex i{n / h, n % h};
        path.push_back({i, g[i.x][i.y].WorldPosition()});
        if (n == id(start)) break;
    }
    std::reverse(path.begin(), path.end());
    report(PathRequestStatus::PathFound, path);
}

}  // namespace cb
