// What the level's walkable grid tells the rest of the battle: the battle manager listens here for
// the grid PathFinder built, so the grid code needs nothing of the battle. Each world has its own.
#pragma once

#include <functional>
#include <memory>

#include "pathgrid/MyTile.h"

namespace cb {

class World;

struct PathGridLinks {
    // A PathFinder in this world built its grid (indexed [column][row]). Empty: nobody listens.
    std::function<void(const std::shared_ptr<const TileArray>& tiles)> GridBuilt;

    static PathGridLinks& Of(World& world);
};

}  // namespace cb
