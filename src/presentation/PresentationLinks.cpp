/*
 * Fills the battle side's callback slots with functions that find the matching presentation
 * component at call time, so battle code reaches sound and animation only through those slots.
 * Nothing is cached between calls, and where the component is absent a request is dropped, except
 * that AnimationInit adds one.
 */
#include "presentation/PresentationLinks.h"

#include "battle/characters/CharacterLinks.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/weapons/Bullet.h"
#include "battle/weapons/HeroSkillAnimations.h"
#include "platform/core/GameObject.h"
#include "presentation/AnimTest.h"
#include "presentation/CameraFollow.h"
#include "presentation/CharacterAppearance.h"
#include "presentation/HeroAnimationContainer.h"
#include "presentation/HeroAnimator.h"
#include "presentation/HeroBulletAnimation.h"
#include "presentation/HeroCharacterAnimation.h"
#include "presentation/HeroSoundManager.h"

namespace cb {

void PresentationLinks::Install() {
    // Taken by reference, so the assignments below land in the installed links themselves.
    auto& p = CharacterLinks::Installed().presentation;
    p.PlaySound = [](const std::string& sound) {
        if (HeroSoundManager* sounds = HeroSoundManager::Instance()) sounds->PlaySoundEffects(sound, false);
    };
    p.AnimationInit = [](HeroCharacter& character) {
        GameObject& go = character.gameObject();
        // Searching by the base type lets any animation kind already on the object win over the
        // default one.
        HeroAnimationBase* animation = go.GetComponent<HeroAnimationBase>();
        if (!animation) animation = go.AddComponent<HeroCharacterAnimation>();
        // The name is handed over before Init, so that Init already finds the combatant's own
        // value.
        animation->AnimationName = character.AnimationName;
        animation->Init();
    };
    p.AnimationExcute = [](HeroCharacter& character) {
        if (HeroAnimationBase* animation = character.gameObject().GetComponent<HeroAnimationBase>())
            animation->Excute();
    };
    p.UseSkill = [](HeroCharacter& character, HeroSkillAnimations* skill) {
        // Asks for the concrete type because _skillAnimContainer belongs to it; a combatant with
        // another animation kind ignores the skill.
        if (auto* animation = character.gameObject().GetComponent<HeroCharacterAnimation>())
            animation->_skillAnimContainer = Ref<HeroSkillAnimations>(skill);
    };
    Bullet::StopAnimation = [](GameObject& bullet) {
        for (HeroAnimationBase* animation : bullet.GetComponentsInChildren<HeroAnimationBase>(true))
            animation->Stop();
    };
}

void PresentationLinks::RegisterTypes() {
    HeroAnimator::Register();
    HeroAnimationContainer::Register();
    HeroCharacterAnimation::Register();
    HeroBulletAnimation::Register();
    HeroSoundManager::Register();
    CameraFollow::Register();
    CharacterAppearance::Register();
    AnimTest::Register();
}

}  // namespace cb
