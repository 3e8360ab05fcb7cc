// The out-and-back bullet (boomerangs, saws, drones): flies `ratio` of its range at full speed,
// brakes to a stop at twice that distance, accelerates back, and once faster than its start speed
// keeps flying homeward at that speed until its lifetime or the bounds end it.
#pragma once

#include "battle/weapons/Bullet.h"

namespace cb {

class CircleRoundBullet : public Bullet {
public:
    float a = 0;           // deceleration, world units per second²
    float changeTime = 0;  // seconds at full speed before braking
    float totalTime = 0;
    float v0 = 0;  // start speed
    float ratio = 0.5f;
    float x = 0;  // this frame's step
    float t = 0;  // this frame's time
    float v = 0;  // current speed (negative: flying back)

    void Init(const Weapon_Bullet& data, const std::shared_ptr<CharacterWeaponSlot>& slot,
              HeroCharacter* whithEnemy, CharacterAttribute* attr, Vec2 dir, Vec2 startPos, float angle,
              const std::string& layer, std::function<void(Bullet&)> destroyFunc) override;
    void OnUpdate() override;
    // The step of one frame of `dt` (advances the course).
    float Step(float dt);
};

}  // namespace cb
