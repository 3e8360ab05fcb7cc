/*
 * Runs the two registration steps of the animation code, core properties before the animator
 * component.
 */
#include "platform/anim/AnimRegistration.h"

#include "platform/anim/AnimProperties.h"
#include "platform/anim/UiAnimator.h"

namespace cb {

void RegisterAnimComponentTypes() {
    RegisterCoreAnimProperties();
    UiAnimator::Register();
}

}  // namespace cb
