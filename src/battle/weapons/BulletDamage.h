// The contact component of a bullet: added at spawn to the bullet's "Model" node (which carries
// the trigger shape). When a contact begins with a shape whose parent node carries a
// HeroCharacter, the bullet it belongs to resolves a hit on that character (nothing once the
// bullet is gone).
#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class Bullet;
class HeroCharacter;

class BulletDamage : public Component {
public:
    Ref<HeroCharacter> _character;  // the shooter
    std::weak_ptr<Bullet> bullet;   // whose Hit a contact calls

    void OnTriggerEnter2D(Collider2D& other) override;

    static void Register();
};

}  // namespace cb
