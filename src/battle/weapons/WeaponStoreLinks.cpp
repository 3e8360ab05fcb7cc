/*
 * Looks the links up by type in the given world's context.
 */
#include "battle/weapons/WeaponStoreLinks.h"

#include "platform/core/World.h"

namespace cb {

WeaponStoreLinks& WeaponStoreLinks::Of(World& world) {
    return world.Context<WeaponStoreLinks>();
}

}  // namespace cb
