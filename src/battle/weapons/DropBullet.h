// A bullet that stays where it was spawned (mines, puddles, blasts, bites) until its lifetime,
// pierce limit or the bounds end it.
#pragma once

#include "battle/weapons/Bullet.h"

namespace cb {

class DropBullet : public Bullet {
public:
    float colliderPassed = 0;  // seconds alive

    void OnUpdate() override;
};

}  // namespace cb
