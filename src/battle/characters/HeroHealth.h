// A combatant's health: every damage and every heal goes through OnDamage. It keeps the current
// and maximum health, reports changes to the character and the health bar, announces the death,
// fires the weapon slots that react to being hit, and shows a floating number with a red flash.
//
// A combatant dies once per life: once the health has reached zero (or the level has put the
// combatant through its death), it takes no further damage or healing until it is refilled by
// Init/ResetHp, so a late damage-over-time tick or the wave-end clear during a monster's fade
// neither drops a second item nor reports a second death.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/Component.h"

namespace cb {

class HeroCharacter;

class HeroHealth : public Component {
public:
    int32_t _max = 0;
    int32_t _cur = 0;
    bool bRun = false;  // damage is processed only while true

    std::function<void(bool drop)> OnDeath;                         // the character's Death
    std::function<void(int32_t current)> OnUpdateHealth;            // the character's OnUpdateCurrentHealth
    std::function<void(float current, float maximum)> SetBloodBar;  // the health bar's SetBar

    // Maximum and current := max; reports both; running and alive again.
    void Init(int32_t max);
    // `target` owns this health; damage < 0 heals; damageType is the weapon's DamageType for hits,
    // 0 for buffs and pick-ups.
    void OnDamage(HeroCharacter& target, int32_t damage, bool critiacl, int32_t damageType);
    // The level's clearing of monsters: the death, unless the combatant is already dead.
    void ProcessDeath(bool drop);
    void UpdateHealthBar();

    // True from the death until the next Init.
    bool Dead() const { return _dead; }

    static void Register();

private:
    void Die(bool drop);

    bool _dead = false;
};

// Marks the health node of a template; it has no behaviour.
class HeroCharacterHealth : public Component {
public:
    static void Register();
};

}  // namespace cb
