/*
 * Turns a shot into a dash of its shooter: Init keeps the shot's data and sets the owner's forward
 * speed and end point, and OnUpdate leaves the movement to the owner.
 */
#include "battle/weapons/CollisionBullet.h"

#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/HeroCharacter.h"
#include "platform/time/Time.h"

namespace cb {

void CollisionBullet::Init(const Weapon_Bullet& data, const std::shared_ptr<CharacterWeaponSlot>& slot,
                           HeroCharacter* whithEnemy, CharacterAttribute* attr, Vec2 dir, Vec2 startPos,
                           float /*angle*/, const std::string& /*layer*/,
                           std::function<void(Bullet&)> destroyFunc) {
    // No object of its own: the shooter is the projectile.
    _data = data;
    _slot = slot;
    _whiteEnemy = Ref<HeroCharacter>(whithEnemy);
    _attr = Ref<CharacterAttribute>(attr);
    _dir = dir;
    _startPos = startPos;
    _destroy = std::move(destroyFunc);
    LastAutoTriggerStartTime = Time::time();
    HeroCharacter* owner = _owner.Get();
    // Without an owner the shot's data is still stored, but no dash starts.
    if (!owner) return;
    owner->StartForward();
    if (owner->Forwarding) owner->Forwarding(true);
    owner->_forward_speed = static_cast<float>(data.Weapon_Speed) / 10000.0f;
    // Duration is in milliseconds: Weapon_Speed 50000 and Weapon_Duration 400 give 5 units per
    // second and an end point 2 units along the aim.
    owner->_forward_endPos =
        startPos + Direction() * (owner->_forward_speed * static_cast<float>(data.Weapon_Duration) / 1000.0f);
}

void CollisionBullet::OnUpdate() {}

}  // namespace cb
