// A monster's contact blocker on its "Model": once the monster touches the hero it is held where
// it first touched, so it cannot push into the hero while the contact lasts.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

class HeroCharacter;
class Collider2D;

class NearCheck : public Component {
public:
    Ref<HeroCharacter> _owner;  // set by the character's Init

    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerStay2D(Collider2D& other) override;

    static void Register();

private:
    static bool IsHero(Collider2D& other);

    Vec3 _lastPosition;
};

}  // namespace cb
