// A combatant's attribute block: the base values read from its Player or Monster row and the real
// values the rest of the battle reads, recomputed from the base values and the buff list whenever
// the list changes.
#pragma once

#include <cstdint>
#include <functional>

#include "battle/characters/CharacterBuff.h"
#include "battle/characters/CharacterTypes.h"
#include "platform/core/Component.h"

namespace cb {

class CharacterAttribute : public Component {
public:
    int32_t ID = 0;
    int32_t Level = 0;

    // Real values: written only by UpdateAttributes.
    int32_t RealMaxHp = 0;
    int32_t CurrentHp = 0;  // mirrored from the health
    int32_t RealDef = 0;
    float RealMoveSpeed = 0;  // world units per second
    int32_t RealAtk = 0;
    float RealAtkRange = 0;
    float RealWeaponSize = 0;
    float RealWeaponSpeed = 0;
    float RealCoolDown = 0;
    float RealCriticalPercent = 0;
    int32_t RealCriticalDamage = 0;
    int32_t RealPhysicalDamage = 0;
    int32_t RealElementalDamage = 0;
    int32_t RealHpRestore = 0;
    int32_t RealArmor = 0;
    float RealPickUpRange = 0;  // ten-thousandths of the base pick-up radius

    // Base values: written only by UpdateBaseAttrs (table units; move speed in ten-thousandths).
    int32_t BaseMaxHp = 0;
    int32_t BaseDef = 0;
    float BaseMoveSpeed = 0;
    int32_t BaseAtk = 0;
    float BaseAtkRange = 0;
    float BaseWeaponSize = 0;
    float BaseWeaponSpeed = 0;
    float BaseCoolDown = 0;
    float BaseCriticalPercent = 0;
    int32_t BaseCriticalDamage = 0;
    int32_t BasePhysicalDamage = 0;
    int32_t BaseElementalDamage = 0;
    int32_t BaseHpRestore = 0;
    int32_t BaseArmor = 0;
    float BasePickUpRange = 0;

    std::function<void(int32_t max, int32_t current)> OnUpdateHealth;  // not bound by the game
    std::function<void()> reqRefreshBuff;  // bound by the character to RefreshBuffByQuest

    // Fills the base values from the Player (type 1) or Monster (type 2) row, then asks the buff
    // list for its list so the real values follow.
    void UpdateBaseAttrs(HeroCharacterType type, int32_t RoleID);
    // Recomputes every real value from the base values and `list`.
    void UpdateAttributes(const BuffList& list);
    // The share of damage that armour removes: 1 - 1 / (RealArmor / 10 + 1).
    float GetInjuryRate() const;
    void OnRefreshHealth(int32_t current) { CurrentHp = current; }

    static void Register();
};

}  // namespace cb
