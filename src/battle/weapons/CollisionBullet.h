// The charge: no object of its own; the shooter dashes along the aim at the bullet's speed for
// the bullet's duration. It stays registered (doing nothing) until the registry is cleared.
#pragma once

#include "battle/weapons/Bullet.h"

namespace cb {

class CollisionBullet : public Bullet {
public:
    void Init(const Weapon_Bullet& data, const std::shared_ptr<CharacterWeaponSlot>& slot,
              HeroCharacter* whithEnemy, CharacterAttribute* attr, Vec2 dir, Vec2 startPos, float angle,
              const std::string& layer, std::function<void(Bullet&)> destroyFunc) override;
    void OnUpdate() override;
};

}  // namespace cb
