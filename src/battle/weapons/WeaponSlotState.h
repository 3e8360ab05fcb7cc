// The verdict of the row check for one weapon slot. Anything but NORMAL leaves the slot inert: its
// weapon neither updates nor fires, it receives no weapon events, and it is left out of trigger
// lists, shoot positions and power sums until a later check finds it valid.
#pragma once

#include <cstdint>

namespace cb {

enum class WeaponSlotState : int32_t {
    NORMAL = 0,                       // valid: the slot works
    ERROR_NOT_ENOUGH_SLOT = 1,        // the group's main slot has no room left for this slot's block
    ERROR_NOT_ENOUGH_TOTAL_SLOT = 2,  // the slot's block would exceed the character's power limit
    ERROR_PRE_SLOT_INVALID = 3,       // no main slot before it, or the slot before it is not valid
    ERROR_NONE_EQUIP = 4,             // the slot holds no weapon
    ERROR_PRE_CAN_NOT_HANG_UP = 5,    // the slot before it does not let a slot hook after it
};

}  // namespace cb
