// The contact component of a bullet: added at spawn to the bullet's "Model" node (which carries
// the trigger shape). When a contact begins with a shape whose parent node carries a
// HeroCharacter, it calls `hit` with that character.
#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class HeroCharacter;

class BulletDamage : public Component {
public:
    Ref<HeroCharacter> _character;  // the shooter
    std::function<void(HeroCharacter&)> hit;

    void OnTriggerEnter2D(Collider2D& other) override;

    static void Register();
};

}  // namespace cb
