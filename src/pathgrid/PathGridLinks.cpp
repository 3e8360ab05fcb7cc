/*
 * Returns the link set from the world's context by reference.
 */
#include "pathgrid/PathGridLinks.h"

#include "platform/core/World.h"

namespace cb {

PathGridLinks& PathGridLinks::Of(World& world) {
    return world.Context<PathGridLinks>();
}

}  // namespace cb
