/*
 * Answers for a circle's centre and radius in world space from the refreshed shape cache, and
 * registers its fields for templates.
 */
#include "platform/physics/CircleCollider2D.h"

#include "platform/physics/ShapeCache.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

Vec2 CircleCollider2D::worldCenter() {
    const auto& c = UpdatedShape();
    return c.origin + c.ex * offset.x + c.ey * offset.y;
}

float CircleCollider2D::worldRadius() {
    const auto& c = UpdatedShape();
    // A failed build returns before it writes the circle, so m_radius may be left over from an
    // earlier one.
    return c.valid ? c.circle.m_radius : 0.0f;
}

CircleCollider2D::CircleCollider2D() {
    _isCircle = true;
}

void CircleCollider2D::Register() {
    ComponentRegistry::Instance()
        .Register<CircleCollider2D>("CircleCollider2D")
        .Field("radius", &CircleCollider2D::radius)
        .Field("offset", static_cast<Vec2 CircleCollider2D::*>(&CircleCollider2D::offset))
        .Field("isTrigger", static_cast<bool CircleCollider2D::*>(&CircleCollider2D::isTrigger));
}

}  // namespace cb
