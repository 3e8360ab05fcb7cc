/*
 * Maps a combatant's state to a sprite sequence. Init loads the container, starts the idle
 * sequence and resets the remembered state; Excute then compares the combatant's state with the
 * remembered one and loads a new sequence only on a change. Walking frame times come from the
 * config row and the current real speed, and the skill poses reuse the last one.
 */
#include "presentation/HeroCharacterAnimation.h"

#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/weapons/HeroSkillAnimations.h"
#include "config/ConfigRows.h"
#include "config/HeroDataManager.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "presentation/HeroAnimationContainer.h"
#include "presentation/HeroAnimator.h"

namespace cb {

namespace {

// One shared empty list, so a reference or pointer to it stays valid. Passing it to the animator's
// Set keeps the current sequence.
const std::vector<std::string>& NoFrames() {
    static const std::vector<std::string> none;
    return none;
}

}  // namespace

bool HeroCharacterAnimation::Init() {
    // The result is only returned at the end: without a container the animator is still set
    // playing, but gets no new frames.
    const bool loaded = HeroAnimationBase::Init();
    _character = Ref<HeroCharacter>(gameObject().GetComponent<HeroCharacter>());
    // Matches the idle sequence loaded below, so the Excute at the end sees any other state as a
    // change.
    _currentState = HeroCharacterState::IDLE;
    if (HeroAnimator* animator = anim.Get()) {
        HeroAnimationContainer* container = animContainer.Get();
        animator->Set(_frameSpace, container ? container->Idle : NoFrames(), true);
        animator->Play();
    }
    Run();
    // A combatant that is already doing something else shows that at once.
    if (_character && _character->State != HeroCharacterState::IDLE) Excute();
    return loaded;
}

float HeroCharacterAnimation::WalkingFrameSpace(int64_t moveAnimationSpeed, double baseMoveSpeed,
                                                float realMoveSpeed) {
    const double interval = static_cast<double>(moveAnimationSpeed) / 1000.0;
    // Guards the division; a combatant with no speed gets the plain configured interval.
    if (realMoveSpeed <= 0 || baseMoveSpeed <= 0) return static_cast<float>(interval);
    // The base speed is configured in ten-thousandths. An interval of 200 ms and a base of 30000
    // give 0.2 × (3 ÷ 3) = 0.2 s at a real speed of 3, and 0.1 s at 6, so the steps keep pace with
    // the movement.
    return static_cast<float>(interval * ((baseMoveSpeed / 10000.0) / realMoveSpeed));
}

float HeroCharacterAnimation::ComputeMoveFrameSpace() const {
    HeroCharacter* character = _character.Get();
    HeroDataManager* data = HeroDataManager::Instance();
    // Without a combatant, data manager or config row, the last computed value stays in use.
    if (!character || !data) return _moveFrameSpace;
    int64_t animationSpeed = 0;
    double baseSpeed = 0;
    if (character->CharacterType == HeroCharacterType::Player) {
        const Player* row = data->GetPlayerBaseData(character->RoleID);
        if (!row) return _moveFrameSpace;
        animationSpeed = row->MoveAnimationSpeed;
        baseSpeed = static_cast<double>(row->MoveSpeed);
    } else {
        const Monster* row = data->GetMonsterConfig(character->RoleID);
        if (!row) return _moveFrameSpace;
        animationSpeed = row->MoveAnimationSpeed;
        baseSpeed = static_cast<double>(row->Mov);
    }
    const CharacterAttribute* attr = character->attribute.Get();
    // A missing attribute counts as speed 0, which selects the plain interval.
    return WalkingFrameSpace(animationSpeed, baseSpeed, attr ? attr->RealMoveSpeed : 0.0f);
}

void HeroCharacterAnimation::Excute() {
    HeroCharacter* character = _character.Get();
    if (!character) return;
    const HeroCharacterState state = character->State;
    // An unchanged state returns here, so repeated calls do not restart the running sequence.
    if (state == _currentState) return;
    const HeroCharacterState previous = _currentState;
    // Stored before the ChangeState call below, so an Excute made in response to it already
    // compares against the new state.
    _currentState = state;

    HeroAnimationContainer* container = animContainer.Get();
    HeroSkillAnimations* skill = _skillAnimContainer.Get();
    const std::vector<std::string>* frames = &NoFrames();
    float space = _frameSpace;
    bool loop = true;
    switch (state) {
        case HeroCharacterState::IDLE:
            if (container) frames = &container->Idle;
            break;
        case HeroCharacterState::WALKING:
            // Computed only on entering WALKING; a speed change in mid-walk does not alter the
            // running sequence's timing here.
            _moveFrameSpace = ComputeMoveFrameSpace();
            if (container) frames = &container->Walking;
            space = _moveFrameSpace;
            break;
        case HeroCharacterState::DEATH:
            if (container) frames = &container->Death;
            // Played once, so the body keeps the last death frame.
            loop = false;
            break;
        case HeroCharacterState::PREPARE_SKILL:
        case HeroCharacterState::USE_SKILL:
            if (!skill) {
                // No skill poses: back to what the combatant was doing, with that sequence. When that
                // was the other skill state (its set has gone since), back to standing, so the two
                // never bounce between each other.
                const bool previousIsSkill = previous == HeroCharacterState::PREPARE_SKILL ||
                                             previous == HeroCharacterState::USE_SKILL;
                // `_currentState` still holds the skill state here, so the next Excute sees a
                // change: from WALKING to USE_SKILL without poses, the combatant returns to
                // WALKING and its frames are loaded afresh.
                character->ChangeState(previousIsSkill ? HeroCharacterState::IDLE : previous);
                return;
            }
            frames = state == HeroCharacterState::PREPARE_SKILL ? &skill->Prepare : &skill->Use;
            space = _moveFrameSpace;
            break;
    }
    // An empty list makes Set return early, so the old sequence runs on with its own timing and
    // loop flag. Set does not restart a player that has finished its death frames; in this class
    // only Init calls Play.
    if (HeroAnimator* animator = anim.Get()) animator->Set(space, *frames, loop);
}

void HeroCharacterAnimation::Register() {
    ComponentRegistry::Instance()
        .Register<HeroCharacterAnimation>("HeroCharacterAnimation")
        .Field("AnimationName", &HeroCharacterAnimation::AnimationName)
        .Field("_frameSpace", &HeroCharacterAnimation::_frameSpace);
}

}  // namespace cb
