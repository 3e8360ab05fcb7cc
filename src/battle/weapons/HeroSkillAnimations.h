// The sprite lists of one launcher's skill animation: the frames shown while the skill gets ready
// (Prepare) and while it fires (Use). Lives on the root of a "Skill_<name>" template, which the
// emitter loads once per launcher Animation name and hands to the shooter's UseSkill.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace cb {

class HeroSkillAnimations : public Component {
public:
    std::vector<std::string> Prepare;  // sprite names
    std::vector<std::string> Use;

    static void Register();
};

}  // namespace cb
