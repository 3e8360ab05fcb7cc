// A circle trigger shape. Its world radius is `radius` times the larger of the object's two scale
// factors; its centre is `offset` in the object's local space.
#pragma once

#include "platform/physics/Collider2D.h"

namespace cb {

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;

    // The centre and radius in world space, as of the latest update.
    Vec2 worldCenter();
    float worldRadius();

    // Template fields: "radius", "offset", "isTrigger".
    static void Register();

protected:
    bool ShapeFieldsChanged(const physics_detail::ShapeCache& cache) const override;
    bool BuildShape(physics_detail::ShapeCache& cache, const Frame& frame) override;
};

}  // namespace cb
