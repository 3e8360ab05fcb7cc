/*
 * Turns the stored segment into per-frame work: Update picks the owner's walking or idle state
 * from the direction, then passes the start and end points to SetMove. Nothing is driven until
 * Drive has supplied the owner, and a stop or a pause skips the whole step.
 */
#include "battle/characters/HeroMovement.h"

#include "battle/characters/CharacterLinks.h"
#include "battle/characters/HeroCharacter.h"
#include "platform/core/GameObject.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"

namespace cb {

void HeroMovement::Awake() {
    if (!model) model = Ref<Transform>(transform().Find("Model"));
    if (!_owner) _owner = Ref<HeroCharacter>(gameObject().GetComponent<HeroCharacter>());
}

void HeroMovement::Turn() {
    Transform* m = model.Get();
    // Acts only when the facing has to flip; with x at 0 neither branch runs, so vertical movement
    // keeps the last facing.
    if (_dir.x > 0 && isReverse) {
        if (m) m->SetMirrorY(false);
        isReverse = false;
    } else if (_dir.x < 0 && !isReverse) {
        if (m) m->SetMirrorY(true);
        isReverse = true;
    }
}

void HeroMovement::Drive(HeroCharacter& owner) {
    _owner = Ref<HeroCharacter>(&owner);
    _drives = true;
}

void HeroMovement::Update() {
    if (Stop) return;
    // The links live as long as the world, which outlives its objects.
    if (!_links) _links = &CharacterLinks::Of(gameObject().world());
    auto& level = _links->level;
    if (Time::deltaTime() == 0 || level.Paused()) return;
    if (!_drives) return;
    HeroCharacter* owner = _owner.Get();
    if (!owner) return;
    // A skill state must not be overwritten by walking or idle here, yet the segment is still
    // handed over below.
    if (owner->State != HeroCharacterState::PREPARE_SKILL && owner->State != HeroCharacterState::USE_SKILL) {
        bool moving = _dir.x != 0 || _dir.y != 0;
        const HeroCharacterState now = moving ? HeroCharacterState::WALKING : HeroCharacterState::IDLE;
        if (now != owner->State) owner->ChangeState(now);  // a change only: most frames keep the state
    }
    owner->SetMove(_start, _end);
}

void HeroMovement::Register() {
    ComponentRegistry::Instance().Register<HeroMovement>("HeroMovement");
}

}  // namespace cb
