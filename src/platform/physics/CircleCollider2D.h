// A circle trigger shape. Its world radius is `radius` times the larger of the object's two scale
// factors; its centre is `offset` in the object's local space.
#pragma once

#include "platform/physics/Collider2D.h"

namespace cb {

class CircleCollider2D final : public Collider2D {
public:
    CircleCollider2D();

    float radius = 0.5f;

    // The centre and radius in world space, as of the latest update.
    Vec2 worldCenter();
    float worldRadius();

    // Template fields: "radius", "offset", "isTrigger".
    static void Register();

protected:
    bool ShapeFieldsChanged(const physics_detail::ShapeCache& cache) const override {
        return CircleFieldsChanged(cache);
    }
    // Circles are refreshed by RefreshCircle (Collider2D::RefreshShape never calls this for them);
    // kept for the base class's contract.
    bool BuildShape(physics_detail::ShapeCache& cache, const Frame& frame) override;

private:
    friend class Collider2D;    // builds circles without a virtual call: most shapes are circles
    friend class PhysicsWorld;  // syncs circles that only moved without a call
    bool CircleFieldsChanged(const physics_detail::ShapeCache& cache) const;
    // Builds a circle of `radius` around `offset` for `frame`; `keepScale`: the frame's axes are
    // those the cached scale was worked out for.
    static bool BuildCircleIn(physics_detail::ShapeCache& cache, const Frame& frame, float radius,
                              Vec2 offset, bool keepScale);
    // RefreshShape for a circle: true when the shape changed. The first handles a circle that
    // only moved (1: changed, 0: not) and leaves the rest (-1) to the second.
    int RefreshMovedCircle(physics_detail::ShapeCache& cache, const Transform& t) const;
    bool RefreshCircle(physics_detail::ShapeCache& cache, const Transform& t) const;
};

}  // namespace cb
