/*
 * Holds the current health at or below the maximum and passes every change on through callbacks
 * that may be unset. Init has to run before OnDamage has any effect, because bRun starts false.
 * OnDamage first settles the new value or the death, then lets the survivor's weapon slots react,
 * and last refreshes the bar, the number and the flash.
 */
#include "battle/characters/HeroHealth.h"

#include <algorithm>
#include <cstdlib>

#include "app/Util.h"
#include "battle/characters/CharacterLinks.h"
#include "battle/characters/HeroCharacter.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

namespace {
constexpr int64_t kBeHitedTrigger = 2;  // WeaponSlot TriggerType BE_HITED
}

void HeroHealth::Init(int32_t max) {
    _max = max;
    _cur = max;
    _dead = false;
    if (OnUpdateHealth) OnUpdateHealth(_max);
    UpdateHealthBar();
    bRun = true;
}

void HeroHealth::UpdateHealthBar() {
    if (SetBloodBar) SetBloodBar(static_cast<float>(_cur), static_cast<float>(_max));
}

void HeroHealth::Die(bool drop) {
    // Set before the callback, so a hit or a clearing that arrives from inside OnDeath returns
    // early instead of dying twice.
    _dead = true;
    if (OnDeath) OnDeath(drop);
}

void HeroHealth::ProcessDeath(bool drop) {
    if (_dead) return;
    Die(drop);
}

void HeroHealth::OnDamage(HeroCharacter& target, int32_t damage, bool critiacl, int32_t damageType) {
    if (!bRun || _dead) return;
    // Worked in 64 bits because subtracting a large negative damage could overflow int32_t. The
    // cap limits heals: 90 of 100 with damage -30 gives 100, not 120.
    int64_t next = std::min<int64_t>(_max, static_cast<int64_t>(_cur) - damage);
    if (next <= 0) {
        _cur = 0;
        Die(true);
    } else {
        _cur = static_cast<int32_t>(next);
        auto& weapons = CharacterLinks::Of(gameObject().world()).weapons;
        if (weapons.Slots) {
            for (const TriggerSlotView& slot : weapons.Slots(target)) {
                if (slot.triggerType != kBeHitedTrigger || !slot.normal || slot.triggerValue1 != damageType)
                    continue;
                int32_t r = Util::Random(0, 10000);
                // Both factors are in ten-thousandths: 5000 and 4000 give 2000, so the slot fires
                // for a roll below 2000.
                int64_t chance = slot.triggerValue2 * slot.triggerRate / 10000;
                if (r < chance && slot.fire) slot.fire();
            }
        }
    }

    UpdateHealthBar();
    if (OnUpdateHealth) OnUpdateHealth(_cur);

    BloodTextKind kind = critiacl     ? BloodTextKind::Critical
                         : damage < 0 ? BloodTextKind::Health
                                      : BloodTextKind::Hit;
    auto& level = CharacterLinks::Of(gameObject().world()).level;
    if (level.ShowBloodText) {
        // INT32_MIN has no positive counterpart in 32 bits, so std::abs would be undefined for it.
        int32_t shown = damage == INT32_MIN ? INT32_MAX : std::abs(damage);
        level.ShowBloodText(kind, Vec3(target.BloodStartPosition(), 0), shown);
    }
    if (kind != BloodTextKind::Health) target.ShareRed();
}

void HeroHealth::Register() {
    ComponentRegistry::Instance().Register<HeroHealth>("HeroHealth");
}

void HeroCharacterHealth::Register() {
    ComponentRegistry::Instance().Register<HeroCharacterHealth>("HeroCharacterHealth");
}

}  // namespace cb
