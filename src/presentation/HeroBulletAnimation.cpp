/*
 * Starts a projectile's sprite list as soon as the object is created, with no template container
 * involved.
 */
#include "presentation/HeroBulletAnimation.h"

#include "platform/scene/ComponentRegistry.h"
#include "presentation/HeroAnimator.h"

namespace cb {

void HeroBulletAnimation::Awake() {
    // Must run first: it finds or adds the animator and connects its frames to the model.
    HeroAnimationBase::Awake();
    if (HeroAnimator* animator = anim.Get()) {
        animator->Set(_frameSpace, sprites, bLoop);
        // Set returns early on an empty list without storing the loop flag, so it is stored here
        // too.
        animator->isLoop = bLoop;
        animator->Play();
    }
}

void HeroBulletAnimation::Register() {
    ComponentRegistry::Instance()
        .Register<HeroBulletAnimation>("HeroBulletAnimation")
        .Field("sprites", &HeroBulletAnimation::sprites)
        .Field("_frameSpace", &HeroBulletAnimation::_frameSpace)
        .Field("bLoop", &HeroBulletAnimation::bLoop);
}

}  // namespace cb
