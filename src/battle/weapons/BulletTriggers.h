// The trigger rules that a flying bullet raises for the slots hooked after the slot that fired it.
// Each walks the trigger list of the bullet's slot in order and considers only slots of its own
// kind; each qualifying slot rolls separately, and a hit queues a weapon event on the store of the
// slot's owner (dispatched at that store's next frame update).
//
// In the rules below V is the triggered slot's trigger value (GetSlotTriggerValue2), T its trigger
// rate (SlotTriggerRate) and r a fresh draw in [0, 9999].
#pragma once

#include <cstdint>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

class CharacterWeaponSlot;
class HeroCharacter;

class BulletTriggers {
public:
    // HIT, after a bullet of `bulletSlot` resolved a hit on `enemy`: every HIT slot fires when
    // V × T ÷ 10000 > r, from the enemy's weapon attachment node (its root when it has none),
    // leaving the enemy out of the target search; its bullets also skip the enemy when the
    // triggered weapon's bullet row has IgnoreTriggerTarget 1.
    static void HitTrigger(CharacterWeaponSlot* bulletSlot, HeroCharacter& enemy);

    // DISAPEAR, when the bullet disappears at `position`: every DISAPEAR slot fires when
    // V × T ÷ 10000 > r. `enemy` is the last enemy hit when the bullet ended at its pierce limit,
    // else null: its Unique is left out of the target search and, with IgnoreTriggerTarget 1, its
    // bullets skip it. After each event raised with an enemy, `lastEnemy` (the bullet's) is cleared.
    static void DisapearTrigger(CharacterWeaponSlot* bulletSlot, Vec3 position, HeroCharacter* enemy,
                                Ref<HeroCharacter>& lastEnemy);

    // BULLET_AUTO, every frame while the bullet flies: every NORMAL BULLET_AUTO slot fires from
    // `position` once now − lastAutoTriggerStartTime reaches its period, Weapon_Cooldown ÷
    // (1 + (owner's RealCoolDown + additionCooldown) ÷ 10000) ÷ (V ÷ 10000) ÷ 1000 seconds; firing
    // sets lastAutoTriggerStartTime := now. `additionCooldown` is the bullet's addition `cooldown`.
    // Answers how many events were raised.
    static int AutoTrigger(CharacterWeaponSlot* bulletSlot, Vec3 position, int32_t additionCooldown,
                           double& lastAutoTriggerStartTime);

    // The period above for one triggered slot in seconds (infinite when V ≤ 0 or no launcher).
    static double AutoTriggerPeriod(const CharacterWeaponSlot& triggered, int32_t additionCooldown);
};

}  // namespace cb
