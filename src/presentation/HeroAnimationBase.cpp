/*
 * Links a HeroAnimator to the "Model" sprite: Awake installs a frame callback that calls the
 * virtual ChangeFrame, so subclasses can step in. Init separately instances the animation
 * template, whose container supplies sequences to subclasses. Neither starts playback; that is
 * left to the subclass.
 */
#include "presentation/HeroAnimationBase.h"

#include "config/ResourceManager.h"
#include "platform/app/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/render/SpriteRenderer.h"
#include "presentation/HeroAnimationContainer.h"
#include "presentation/HeroAnimator.h"

namespace cb {

void HeroAnimationBase::Awake() {
    if (Transform* model = transform().Find("Model"))
        _modelSprite = Ref<SpriteRenderer>(model->gameObject().GetComponent<SpriteRenderer>());
    HeroAnimator* animator = gameObject().GetComponent<HeroAnimator>();
    // An animator already on the object is reused, so its registered settings survive and no
    // second one is added.
    if (!animator) animator = gameObject().AddComponent<HeroAnimator>();
    anim = Ref<HeroAnimator>(animator);
    Ref<HeroAnimationBase> self(this);
    animator->OnFrameChange = [self](const std::string& sprite) {
        if (HeroAnimationBase* me = self.Get()) me->ChangeFrame(sprite);
    };
}

GameObject* HeroAnimationBase::InstanceTemplate(const std::string& name) {
    // When a resource manager exists its answer is final: a null from it is not retried through
    // the engine.
    if (ResourceManager* resources = ResourceManager::Instance())
        return resources->LoadAnimation(name, &transform());
    Engine* engine = Engine::Current();
    return engine ? engine->Instantiate(name, &transform()) : nullptr;
}

bool HeroAnimationBase::Init() {
    // A second Init replaces the sequence lists rather than piling up containers.
    if (GameObject* old = _containerObject.Get()) Destroy(old);
    // Both references are cleared before the early returns, so a failed Init never leaves the old
    // sequences reachable through them.
    _containerObject = nullptr;
    animContainer = nullptr;
    if (AnimationName.empty()) {
        Log::Warningf("{} has no animation template name; it keeps its picture", gameObject().name);
        return false;
    }
    GameObject* container = InstanceTemplate(AnimationName);
    if (!container) return false;
    _containerObject = Ref<GameObject>(container);
    animContainer =
        Ref<HeroAnimationContainer>(container->GetComponentInChildren<HeroAnimationContainer>(true));
    // On this failure the instanced node stays in `_containerObject`, so the next Init can destroy
    // it.
    if (!animContainer) {
        Log::Errorf("Animation template '{}' has no HeroAnimationContainer", AnimationName);
        return false;
    }
    return true;
}

void HeroAnimationBase::ChangeFrame(const std::string& sprite) {
    if (SpriteRenderer* model = _modelSprite.Get()) model->SetSprite(sprite);
}

void HeroAnimationBase::Stop() {
    if (HeroAnimator* animator = anim.Get()) animator->Stop();
    // The animator's Stop already sends an empty name to ChangeFrame; clearing here also covers a
    // missing animator or an override that does not pass the name on.
    if (SpriteRenderer* model = _modelSprite.Get()) model->ClearSprite();
}

GameObject* HeroAnimationBase::ContainerObject() const {
    return _containerObject.Get();
}

}  // namespace cb
