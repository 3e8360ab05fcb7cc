/*
 * Turns the joystick offset into hero movement each frame. Update looks up the movement component
 * and the joystick reader lazily, retrying on later frames until both exist, then gives
 * HeroMovement a direction and a target point.
 */
#include "battle/characters/PlayerMoveController.h"

#include "battle/characters/CharacterLinks.h"
#include "battle/characters/HeroMovement.h"
#include "platform/core/GameObject.h"
#include "platform/input/Joystick.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

std::function<Vec2()> PlayerMoveController::FindSceneJoystick() {
    for (Joystick* j : Joystick::Live()) {
        if (j->gameObject().name != "Floating Joystick") continue;
        Ref<Joystick> found(j);
        // The captured Ref is tested on each call, so a joystick that has gone reads as zero.
        return [found]() { return found ? found->value : Vec2{}; };
    }
    return {};
}

void PlayerMoveController::Update() {
    if (!movement) movement = Ref<HeroMovement>(gameObject().GetComponent<HeroMovement>());
    if (!joystick) {
        auto& input = CharacterLinks::Of(gameObject().world()).input;
        if (input.FindJoystick)
            joystick = input.FindJoystick();
        else
            joystick = FindSceneJoystick();
    }
    HeroMovement* m = movement.Get();
    if (!m || !joystick) return;
    Vec2 v = joystick();
    Vec2 position = transform().position().xy();
    // A hero at (2, 3) with offset (0.5, 0) gets the target (2.5, 3).
    if (v.x != 0 || v.y != 0)
        m->Set(v, position + v);
    else
        m->Set(Vec2{}, position);
}

void PlayerMoveController::Register() {
    ComponentRegistry::Instance().Register<PlayerMoveController>("PlayerMoveController");
}

}  // namespace cb
