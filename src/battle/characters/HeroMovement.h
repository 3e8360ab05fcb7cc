// Holds a combatant's current movement segment (a direction, a start and an end point), keeps the
// character's walking/idle state in step with it, mirrors the "Model" to face the direction, and
// every frame hands the segment to the character, which moves along it at its real move speed.
// The controllers (PlayerMoveController, HeroAIMoveController) set the segment.
#pragma once

#include <functional>

#include "battle/characters/CharacterTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

class HeroCharacter;

class HeroMovement : public Component {
public:
    Ref<HeroCharacter> _owner;  // the character on the same object
    Ref<Transform> model;       // child "Model"
    bool isReverse = false;     // the model faces left (mirrored)
    Vec2 _dir;                  // normalised; zero = standing
    Vec2 _start, _end;
    float per = 0;      // not used
    bool Stop = false;  // suspended (knock-back, skill preparation, death)

    std::function<void(Vec2 start, Vec2 end)> SetMove;    // the character's SetMove
    std::function<void(HeroCharacterState)> ChangeState;  // the character's ChangeState

    // A new segment from the character's current position toward `end`.
    void Set(Vec2 dir, Vec2 end);
    void SetStop(bool stop) { Stop = stop; }
    void Forwarding(bool forwarding) { bForwarding = forwarding; }
    bool IsForwarding() const { return bForwarding; }

    void Awake() override;
    void Update() override;

    static void Register();

private:
    bool bForwarding = false;
};

}  // namespace cb
