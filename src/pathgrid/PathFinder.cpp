/*
 * Builds the level's node grid from its tile layers and routes path requests through the grid
 * search. BuildGrid finds the scene nodes, loads the map, creates one node per ground cell, gives
 * the array to the search and announces it to the world's listener. The member, the search and the
 * listener all receive the same shared array. FindPath then maps two world points to nodes and
 * returns the search's result through a callback. Requests made before the grid exists yield an
 * empty path.
 */
#include "pathgrid/PathFinder.h"

#include "pathgrid/PathGridLinks.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

namespace {
constexpr float kDebugLineSeconds = 10000;

// Gives null both when the node is missing and when it carries no LevelTileLayer.
LevelTileLayer* LayerAt(const GameObject& root, const char* path) {
    Transform* t = root.transform().Find(path);
    return t ? t->gameObject().GetComponent<LevelTileLayer>() : nullptr;
}
}  // namespace

// Shifts map cells so that the box's lowest cell becomes node [0][0]: with xMin = -3 and yMin =
// -2, cell (0, 1) lands in [3][3]. The wall function may be empty; the other two are called for
// every cell and must be set. An empty box gives a grid the search treats as not ready.
std::shared_ptr<TileArray> PathFinder::BuildTiles(const CellBounds& box,
                                                  const std::function<bool(int, int)>& ground,
                                                  const std::function<bool(int, int)>& wall,
                                                  const std::function<Vec3(int, int)>& cellCenter) {
    auto out = std::make_shared<TileArray>(static_cast<size_t>(box.Width()));
    for (int x = box.xMin; x < box.xMax; ++x) {
        auto& column = (*out)[static_cast<size_t>(x - box.xMin)];
        column.reserve(static_cast<size_t>(box.Height()));
        for (int y = box.yMin; y < box.yMax; ++y) {
            bool walkable = ground(x, y);
            if (wall && wall(x, y)) walkable = false;
            column.emplace_back(walkable, cellCenter(x, y), DiagonalMode::Diagonal);
        }
    }
    return out;
}

bool PathFinder::BuildGrid() {
    if (!tiles) {
        GameObject& root = gameObject();
        // A grid reference that is already set takes precedence over the search by node name.
        if (!grid) {
            Transform* g = root.transform().Find(kGridNode);
            if (g) grid = Ref<LevelGrid>(g->gameObject().GetComponent<LevelGrid>());
        }
        LevelGrid* cells = grid.Get();
        LevelTileLayer* ground = LayerAt(root, kGroundNode);
        LevelTileLayer* wall = LayerAt(root, kWallNode);
        if (!cells || !ground) {
            Log::Errorf("Level '{}' needs a \"{}\" node with a map and a \"{}\" tile layer to build its grid",
                        root.name, kGridNode, kGroundNode);
            return false;
        }
        // Loading has to come before the bounds are read, because an unloaded grid reports an
        // empty box. Start order between components then does not matter.
        if (!cells->Load()) return false;
        map = Ref<LevelTileLayer>(ground);
        bounds = ground->cellBounds();
        // Stays empty when the level has no wall layer, which leaves all ground walkable.
        std::function<bool(int, int)> hasWall;
        if (wall) hasWall = [wall](int x, int y) { return wall->HasTile(x, y); };
        tiles = BuildTiles(
            bounds, [ground](int x, int y) { return ground->HasTile(x, y); }, hasWall,
            [cells](int x, int y) { return cells->CellCenterWorld(x, y); });
        search.SetGrid(tiles);
    }
    // Runs on repeated calls too, so calling BuildGrid again hands the existing grid to a listener
    // set later.
    if (auto& built = PathGridLinks::Of(gameObject().world()).GridBuilt) built(tiles);
    return true;
}

void PathFinder::Start() {
    BuildGrid();
}

void PathFinder::FindPath(Vec3 from, Vec3 to, const PathCallback& callback) {
    startPos = from;
    endPos = to;
    GridIndex a = search.NearestNodeIndex(from);
    GridIndex b = search.NearestNodeIndex(to);
    // Copies the node for display; later changes to the grid do not show in it.
    if (a.Valid()) StartTile = (*tiles)[static_cast<size_t>(a.x)][static_cast<size_t>(a.y)];
    if (b.Valid()) EndTile = (*tiles)[static_cast<size_t>(b.x)][static_cast<size_t>(b.y)];
    // Capturing the callback by reference works because RequestPath finishes before it returns.
    // The nearest node may be unwalkable, in which case the path is empty.
    search.RequestPath(a, b, search.globalDiagonalMode,
                       [this, &callback](PathRequestStatus, const std::vector<RouteNode>& path) {
                           DebugPath(path);
                           if (callback) callback(path);
                       });
}

// Adds one segment per pair of neighbouring nodes, so a path of 4 nodes adds 3. Segments of
// earlier paths are kept.
void PathFinder::DebugPath(const std::vector<RouteNode>& path) {
    if (!debugPath || path.empty()) return;
    for (size_t i = 1; i < path.size(); ++i)
        debugLines.push_back({path[i - 1].worldPosition, path[i].worldPosition, kDebugLineSeconds});
}

void PathFinder::Register() {
    ComponentRegistry::Instance()
        .Register<PathFinder>("PathFinder")
        .Field("debugPath", &PathFinder::debugPath)
        .Field("grid", &PathFinder::grid);
}

}  // namespace cb
