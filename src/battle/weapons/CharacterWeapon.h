// One weapon object of a battle: its Weapon row and the emitter that fires it. It keeps its
// identity while it moves between slots and the weapon bag; `slot` names the slot that holds it,
// or is null while it lies in the bag. Moving it between slots keeps its emitter; placing it into
// an empty slot re-initialises it (a fresh emitter).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/weapons/EmitterBase.h"
#include "config/ConfigRows.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

class HeroCharacter;
class CharacterAttribute;
class CharacterWeaponSlot;
class EmitterBase;

class CharacterWeapon : public std::enable_shared_from_this<CharacterWeapon> {
public:
    CharacterWeapon();
    ~CharacterWeapon();
    CharacterWeapon(const CharacterWeapon&) = delete;
    CharacterWeapon& operator=(const CharacterWeapon&) = delete;

    Ref<HeroCharacter> _owner;
    // The slot holding this weapon; null while it is in the bag. Kept by the slots (a slot clears
    // it when it lets the weapon go or is destroyed).
    CharacterWeaponSlot* slot = nullptr;
    Weapon _data;                           // the Weapon row (a copy)
    std::shared_ptr<EmitterBase> _emitter;  // null until Init found the row

    // Looks up the Weapon row `wid` and builds a fresh emitter for (owner, this weapon). False
    // (logged, nothing changed) when there is no such row. The weapon must be owned by a
    // shared_ptr (it hands itself to the emitter).
    bool Init(HeroCharacter* owner, int32_t wid);

    // Forward to the emitter (nothing without one).
    void OnUse(CharacterWeaponSlot& slot, HeroCharacter* whiteEnemy, Vec3 start, int64_t unique,
               CharacterAttribute* attr, bool bTriggered);
    // Every frame for every valid slot of a crowd: kept inline. The emitter keeps itself alive
    // while it fires.
    void OnUpdate(CharacterWeaponSlot& self,
                  const std::vector<std::shared_ptr<CharacterWeaponSlot>>& triggerSlots) {
        if (EmitterBase* e = _emitter.get()) e->OnUpdate(self, triggerSlots);
    }

    // Fight-style score of this weapon for the given style tags: for each tag the score of the
    // first matching pair of the row's StyleAndBase ("tag_score|…", pairs that are not two numbers
    // skipped), summed, plus what the owner's taken upgrade entries add
    // (HeroWeaponStore::GetWeaponPassivesStyleScore).
    int32_t StyleScore(const std::vector<int32_t>& styleIds) const;

    int32_t WeaponID() const { return static_cast<int32_t>(_data.WeaponID); }
};

}  // namespace cb
