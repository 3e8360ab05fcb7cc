// A bullet that flies straight along its direction at its speed.
#pragma once

#include "battle/weapons/Bullet.h"

namespace cb {

class LineBullet : public Bullet {
public:
    void OnUpdate() override;
};

}  // namespace cb
