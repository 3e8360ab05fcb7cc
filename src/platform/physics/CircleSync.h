// Inside the physics module only: the sync of a circle that only moved, inlined where shapes are
// synced (the step's walk and RefreshShape) and kept short: most shapes are circles that move.
#pragma once

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/ShapeCache.h"

namespace cb {

[[gnu::always_inline]] inline int CircleCollider2D::RefreshMovedCircle(physics_detail::ShapeCache& c,
                                                                       const Transform& t) const {
    // A built circle with a shape, whose fields and axes are those of its last build: its radius,
    // scale and their checks stand (while the axes version stands the axes are the very values
    // read last time, and a circle with a shape had finite axes then), and the centre and the box
    // go with the origin.
    if (!c.built || !c.valid || !c.isCircle || c.axesVersion != t.axesVersion()) return -1;
    if (c.radius != radius || c.offset != offset) return -1;
    const uint32_t version = t.worldVersion();
    if (c.transformVersion == version) return 0;
    Frame frame;
    t.WorldAxes(frame.origin, frame.ex, frame.ey);
    if (frame.origin == c.origin) {
        c.transformVersion = version;
        return 0;
    }
    const Vec2 center = frame.Apply(offset);
    if (!std::isfinite(center.x) || !std::isfinite(center.y)) [[unlikely]]
        return -1;
    const float r = c.circle.m_radius;  // radius * scale, as built
    c.circle.m_p = physics_detail::ToB2(center);
    c.aabb.lowerBound = b2Vec2(center.x - r, center.y - r);
    c.aabb.upperBound = b2Vec2(center.x + r, center.y + r);
    c.origin = frame.origin;
    c.ex = frame.ex;
    c.ey = frame.ey;
    c.transformVersion = version;
    ++c.version;
    return 1;
}

}  // namespace cb
