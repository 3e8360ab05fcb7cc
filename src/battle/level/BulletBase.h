// What the battle's projectile registry needs of a live projectile: one update per frame and the
// scene object it shows (none for a charge, which moves its shooter instead). The weapons' `Bullet`
// classes derive from this; the registry keeps them alive from AddBullet until the pass after
// their retirement.
#pragma once

#include <cstddef>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace cb {

class BulletBase {
public:
    virtual ~BulletBase() = default;

    // The projectile's per-frame work: move, age, retire itself through the registry when done.
    virtual void OnUpdate() = 0;

    // The projectile's visible object, or empty.
    Ref<GameObject> _bullet;

private:
    friend class ProjectileRegistry;
    // Where the registry keeps it while it is live (checked against the entry, so a projectile
    // the registry does not hold never matches).
    size_t _registrySlot = 0;
};

}  // namespace cb
