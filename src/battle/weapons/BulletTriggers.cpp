/*
 * Raises weapon events for the slots chained behind a bullet's slot. Each entry point resolves the
 * store through the slot's owner, walks the trigger list, filters by trigger type, then decides by
 * a random roll (hit and disappear) or by elapsed game time (periodic). What passes goes to the
 * store's TriggerEvent with a position, the Unique to leave out and an optional character to
 * spare. No state is kept here: the bullet's last enemy and last periodic time come in by
 * reference and are written back.
 */
#include "battle/weapons/BulletTriggers.h"

#include <limits>

#include "app/Util.h"
#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "battle/weapons/WeaponEventsType.h"
#include "config/HeroDataManager.h"
#include "platform/time/Time.h"

namespace cb {

namespace {

// Null once the owner is gone or has no store; the callers then raise nothing, so a bullet that
// outlives its shooter stops triggering.
HeroWeaponStore* StoreOf(const CharacterWeaponSlot& slot) {
    HeroCharacter* owner = slot._owner.Get();
    return owner ? owner->weapons.Get() : nullptr;
}

bool Is(const CharacterWeaponSlot& slot, WeaponEventsType type) {
    return slot._data.TriggerType == static_cast<int64_t>(type);
}

// The triggered weapon's bullet row asks its bullets to skip the character the chain came from.
bool IgnoresTriggerTarget(const CharacterWeaponSlot& slot) {
    // Without a weapon or a bullet row the answer is false, so no character is spared.
    if (!slot.weapon) return false;
    HeroDataManager* data = HeroDataManager::Instance();
    const Weapon_Bullet* row =
        data ? data->GetWeapon_BulletData(static_cast<int32_t>(slot.weapon->_data.Bullet)) : nullptr;
    return row && row->IgnoreTriggerTarget == 1;
}

// V × T ÷ 10000 > r with a fresh draw r.
bool RollChance(const HeroWeaponStore& store, const CharacterWeaponSlot& slot) {
    // With V 5000 and T 10000 the product is 5000, which beats the draws 0 to 4999: a 50% chance.
    // A product of 10000 beats every draw and 0 beats none, because the comparison is strict.
    double v = store.GetSlotTriggerValue2(&slot);
    double t = static_cast<double>(store.SlotTriggerRate(slot));
    int32_t r = Util::Random(0, 10000);
    return v * t / 10000.0 > static_cast<double>(r);
}

Vec3 AttachmentPosition(HeroCharacter& ch) {
    if (HeroWeaponStore* store = ch.weapons.Get())
        if (Transform* node = store->_player.Get()) return node->position();
    return ch.transform().position();
}

}  // namespace

// The store is looked up once, from the firing slot, and serves every roll and event of the walk.
void BulletTriggers::HitTrigger(CharacterWeaponSlot* bulletSlot, HeroCharacter& enemy) {
    if (!bulletSlot) return;
    HeroWeaponStore* store = StoreOf(*bulletSlot);
    if (!store) return;
    // Walked in place: queuing an event never changes the list (the queue holds its slot).
    const std::vector<std::shared_ptr<CharacterWeaponSlot>>& list = bulletSlot->GetTriggerList();
    for (const auto& s : list) {
        if (!Is(*s, WeaponEventsType::HIT)) continue;
        if (!RollChance(*store, *s)) continue;
        HeroCharacter* white = IgnoresTriggerTarget(*s) ? &enemy : nullptr;
        store->TriggerEvent(AttachmentPosition(enemy), enemy.Unique, white, *s, true);
    }
}

void BulletTriggers::DisapearTrigger(CharacterWeaponSlot* bulletSlot, Vec3 position, HeroCharacter* enemy,
                                     Ref<HeroCharacter>& lastEnemy) {
    if (!bulletSlot) return;
    HeroWeaponStore* store = StoreOf(*bulletSlot);
    if (!store) return;
    const std::vector<std::shared_ptr<CharacterWeaponSlot>>& list = bulletSlot->GetTriggerList();
    for (const auto& s : list) {
        if (!Is(*s, WeaponEventsType::DISAPEAR)) continue;
        if (!RollChance(*store, *s)) continue;
        // -1 stands for no enemy, so the event then names nobody to leave out.
        int64_t unique = enemy ? enemy->Unique : -1;
        HeroCharacter* white = enemy && IgnoresTriggerTarget(*s) ? enemy : nullptr;
        store->TriggerEvent(position, unique, white, *s, true);
        // Clears only the bullet's reference. The local pointer stays as it was, so later slots in
        // the list still leave out the same enemy.
        if (enemy) lastEnemy = Ref<HeroCharacter>();
    }
}

double BulletTriggers::AutoTriggerPeriod(const CharacterWeaponSlot& triggered, int32_t additionCooldown) {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    HeroWeaponStore* store = StoreOf(triggered);
    if (!store || !triggered.weapon) return kNever;
    double v = store->GetSlotTriggerValue2(&triggered);
    if (!(v > 0)) return kNever;
    HeroDataManager* data = HeroDataManager::Instance();
    const Weapon_Launcher* launcher =
        data ? data->GetWeapon_LauncherData(static_cast<int32_t>(triggered.weapon->_data.Launcher)) : nullptr;
    if (!launcher) return kNever;
    double realCoolDown = 0;
    if (HeroCharacter* owner = triggered._owner.Get())
        if (CharacterAttribute* attr = owner->attribute.Get()) realCoolDown = attr->RealCoolDown;
    double speed = 1.0 + (realCoolDown + static_cast<double>(additionCooldown)) / 10000.0;
    return static_cast<double>(launcher->Weapon_Cooldown) / speed / (v / 10000.0) / 1000.0;
}

int BulletTriggers::AutoTrigger(CharacterWeaponSlot* bulletSlot, Vec3 position, int32_t additionCooldown,
                                double& lastAutoTriggerStartTime) {
    if (!bulletSlot) return 0;
    // Every bullet asks every frame and most chains have no periodic slot: the store and the
    // clock are looked up only once one is found.
    HeroWeaponStore* store = nullptr;
    double now = 0;
    bool looked = false;
    int raised = 0;
    const std::vector<std::shared_ptr<CharacterWeaponSlot>>& list = bulletSlot->GetTriggerList();
    for (size_t i = 0; i < list.size(); ++i) {
        // Looked at in place; held only when it fires.
        const CharacterWeaponSlot& slot = *list[i];
        if (!slot.IsNormal() || !Is(slot, WeaponEventsType::BULLET_AUTO)) continue;
        if (!looked) {
            looked = true;
            store = StoreOf(*bulletSlot);
            now = Time::time();
        }
        // The lookup precedes the first event, so nothing has been raised yet when this returns 0.
        if (!store) return 0;
        if (now - lastAutoTriggerStartTime < AutoTriggerPeriod(slot, additionCooldown)) continue;
        std::shared_ptr<CharacterWeaponSlot> s = list[i];
        store->TriggerEvent(position, -1, nullptr, *s, true);
        // All periodic slots of the bullet share this one clock. Once a slot fires, those after it
        // in the list measure from now, and their elapsed time is 0 for the rest of this pass.
        lastAutoTriggerStartTime = now;
        ++raised;
    }
    return raised;
}

}  // namespace cb
