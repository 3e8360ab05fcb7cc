// A bullet that flies straight and, at every hit, re-aims from the hit monster toward the monster
// nearest to it (a random direction when there is none).
#pragma once

#include "battle/weapons/Bullet.h"

namespace cb {

class BounceBullet : public Bullet {
public:
    void OnUpdate() override;
    void Hit(HeroCharacter& enemy) override;
};

}  // namespace cb
