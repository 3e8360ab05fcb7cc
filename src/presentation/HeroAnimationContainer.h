// The sprite lists of one combatant's frame animation: standing, walking and dying. Each combatant
// has a small template "Player_<Prefab>_anim" or "Monster_<Prefab>_anim" holding one of these; the
// character animation instances it under the combatant and plays the list of the current state.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace cb {

class HeroAnimationContainer : public Component {
public:
    std::vector<std::string> Idle;
    std::vector<std::string> Walking;
    std::vector<std::string> Death;

    static void Register();
};

}  // namespace cb
