// Base of the frame-animated components of the battle (combatants and projectiles). At creation it
// takes the sprite renderer of the child "Model", adds a HeroAnimator to its object and routes the
// animator's frames to ChangeFrame, which puts them on the model. Init instances the animation
// template named `AnimationName` under the object and keeps its HeroAnimationContainer.
//
// The virtual operations, in the order they are used: Init, Run, Excute, ChangeFrame, Stop. The
// creation step (Awake) may be extended. It takes no per-frame step of its own (the animator
// plays the frames), so a crowd of them costs the update pass nothing; a subclass that needs one
// overrides Update.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class GameObject;
class HeroAnimator;
class HeroAnimationContainer;
class SpriteRenderer;

class HeroAnimationBase : public Component {
public:
    Ref<SpriteRenderer> _modelSprite;  // of the child "Model"
    Ref<HeroAnimator> anim;
    Ref<HeroAnimationContainer> animContainer;
    bool bRun = false;
    std::string AnimationName;  // "Player_<Prefab>_anim" / "Monster_<Prefab>_anim"
    float _frameSpace = 0.2f;   // default seconds per frame
    bool bLoop = false;         // loop setting (bullets)

    // Loads the animation template `AnimationName`; false when it could not be instanced or holds no
    // HeroAnimationContainer.
    virtual bool Init();
    virtual void Run() { bRun = true; }
    virtual void Excute() {}
    // Puts the sprite on the model; an empty name clears it.
    virtual void ChangeFrame(const std::string& sprite);
    // Stops the player and clears the model's sprite.
    virtual void Stop();

    void Awake() override;

    // The node the container template was instanced as (null before Init).
    GameObject* ContainerObject() const;

protected:
    // Instances a template by name under this object: through the resource manager when there is
    // one (its log lines for a missing template), else through the engine's template library.
    GameObject* InstanceTemplate(const std::string& name);

private:
    Ref<GameObject> _containerObject;
};

}  // namespace cb
