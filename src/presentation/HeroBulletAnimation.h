// The frame animation of a projectile: loops (or plays once, by `bLoop`) the sprites listed in the
// bullet's template, from creation until the bullet ends and calls Stop.
#pragma once

#include <string>
#include <vector>

#include "presentation/HeroAnimationBase.h"

namespace cb {

class HeroBulletAnimation : public HeroAnimationBase {
public:
    std::vector<std::string> sprites;

    void Awake() override;

    static void Register();
};

}  // namespace cb
