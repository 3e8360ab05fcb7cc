// One queued "fire this slot" request. Triggers never fire a weapon directly: they queue a
// WeaponEvent on the owner's HeroWeaponStore (TriggerEvent), and the store hands the queue to the
// slots' emitters at its next frame update, oldest first.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

class CharacterWeaponSlot;
class CharacterAttribute;
class HeroCharacter;

struct WeaponEvent {
    std::shared_ptr<CharacterWeaponSlot> _slot;  // the slot to fire
    Vec3 _start;                                 // where a triggered shot starts
    Ref<CharacterAttribute> attr;                // the store's attribute block (the owner's)
    Ref<HeroCharacter> _whiteEnemy;              // a character the resulting bullets never hit
    bool isTriggerd = false;                     // starts at _start and fires even without a target
    int64_t _unique = -1;                        // Unique of the character left out of target search
};

}  // namespace cb
