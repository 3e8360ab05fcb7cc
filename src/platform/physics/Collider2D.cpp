#include "platform/physics/Collider2D.h"

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/physics/ShapeCache.h"

namespace cb {

Collider2D::Collider2D() : _cache(std::make_unique<physics_detail::ShapeCache>()) {}

Collider2D::~Collider2D() {
    if (_physics) _physics->Forget(*this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return gameObject().GetComponentInParent<Rigidbody2D>();
}

// Here, next to its main caller, so that the sync of a circle makes no call for it.
bool CircleCollider2D::CircleFieldsChanged(const physics_detail::ShapeCache& cache) const {
    return !cache.isCircle || cache.radius != radius || cache.offset != offset;
}

bool Collider2D::RefreshShape() {
    const Transform& t = transform();
    physics_detail::ShapeCache& c = *_cache;
    const auto* circle = _isCircle ? static_cast<const CircleCollider2D*>(this) : nullptr;
    auto fieldsChanged = [&] { return circle ? circle->CircleFieldsChanged(c) : ShapeFieldsChanged(c); };
    // A shape whose object has not moved since the last build only checks its own fields.
    if (c.built && c.transformVersion == t.worldVersion() && !fieldsChanged()) return false;
    Frame frame;
    t.WorldAxes(frame.origin, frame.ex, frame.ey);
    bool frameChanged = !c.built || frame.origin != c.origin || frame.ex != c.ex || frame.ey != c.ey;
    if (!frameChanged && !fieldsChanged()) {
        c.transformVersion = t.worldVersion();
        return false;
    }
    // A circle's own checks of its centre and radius see any frame that is not finite.
    const Frame& f = frame;
    const bool valid = circle ? circle->BuildCircle(c, frame)
                              : BuildShape(c, frame) && std::isfinite(f.origin.x) &&
                                    std::isfinite(f.origin.y) && std::isfinite(f.ex.x) &&
                                    std::isfinite(f.ex.y) && std::isfinite(f.ey.x) && std::isfinite(f.ey.y);
    c.origin = frame.origin;
    c.ex = frame.ex;
    c.ey = frame.ey;
    c.valid = valid;
    c.built = true;
    c.transformVersion = t.worldVersion();
    ++c.version;
    return true;
}

void Collider2D::Refresh() {
    if (_physics) {
        _physics->SyncCollider(*this);
    } else {
        RefreshShape();
    }
}

const physics_detail::ShapeCache& Collider2D::UpdatedShape() {
    Refresh();
    return *_cache;
}

Bounds2D Collider2D::bounds() {
    const auto& c = UpdatedShape();
    if (!c.valid) return {c.origin, c.origin};
    return {physics_detail::FromB2(c.aabb.lowerBound), physics_detail::FromB2(c.aabb.upperBound)};
}

bool Collider2D::OverlapPoint(Vec2 worldPoint) {
    return physics_detail::CacheContainsPoint(UpdatedShape(), physics_detail::ToB2(worldPoint));
}

bool Collider2D::HasShape() {
    return UpdatedShape().valid;
}

bool Collider2D::IsTouching(const Collider2D& other) const {
    for (const physics_detail::Contact* c : _contacts)
        if (c->reported() && (c->a == &other || c->b == &other)) return true;
    return false;
}

size_t Collider2D::ContactCount() const {
    size_t n = 0;
    for (const physics_detail::Contact* c : _contacts)
        if (c->reported()) ++n;
    return n;
}

void Collider2D::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Of(gameObject().world())) world->Add(*this);
}

void Collider2D::OnDisable() {
    if (_physics) _physics->Remove(*this);
}

}  // namespace cb
