// The summed bonuses of every upgrade entry (Weapon_Passive_Upgrade row) taken for one weapon kind.
// The weapon store rebuilds one addition per weapon ID after every entry taken; emitters, bullets
// and the trigger rules add its fields to the launcher and bullet values. All weapons with the same
// WeaponID share one addition.
#pragma once

#include <cstdint>

namespace cb {

struct Weapon_Passive_Upgrade;

struct WeaponAddition {
    int32_t weaponId = 0;        // the weapon's WeaponID (key)
    int32_t range = 0;           // Affixe_Range: attack range bonus, 1/10000
    int32_t projectileNum = 0;   // Affixe_ProjectileNum: bullets per use
    int32_t cooldown = 0;        // Affixe_Cooldown: cool-down speed bonus, 1/10000
    int32_t interval = 0;        // Affixe_Interval: ms added to the launcher interval
    int32_t power = 0;           // Affixe_Power: bullet power
    int32_t size = 0;            // Affixe_Size: weapon size bonus, 1/10000
    int32_t speed = 0;           // Affixe_Speed: bullet speed
    int32_t duration = 0;        // Affixe_Duration: ms of bullet lifetime
    int32_t through = 0;         // Affixe_Through: extra pierces
    int32_t critical = 0;        // Affixe_Critical: critical chance
    int32_t criticalDamage = 0;  // Affixe_CriticalDamage: critical multiplier
    int32_t thrust = 0;          // Affixe_Thrust: knock-back strength
    int32_t trigger = 0;         // Affixe_TriggerRate: trigger rate
    int32_t buffId = 0;          // Buff: the on-hit buff the three below strengthen (last entry wins)
    int32_t buffValue = 0;       // BuffValue (decimal text): amount of that buff
    int32_t buffDuration = 0;    // BuffTime (decimal text): ms of that buff
    int32_t buffInterval = 0;    // BuffInterval (decimal text): ms between that buff's executions
    int32_t damageRevise = 0;    // Affixe_Damage: damage multiplier bonus, 1/10000

    // Adds count × every bonus of the row (sums saturate at the int32 range) and overwrites buffId
    // with the row's Buff. A buff text that is not a decimal integer counts as 0 (logged).
    void SetData(const Weapon_Passive_Upgrade& row, int32_t count);
};

}  // namespace cb
