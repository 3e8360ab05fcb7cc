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

CircleCollider2D::CircleCollider2D() {
    _isCircle = true;
}

namespace {

// Never needed for a circle's own cache; kept out of the way of the common path.
[[gnu::noinline]] void ClearPieces(physics_detail::ShapeCache& cache) {
    cache.pieces.clear();
}

}  // namespace

bool CircleCollider2D::BuildCircle(physics_detail::ShapeCache& cache, const Frame& frame) const {
    // The axes stay the same while the object only moves: the scale worked out for them is kept.
    const bool sameAxes = cache.built && cache.isCircle && frame.ex == cache.ex && frame.ey == cache.ey;
    cache.isCircle = true;
    cache.radius = radius;
    cache.offset = offset;
    if (!cache.pieces.empty()) [[unlikely]]
        ClearPieces(cache);
    if (!sameAxes) cache.scale = std::max(frame.ex.Magnitude(), frame.ey.Magnitude());
    float r = radius * cache.scale;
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
