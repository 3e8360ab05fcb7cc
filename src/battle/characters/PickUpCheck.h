// The hero's pick-up radius: the circle trigger on the hero's "PickUpTrigger" node grows with the
// hero's pick-up range bonus. Drops fly to the hero at `pickUpSpeed`.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class CharacterAttribute;
class CircleCollider2D;

class PickUpCheck : public Component {
public:
    float pickUpSpeed = 5;
    float _originRadius = 0;  // the trigger radius found on the first frame
    Ref<CircleCollider2D> _circleCollider;
    float checkUpdateTime = 1;
    float lastCheckTime = 0;
    Ref<CharacterAttribute> characterAttribute;  // the hero's, from the parent node

    void Awake() override;
    void Update() override;

    static void Register();
};

}  // namespace cb
