#include "platform/physics/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/ShapeCache.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

Vec2 CircleCollider2D::worldCenter() {
    const auto& c = UpdatedShape();
    return c.origin + c.ex * offset.x + c.ey * offset.y;
}

float CircleCollider2D::worldRadius() {
    const auto& c = UpdatedShape();
    return c.valid ? c.circle.m_radius : 0.0f;
}

bool CircleCollider2D::ShapeFieldsChanged(const physics_detail::ShapeCache& cache) const {
    return !cache.isCircle || cache.radius != radius || cache.offset != offset;
}

bool CircleCollider2D::BuildShape(physics_detail::ShapeCache& cache, const Frame& frame) {
    cache.isCircle = true;
    cache.radius = radius;
    cache.offset = offset;
    cache.pieces.clear();
    float scale = std::max(frame.ex.Magnitude(), frame.ey.Magnitude());
    float r = radius * scale;
    Vec2 center = frame.Apply(offset);
    if (!(r > 0) || !std::isfinite(r) || !std::isfinite(center.x) || !std::isfinite(center.y)) return false;
    cache.circle.m_p = physics_detail::ToB2(center);
    cache.circle.m_radius = r;
    cache.aabb.lowerBound = b2Vec2(center.x - r, center.y - r);
    cache.aabb.upperBound = b2Vec2(center.x + r, center.y + r);
    return true;
}

void CircleCollider2D::Register() {
    ComponentRegistry::Instance()
        .Register<CircleCollider2D>("CircleCollider2D")
        .Field("radius", &CircleCollider2D::radius)
        .Field("offset", static_cast<Vec2 CircleCollider2D::*>(&CircleCollider2D::offset))
        .Field("isTrigger", static_cast<bool CircleCollider2D::*>(&CircleCollider2D::isTrigger));
}

}  // namespace cb
