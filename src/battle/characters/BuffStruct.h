// One active buff on a combatant: which Buff row it came from, how far it has stacked, where it
// came from, when it expires and how often it acts. The buff list (CharacterBuff) owns these and
// hands them to the attribute block, which turns them into real values; a damage-over-time buff
// also hurts its owner at each of its executions.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/Ref.h"

namespace cb {

class HeroCharacter;
struct Buff;

// What a buff changes: the first number of a Buff row's Value. "Points" add to the base value;
// "percent" values are ten-thousandths that scale base + points.
enum class BuffAttrbuteTypeEnum : int32_t {
    MaxHpPoint = 0,
    DefPoint = 1,
    MoveSpeed = 2,
    HpRestore = 3,
    Armor = 4,
    PickUpRange = 5,
    MaxHpPercent = 100,
    DefPercent = 101,
    MoveSpeedPercent = 102,
    AtkPoint = 200,
    AtkRange = 201,
    WeaponSize = 202,
    WeaponSpeed = 203,
    WeaponDuration = 204,
    Cooldown = 205,
    CriticalPercent = 206,
    CriticalDamage = 207,
    PhysicalDamage = 208,
    ElementalDamage = 209,
    AtkPercent = 300,
    Dot = 1000,
};

// Where a buff came from.
enum class BuffSourceEnum : int32_t { ENTRY = 0, PASSIVE = 1, WEAPON = 2, ATTACK = 3, SUPPORT = 4 };

enum class BuffEffectEnum : int32_t { AttributeAddtion = 1 };

class BuffStruct {
public:
    int64_t ID = 0;       // the Buff row's ID: 64 bits like every table key
    bool isOnly = false;  // the row's NonUnique is 0
    int32_t mutexID = 0;
    int32_t maxStack = 0;
    int32_t mutexLevel = 0;
    int32_t level = 1;  // current stack level
    BuffSourceEnum source = BuffSourceEnum::ENTRY;
    float removeTime = -1;     // game time it expires; -1 never
    int32_t intervalTime = 0;  // milliseconds between executions
    int32_t _value = 0;        // amount per stack level
    Ref<HeroCharacter> _owner;
    int32_t _duration = 0;                    // milliseconds, as passed at creation
    std::function<void(BuffStruct&)> Remove;  // bound to the owning list's removal
    BuffAttrbuteTypeEnum _type = BuffAttrbuteTypeEnum::MaxHpPoint;

    // Takes the row and the caller's amount and times; level 1; the first execution is due now.
    void SetData(const Buff& buffdata, BuffSourceEnum src, BuffAttrbuteTypeEnum type, int32_t value,
                 int32_t duration, int32_t interval);
    // A repeated application: takes the new amount and interval, stacks one level when below the
    // limit (answers true then) and restarts the end time unless the buff is permanent.
    bool LevelUp(int32_t value, int32_t duration, int32_t interval);
    // The once-per-second check: expired → Remove; else executes when due.
    void OnUpdate();

    float NextExcuteTime() const { return nextExcuteTime; }

private:
    // Damage over time hurts the owner by one level's amount; other types act through attributes.
    void Excute();

    float nextExcuteTime = 0;
};

}  // namespace cb
