/*
 * Flies a bullet straight ahead and turns it at each hit, before the base class deals the damage.
 */
#include "battle/weapons/BounceBullet.h"

#include "app/Util.h"
#include "battle/characters/HeroCharacter.h"
#include "platform/time/Time.h"

namespace cb {

void BounceBullet::OnUpdate() {
    if (!BaseUpdate()) return;
    MoveBy(Direction() * (Speed(_data.Weapon_Speed, _weaponAddition.speed) * Time::deltaTime()));
}

void BounceBullet::Hit(HeroCharacter& enemy) {
    if (!canHit) return;
    // Moving the start point here makes BaseUpdate measure the bullet's reach afresh from each
    // bounce.
    _startPos = Position();
    if (Transform* t = FindTarget(enemy)) {
        const Vec2 d = t->position().xy() - enemy.transform().position().xy();
        _dir = d.Normalized();
    } else {
        _dir = Vec2(Util::Random(-1.0f, 1.0f), Util::Random(-1.0f, 1.0f));
    }
    Bullet::Hit(enemy);
}

}  // namespace cb
