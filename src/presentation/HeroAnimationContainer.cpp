/*
 * Registers the container with its three sprite lists, so that a template can fill them in by
 * field name.
 */
#include "presentation/HeroAnimationContainer.h"

#include "platform/scene/ComponentRegistry.h"

namespace cb {

void HeroAnimationContainer::Register() {
    ComponentRegistry::Instance()
        .Register<HeroAnimationContainer>("HeroAnimationContainer")
        .Field("Idle", &HeroAnimationContainer::Idle)
        .Field("Walking", &HeroAnimationContainer::Walking)
        .Field("Death", &HeroAnimationContainer::Death);
}

}  // namespace cb
