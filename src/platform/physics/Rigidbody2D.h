// Marks an object as a moving body. Trigger shapes report contacts with or without one; what a body
// changes is that all shapes on it (on its object and the objects below it, up to the next body)
// belong together and never report contacts with each other. Bodies are moved by their transform;
// there is no simulated motion.
#pragma once

#include "platform/core/Component.h"

namespace cb {

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

class Rigidbody2D : public Component {
public:
    RigidbodyType2D bodyType = RigidbodyType2D::Kinematic;

    bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }

    // Template field: "bodyType" (0 dynamic, 1 kinematic, 2 static).
    static void Register();
};

}  // namespace cb
