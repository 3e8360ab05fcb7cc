/*
 * Moves the bullet by direction times speed times frame time, when BaseUpdate returns true.
 */
#include "battle/weapons/LineBullet.h"

#include "platform/time/Time.h"

namespace cb {

void LineBullet::OnUpdate() {
    if (!BaseUpdate()) return;
    MoveBy(Direction() * (Speed(_data.Weapon_Speed, _weaponAddition.speed) * Time::deltaTime()));
}

}  // namespace cb
