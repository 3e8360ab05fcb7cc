// The small enumerations every combatant carries: who it is (hero or monster) and what it is
// doing. The type values double as bit masks in bullet target and effect tags (1 hero, 2 monsters,
// 3 both).
#pragma once

#include <cstdint>

namespace cb {

enum class HeroCharacterType : int32_t { Player = 1, Monster = 2 };

enum class HeroCharacterState : int32_t {
    IDLE = 0,           // standing; does not move
    WALKING = 1,        // moving along the movement segment
    DEATH = 2,          // dead; no movement, no knock-back
    PREPARE_SKILL = 3,  // a skill weapon is preparing; movement continues
    USE_SKILL = 4,      // a skill weapon is firing; movement continues
};

// The name used in animation template names: "Player" or "Monster".
inline const char* CharacterTypeName(HeroCharacterType type) {
    return type == HeroCharacterType::Player ? "Player" : "Monster";
}

}  // namespace cb
