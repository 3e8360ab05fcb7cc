/*
 * Moves a bullet out and back along one line: Init derives the braking course from range and
 * speed, and OnUpdate moves the bullet by what Step returns each frame.
 */
#include "battle/weapons/CircleRoundBullet.h"

#include <cmath>
#include <limits>

#include "platform/time/Time.h"

namespace cb {

void CircleRoundBullet::Init(const Weapon_Bullet& data, const std::shared_ptr<CharacterWeaponSlot>& slot,
                             HeroCharacter* whithEnemy, CharacterAttribute* attr, Vec2 dir, Vec2 startPos,
                             float angle, const std::string& layer,
                             std::function<void(Bullet&)> destroyFunc) {
    Bullet::Init(data, slot, whithEnemy, attr, dir, startPos, angle, layer, std::move(destroyFunc));
    // SpawnBullets sets emitterRange before it calls Init.
    const float R = emitterRange / 10000.0f;
    const float S = Speed(data.Weapon_Speed, _weaponAddition.speed);
    v0 = v = S;
    totalTime = 0;
    if (R > 0 && S > 0) {
        changeTime = ratio * R / S;
        // Braking covers R * ratio at mean speed S / 2. With R 8, S 4 and ratio 0.5, it starts
        // after 1 s, lasts 2 s and a is -2.
        a = -S / (R * ratio / (S * 0.5f));
    } else {
        // No range or no speed: there is no turning point; it flies on at its speed.
        changeTime = std::numeric_limits<float>::infinity();
        a = 0;
    }
}

float CircleRoundBullet::Step(float dt) {
    t = dt;
    totalTime += dt;
    // Once v falls below -v0 this fails for good, so the return speed stops growing.
    if (totalTime > changeTime && v0 >= std::fabs(v)) {
        x = v * dt + a * dt * dt / 2;
        v += a * dt;
    } else {
        x = v * dt;
    }
    return x;
}

void CircleRoundBullet::OnUpdate() {
    if (!BaseUpdate()) return;
    MoveBy(Direction() * Step(Time::deltaTime()));
}

}  // namespace cb
