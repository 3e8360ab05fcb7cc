// An item left by a dying monster (gold or a health restore). During a wave the hero's pick-up
// range makes it hop away and then fly into the hero, whose body applies it; at a wave's end it
// flies to the crystal box button on the battle screen and adds its gold to the battle's gold store.
// Items are pooled per reward by the battle manager.
#pragma once

#include <cstdint>
#include <functional>

#include "config/ConfigRows.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

class HeroCharacter;
class Transform;

enum class DropItemType : int64_t { GOLD = 1, RESTORE = 2 };

class DropItem : public Component {
public:
    BattleReward _data;
    std::function<void(const BattleReward&)> OnPickUp;
    bool _isPicking = false;
    bool _isCollecting = false;
    Vec3 _target;           // where the item hops to before flying into the hero
    float totalTime = 0;    // seconds in the current flight phase
    bool bForward = false;  // false: hopping away; true: flying into the hero
    Vec3 endPos;            // the collect button's screen point (the camera's pixels)

    // Shows the item at pos, ready to be picked up by the battle's hero.
    void Init(Vec3 pos);
    // Wave end: a gold item starts flying to the collect button (the level manager's
    // CollectTargetPoint, else the position of `t`); a restore item stays.
    void Collected(Transform* t);
    int64_t GoldCount() const;

    void Update() override;
    void OnTriggerEnter2D(Collider2D& other) override;

    static void Register();

private:
    void FlyToHero(float dt);
    void FlyToStore(float dt);
    void AimAtStore();
    HeroCharacter* Hero() const;
};

}  // namespace cb
