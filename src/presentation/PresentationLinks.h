// Plugs the presentation into the battle at start-up: the combatants' sound, animation and skill
// pose requests (CharacterLinks::presentation) and the bullets' animation stop, and makes the
// presentation's component types known to templates.
#pragma once

namespace cb {

class PresentationLinks {
public:
    // Binds CharacterLinks::Installed().presentation (PlaySound → the scene's HeroSoundManager;
    // AnimationInit → the combatant's animation component, a HeroCharacterAnimation added when the
    // template has none; AnimationExcute; UseSkill) and Bullet::StopAnimation.
    static void Install();
    // Registers every presentation component type with the component registry.
    static void RegisterTypes();
};

}  // namespace cb
