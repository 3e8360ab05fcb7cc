/*
 * Makes the component and its two sprite lists known to the registry by name, so both can be
 * filled through it.
 */
#include "battle/weapons/HeroSkillAnimations.h"

#include "platform/scene/ComponentRegistry.h"

namespace cb {

void HeroSkillAnimations::Register() {
    ComponentRegistry::Instance()
        .Register<HeroSkillAnimations>("HeroSkillAnimations")
        .Field("Prepare", &HeroSkillAnimations::Prepare)
        .Field("Use", &HeroSkillAnimations::Use);
}

}  // namespace cb
