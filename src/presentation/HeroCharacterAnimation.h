// The frame animation of a combatant: it follows the combatant's state (standing, walking, dead,
// preparing or using a skill) with the matching sprite list, and walks faster or slower in
// proportion to the combatant's current move speed against its base speed.
//
//   state          sprites                   seconds per frame               loop
//   IDLE           Idle                      _frameSpace                     yes
//   WALKING        Walking                   _moveFrameSpace, recomputed     yes
//   DEATH          Death                     _frameSpace                     no
//   PREPARE_SKILL  Prepare (skill set)       _moveFrameSpace as last set     yes
//   USE_SKILL      Use (skill set)           _moveFrameSpace as last set     yes
//
// A skill state entered without a skill set puts the combatant back into its previous state.
// State changes swap sequences without restarting the player, so a finished death sequence stays
// stopped on its last frame.
#pragma once

#include "battle/characters/CharacterTypes.h"
#include "platform/core/Ref.h"
#include "presentation/HeroAnimationBase.h"

namespace cb {

class HeroCharacter;
class HeroSkillAnimations;

class HeroCharacterAnimation : public HeroAnimationBase {
public:
    Ref<HeroCharacter> _character;
    HeroCharacterState _currentState = HeroCharacterState::IDLE;
    float _moveFrameSpace = 0;
    Ref<HeroSkillAnimations> _skillAnimContainer;

    bool Init() override;
    void Excute() override;

    // Seconds per walking frame: (MoveAnimationSpeed ÷ 1000) × ((base move speed ÷ 10000) ÷ current
    // move speed). A current speed (or base speed) of 0 or less keeps MoveAnimationSpeed ÷ 1000.
    static float WalkingFrameSpace(int64_t moveAnimationSpeed, double baseMoveSpeed, float realMoveSpeed);
    // The same for this combatant, from its Player or Monster row and its attribute block.
    float ComputeMoveFrameSpace() const;

    static void Register();
};

}  // namespace cb
