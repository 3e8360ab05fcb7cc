// The health bar above a combatant: the sprite of its child "Value" is drawn at a width of
// current / maximum of one unit.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class GameObject;

class BloodBar : public Component {
public:
    // Bar width := cur / max clamped to [0, 1] (0 when max is not positive); height unchanged.
    void SetBar(float cur, float max);

    // The width last set (1 = full), what the "Value" sprite is drawn with.
    float Width() const { return _width; }

    static void Register();

private:
    GameObject* Bar();

    Ref<GameObject> _bar;  // child "Value", found on first use
    float _width = 1;
};

}  // namespace cb
