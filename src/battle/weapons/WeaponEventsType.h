// What makes a slot fire: the values of a WeaponSlot row's TriggerType.
#pragma once

#include <cstdint>

namespace cb {

enum class WeaponEventsType : int32_t {
    AUTO = 0,         // its own cool-down (the emitter queues the event)
    HIT = 1,          // a bullet of the slot before it hits a character
    BE_HITED = 2,     // its owner takes damage of the type in TriggerValue_1
    DEATH = 3,        // its owner dies
    DISAPEAR = 4,     // a bullet of the slot before it disappears
    BULLET_AUTO = 5,  // periodically while a bullet of the slot before it flies
    END = 6,          // not a trigger kind; no slot uses it
};

}  // namespace cb
