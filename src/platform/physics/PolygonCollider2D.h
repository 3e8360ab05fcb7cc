// A polygon trigger shape: `points` is its outline in the object's local space (around `offset`),
// in either winding, convex or not. Outlines Box2D cannot take whole (concave, or more than eight
// corners) are split into convex pieces. An outline with no area or one that crosses itself gives
// no shape: a warning is logged and the collider takes no part in contacts until it is fixed.
#pragma once

#include <string>
#include <vector>

#include "platform/physics/Collider2D.h"

namespace cb {

class PolygonCollider2D : public Collider2D {
public:
    PolygonCollider2D();

    // A 1 × 1 square around the origin until set.
    std::vector<Vec2> points;

    // The outline in world space, as of the latest update.
    std::vector<Vec2> worldPoints();
    // Why the outline gives no shape, or empty when it is fine.
    std::string shapeError();

    // Template fields: "points" (a list of [x, y]), "offset", "isTrigger".
    static void Register();

protected:
    bool ShapeFieldsChanged(const physics_detail::ShapeCache& cache) const override;
    bool BuildShape(physics_detail::ShapeCache& cache, const Frame& frame) override;
};

}  // namespace cb
