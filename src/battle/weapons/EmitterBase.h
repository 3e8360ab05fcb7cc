// A weapon's launcher: turns uses of the weapon into bullets. A use (the slot's own cool-down
// running out, or a weapon event from another slot's trigger) queues one or more shots; every
// frame the emitter releases queued shots one launcher interval apart. Releasing a shot looks for
// a target in range, optionally plays the skill wind-up (the owner stops and glows, then fires),
// and spawns a fan of bullets aimed at the target or in a random direction. Sizes, ranges and
// times combine the launcher and bullet rows, the owner's real attributes and the weapon's
// upgrade additions.
//
// Owned by its CharacterWeapon (one emitter per weapon; placing the weapon into an empty slot
// gives it a fresh one). Plain object, driven by the weapon store while the level runs.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/weapons/WeaponAddition.h"
#include "config/ConfigRows.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/routine/Routine.h"

namespace cb {

class HeroCharacter;
class CharacterAttribute;
class CharacterWeapon;
class CharacterWeaponSlot;
class HeroSkillAnimations;
class Bullet;

// The bullet class a bullet row asks for (its TrackType).
enum class BulletType : int32_t { DROP = 0, LINE = 1, BOUNCE = 2, CIRCLE_ROUND = 3, COLLISION = 4 };

// One queued shot.
struct BulletInfo {
    std::weak_ptr<CharacterWeaponSlot> _slot;  // the slot that fires
    Vec3 _startPos;                            // where a triggered shot starts
    Ref<CharacterAttribute> attr;              // the attribute block whose values size the bullets
    int32_t projectNum = 1;                    // bullets in this shot
    Ref<HeroCharacter> _whiteEnemy;            // a character the bullets never hit
    bool bTriggered = false;                   // the shot comes from a trigger event
    int64_t _unique = -1;                      // Unique left out of the target search; -1 none

    bool operator==(const BulletInfo& o) const;
};

class EmitterBase : public std::enable_shared_from_this<EmitterBase> {
public:
    static constexpr int32_t kTargetMonsters = 2;  // launcher TargetTag bit: search monsters
    static constexpr int32_t kTargetHero = 1;      // launcher TargetTag bit: search the hero

    EmitterBase();
    ~EmitterBase();
    EmitterBase(const EmitterBase&) = delete;
    EmitterBase& operator=(const EmitterBase&) = delete;

    // Every emitter of the crowd runs every frame: what each frame reads is declared first, side
    // by side, ahead of the row copies (the few row numbers it reads start those).
    bool bRun = false;       // set by Init; the emitter does nothing before
    float cooldown = 0;      // last computed cool-down, seconds (auto slots)
    float range = 0;         // last computed range, 1/10000 world unit (circling bullets read it)
    float _shootReach = -1;  // distance from the owner to its shoot point when last worked out
    Ref<HeroCharacter> _owner;

private:
    CharacterWeapon* _weaponRaw = nullptr;  // what _weapon points at, read while it has not expired
    double NextShootStartTime = 0;          // game time of the last released shot
    double IntervalTime = 0;                // time gathered toward the next release from the queue
    // Released shots leave from near the front: a deque lets them go without moving the rest.
    std::deque<BulletInfo> prepareList;

public:
    Weapon_Launcher _data;  // the weapon's launcher row (a copy)
    std::weak_ptr<CharacterWeapon> _weapon;
    Weapon_Bullet _bullet;   // the weapon's bullet row (a copy)
    Ref<Transform> _target;  // the chosen target: a character's "DamageTrigger" node (or root)
    // Test mode: handed to every bullet, which reports each hit's damage through it.
    std::function<void(int32_t)> damageStatistics;
    HeroSkillAnimations* _skill_anim() const;  // this launcher's skill animation set, or null

    // Skill animation sets by launcher Animation name, loaded once and shared by all emitters.
    static std::map<std::string, Ref<HeroSkillAnimations>>& skill_anims();

    // Takes the weapon's Launcher and Bullet rows (logged when missing: the emitter stays idle),
    // loads the skill animation set once and starts running.
    void Init(HeroCharacter* owner, const std::shared_ptr<CharacterWeapon>& weapon);
    // Queues the shots of one use.
    void OnUse(CharacterWeaponSlot& slot, HeroCharacter* whiteEnemy, Vec3 start, int64_t unique,
               CharacterAttribute* attr, bool isTriggered);
    // Every frame for a valid slot holding this weapon: the auto cool-down and the releases.
    void OnUpdate(CharacterWeaponSlot& self,
                  const std::vector<std::shared_ptr<CharacterWeaponSlot>>& triggerSlots);
    // Chooses _target for a shot from startPos, leaving out the character with Unique `unique`.
    void FindTarget(Vec3 startPos, int64_t unique);
    // _bullet := the Weapon_Bullet row `id` (logged when missing).
    bool AddBullet(int32_t id);
    // A new bullet of that class, or null for an unknown type.
    static std::shared_ptr<Bullet> NewBullet(int32_t type);

