// Steers the hero from the on-screen joystick: each frame the segment points along the joystick's
// handle offset; a released joystick stops the hero at once. The joystick is read through a
// provider, so the autoplay player and tests can steer too.
#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

class HeroMovement;

class PlayerMoveController : public Component {
public:
    Ref<HeroMovement> movement;
    // Reads the joystick's `value` (handle offset in layout units, zero while untouched). While
    // empty, one try per frame: CharacterLinks input.FindJoystick when bound, else the enabled
    // Joystick on the scene object named "Floating Joystick".
    std::function<Vec2()> joystick;

    void Update() override;

    // A reader of the "Floating Joystick" object's Joystick, or empty when there is none.
    static std::function<Vec2()> FindSceneJoystick();

    static void Register();
};

}  // namespace cb
