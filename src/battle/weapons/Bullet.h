// A projectile of a weapon: the logic object the emitter spawns, paired with a scene object made
// from the bullet row's template (none for a charge, which moves its shooter instead). The level's
// projectile registry updates it once a frame: it ages, ends at its lifetime, at its pierce limit,
// beyond the playing area or (when so configured) beyond its weapon's range, fires the periodic
// trigger of the hooked slots while it flies and the disappear trigger when it ends. A contact of
// its "Model" shape with a character resolves a hit (Hit → ComputeDamage).
//
// The five classes (DropBullet, LineBullet, BounceBullet, CircleRoundBullet, CollisionBullet) add
// their motion after the base update. Bullets are kept by shared_ptr in the registry; everything
// they hold across frames is a Ref or a shared slot, so a bullet outliving its shooter is safe.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "battle/level/BulletBase.h"
#include "battle/weapons/WeaponAddition.h"
#include "config/ConfigRows.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace cb {

class HeroCharacter;
class CharacterAttribute;
class CharacterWeaponSlot;

class Bullet : public BulletBase, public std::enable_shared_from_this<Bullet> {
public:
    static constexpr float kRotateSpeed = 3000.0f;  // degrees per second for IsRotate 2
    static constexpr int64_t kDefaultDurationMs = 200;

    Bullet();
    ~Bullet() override;

    Weapon_Bullet _data;      // the bullet row (a copy)
    int32_t _weaponType = 0;  // the weapon row's DamageType, passed with every damage
    Ref<HeroCharacter> _owner;
    std::shared_ptr<CharacterWeaponSlot> _slot;  // the slot that fired
    // _bullet (BulletBase): the visible object, empty for a charge.
    Vec2 _dir;
    float passedTime = 0;
    std::function<void(Bullet&)> _destroy;          // hands the bullet to the registry's DestroyBullet
    int32_t _damage_cnt = 0;                        // hits resolved on characters that have health
    Ref<CharacterAttribute> _attr;                  // the attribute block that sized the shot
    WeaponAddition _weaponAddition;                 // the weapon's additions at spawn
    Ref<HeroCharacter> _whiteEnemy;                 // never hit
    std::function<void(int32_t)> damageStatistics;  // test mode: each hit's damage
    // Set by the emitter before Init: the launcher's Weapon_Range and the emitter's last computed
    // range (both 1/10000 world unit), read for the range end and the out-and-back course.
    int64_t weaponRange = 0;
    float emitterRange = 0;

    // Read and written by the slot triggers (HitTrigger, DisapearTrigger, AutoTrigger).
    Ref<HeroCharacter> _lastEnemy;        // the last character hit
    double LastAutoTriggerStartTime = 0;  // game time of the last periodic trigger

    // --- Operations --------------------------------------------------------------------------
    // Instances the template, sizes, places, layers and faces it, and adds the contact component.
    virtual void Init(const Weapon_Bullet& data, const std::shared_ptr<CharacterWeaponSlot>& slot,
                      HeroCharacter* whithEnemy, CharacterAttribute* attr, Vec2 dir, Vec2 startPos,
                      float angle, const std::string& layer, std::function<void(Bullet&)> destroyFunc);
    // The damage of a hit on `enemy` (sets `critical`).
    virtual float ComputeDamage(HeroCharacter& enemy, bool& critical);
    // Resolves a contact with `enemy` (the order of stops is the rule; see Bullet.cpp).
    virtual void Hit(HeroCharacter& enemy);
    virtual void SetFollow() {}
    virtual void AnimatorStop();
    void OnUpdate() override;
    // Re-targeting of bouncing bullets: the enemy-container child nearest to `enemy`.
    virtual Transform* FindTarget(HeroCharacter& enemy);

    bool canHitNow() const { return canHit; }
    Vec2 startPos() const { return _startPos; }
    int32_t atk() const { return _atk; }
    // The bullet's position: its object's, else (a charge) its start point.
    Vec2 Position() const;
    // Whether the shot was sized by a hero's attribute block (a hero's weapon).
    bool HeroWeapon() const { return _heroWeapon; }

    // Stops a bullet's frame animation (the presentation binds it; empty: nothing to stop).
    static inline std::function<void(GameObject& bulletObject)> StopAnimation;

    // --- Pure rules --------------------------------------------------------------------------
    static float Scale(int64_t weaponSize, float realWeaponSize, int32_t additionSize);
    // Rotation of the model for IsRotate 1: the angle between dir and the x axis, negative downward.
    static float FacingAngle(Vec2 dir);
    // World units per second.
    static float Speed(int64_t weaponSpeed, int32_t additionSpeed) {
        return static_cast<float>((static_cast<double>(weaponSpeed) + additionSpeed) / 10000.0);
    }

protected:
    // Base update; answers false once the bullet has ended (or has no object) so a subclass skips
    // its motion.
    bool BaseUpdate();
    void Disappear(HeroCharacter* enemy);
    // Leaves the registry without triggers (the bullet's object is gone).
    void RetireQuietly();
    // The shooter's RealAtkRange (the shot's attribute block once the shooter is gone).
    float OwnerAtkRange() const;
    Transform* Model() const { return _model.Get(); }
    // _dir normalised (zero when shorter than 0.00001). Asked every frame of the flight; worked out
    // again only when _dir changed (compared bit for bit, so a turn from +0 to -0 counts).
    Vec2 Direction() const {
        if (_unitKnown && std::bit_cast<uint64_t>(_dir) == std::bit_cast<uint64_t>(_unitFor)) return _unit;
        return WorkOutDirection();
    }
    void MoveBy(Vec2 step);

    Vec2 _startPos;
    bool canHit = true;

private:
    void HitTrigger(HeroCharacter& enemy);
    void DisapearTrigger(HeroCharacter* enemy);
    // Runs the periodic triggers of the slots the firing slot hooks; false when it hooks none.
    bool AutoTrigger(Vec2 position);
    void PlaySound(const std::string& name) const;
    Vec2 WorkOutDirection() const;
    void ApplyHitBuff(HeroCharacter& enemy);

    int32_t _atk = 0;
    bool _heroWeapon = false;
    bool _expectsObject = false;  // Init made (or tried to make) a scene object
    Ref<Transform> _model;
    // Direction()'s last answer and the _dir it was worked out from.
    mutable Vec2 _unit, _unitFor;
    mutable bool _unitKnown = false;
};

}  // namespace cb