    // The weapon's passive additions: the owner store's entry for this WeaponID, else all zero.
    WeaponAddition weaponAddition() const;

    // --- Pure rules, also used by tests and the bullets ----------------------------------------
    // Seconds between uses of an auto slot; infinite when the trigger value is 0.
    static float CooldownSeconds(int64_t weaponCooldownMs, float realCoolDown, int32_t additionCooldown,
                                 float slotTriggerValue);
    // Search range in 1/10000 world unit (10000 when not above 0).
    static float SearchRange(int64_t weaponRange, float realAtkRange, int32_t additionRange);
    // The angle of bullet i (0-based) of a fan of `count` bullets `spread` degrees apart.
    static float FanAngle(int32_t i, int32_t count, float spread);
    // Distance from the start point at which a bullet of this shot is spawned, world units.
    static float MuzzleOffset(float realWeaponSize, int32_t additionSize, int64_t weaponSize,
                              int64_t deviation);

    const std::deque<BulletInfo>& QueuedShots() const { return prepareList; }
    double NextShootStart() const { return NextShootStartTime; }
    // Bullets spawned by this emitter (statistics).
    uint64_t SpawnedBullets() const { return _spawned; }

private:
    // The owner store's entry for this weapon, or null (all zero).
    const WeaponAddition* StoreAddition() const;
    // The same for a weapon known to be alive (the one a slot holds).
    const WeaponAddition* StoreAdditionOf(const CharacterWeapon& weapon) const;
    int32_t AdditionRange() const;
    // SearchRange of the launcher row's range for the owner's attack range and the weapon's range
    // addition, worked out again only when one of them changes (waiting shots ask every frame).
    float RangeFor(float realAtkRange, int32_t additionRange);
    bool Fire(const BulletInfo& info);
    // True when a shot aimed at the hero certainly finds no target now: the hero is absent, dead,
    // or farther from the owner than the range plus well over the last seen distance from the
    // owner to its shoot point. Saves working out the shoot point for a shot that keeps waiting.
    bool HeroCertainlyOutOfReach(HeroCharacter& owner, int32_t additionRange);
    // The launcher searches the hero and not the monsters.
    bool SearchesOnlyTheHero() const {
        return !(_data.TargetTag & kTargetMonsters) && (_data.TargetTag & kTargetHero);
    }
    // What the queue and the hero need not be looked at for: a launcher that fires blind, one that
    // does not search the hero only, or one that has not worked out its shoot point yet never
    // waits for the hero to come in reach.
    bool MayWaitForHero() const { return _data.TargetMode != 0 && SearchesOnlyTheHero() && _shootReach >= 0; }
    // True when every queued shot is one that waits for its target (none triggered, every slot
    // still there), so that each would wait while the hero is certainly out of reach.
    // Asked every frame of a crowd's wait: kept inline.
    bool AllQueuedWaitForHero() const {
        if (_data.TargetMode == 0) return false;
        // A triggered shot never waits; a shot whose slot has gone is dropped when it is tried.
        for (const BulletInfo& info : prepareList)
            if (info.bTriggered || info._slot.expired()) return false;
        return true;
    }
    // The wind-up: runs on the shooter; fires from the emitter when it is still there.
    static Routine FireProcess(std::weak_ptr<EmitterBase> self, Ref<HeroCharacter> owner, BulletInfo info,
                               Ref<Transform> target, bool stop, float prepareTime);
    // Spawns the fan of one shot from `start` aimed at `target` (a random direction without one).
    void SpawnBullets(const BulletInfo& info, Vec3 start, Transform* target);
    Vec3 ShootPosition(CharacterWeaponSlot& slot) const;

    Ref<HeroSkillAnimations> _skillAnim;
    uint64_t _spawned = 0;
    // The inputs RangeFor last worked from, and its answer.
    bool _rangeKnown = false;
    int64_t _rangeWeapon = 0;
    float _rangeAtk = 0;
    int32_t _rangeAddition = 0;
    float _rangeValue = 0;
    float _rangeWorld = 0;  // _rangeValue in world units (/ 10000)
};

}  // namespace cb
