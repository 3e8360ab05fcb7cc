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

void HeroMovement::Set(Vec2 dir, Vec2 end) {
    _dir = dir.Normalized();
    _start = transform().position().xy();
    _end = end;
    if (bForwarding) return;
    Transform* m = model.Get();
    if (_dir.x > 0 && isReverse) {
        if (m) m->SetMirrorY(false);
        isReverse = false;
    } else if (_dir.x < 0 && !isReverse) {
        if (m) m->SetMirrorY(true);
        isReverse = true;
    }
}

void HeroMovement::Update() {
    if (Stop) return;
    auto& level = CharacterLinks::Of(gameObject().world()).level;
    if (Time::deltaTime() == 0 || (level.Pause && level.Pause())) return;
    HeroCharacter* owner = _owner.Get();
    if (owner && owner->State != HeroCharacterState::PREPARE_SKILL &&
        owner->State != HeroCharacterState::USE_SKILL && ChangeState) {
        bool moving = _dir.x != 0 || _dir.y != 0;
        ChangeState(moving ? HeroCharacterState::WALKING : HeroCharacterState::IDLE);
    }
    if (SetMove) SetMove(_start, _end);
}

void HeroMovement::Register() {
    ComponentRegistry::Instance().Register<HeroMovement>("HeroMovement");
}

}  // namespace cb
