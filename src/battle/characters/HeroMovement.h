// Holds a combatant's current movement segment (a direction, a start and an end point), keeps the
// character's walking/idle state in step with it, mirrors the "Model" to face the direction, and
// every frame hands the segment to the character, which moves along it at its real move speed.
// The controllers (PlayerMoveController, HeroAIMoveController) set the segment.
#pragma once

#include "battle/characters/CharacterTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace cb {

class HeroCharacter;
struct CharacterLinks;

class HeroMovement : public Component {
public:
    Ref<HeroCharacter> _owner;  // the character on the same object
    Ref<Transform> model;       // child "Model"
    bool isReverse = false;     // the model faces left (mirrored)
    Vec2 _dir;                  // normalised; zero = standing
    Vec2 _start, _end;
    float per = 0;      // not used
    bool Stop = false;  // suspended (knock-back, skill preparation, death)

    // A new segment from the character's current position toward `end`. (Called a few times a frame
    // for every monster: the turn of the model, which is rare, is the only part out of line.)
    void Set(Vec2 dir, Vec2 end) { SetUnit(dir.Normalized(), end); }
    // Set with the direction already normalised (exactly as Vec2::Normalized gives it).
    void SetUnit(Vec2 unit, Vec2 end) { SetUnitFrom(transform().position().xy(), unit, end); }
    // SetUnit by a caller that holds the character's current position already.
    void SetUnitFrom(Vec2 position, Vec2 unit, Vec2 end) {
        _dir = unit;
        _start = position;
        _end = end;
        if (bForwarding) return;
        if ((_dir.x > 0 && isReverse) || (_dir.x < 0 && !isReverse)) Turn();
    }
    // The character's Init: from now on every frame sets the owner's walking/idle state and hands it
    // the segment (before that the movement only holds the segment).
    void Drive(HeroCharacter& owner);
    bool Drives() const { return _drives; }
    void SetStop(bool stop) { Stop = stop; }
    void Forwarding(bool forwarding) { bForwarding = forwarding; }
    bool IsForwarding() const { return bForwarding; }

    void Awake() override;
    void Update() override;

    static void Register();

private:
    void Turn();  // faces the model along _dir (mirrored when it points left)

    bool bForwarding = false;
    bool _drives = false;
    CharacterLinks* _links = nullptr;  // the world's, found on the first frame
};

}  // namespace cb
