/*
 * Keeps a collider's world-space shape cache in step with its transform and fields, and ties the
 * collider to its PhysicsWorld. Questions such as bounds and OverlapPoint go through UpdatedShape,
 * which refreshes first: by the world's SyncCollider when registered, by RefreshShape otherwise.
 * RefreshShape compares transform versions, then the frame itself, and rebuilds only on a
 * difference. Circles branch off there without a virtual call, trying RefreshMovedCircle before
 * RefreshCircle. IsTouching and ContactCount refresh nothing and read the contact list as it
 * stands.
 */
#include "platform/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/CircleSync.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/physics/ShapeCache.h"

namespace cb {

Collider2D::Collider2D() : _cache(std::make_unique<physics_detail::ShapeCache>()) {}

Collider2D::~Collider2D() {
    // The derived part is already gone here, so Forget must not reach the pure virtuals
    // ShapeFieldsChanged or BuildShape; _cache and _contacts live until this body ends.
    if (_physics) _physics->Forget(*this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return gameObject().GetComponentInParent<Rigidbody2D>();
}

// Here, next to their main caller, so that the sync of a circle makes no call for them.
bool CircleCollider2D::CircleFieldsChanged(const physics_detail::ShapeCache& cache) const {
    return !cache.isCircle || cache.radius != radius || cache.offset != offset;
}

namespace {

// Never needed for a circle's own cache; kept out of the way of the common path.
[[gnu::noinline]] void ClearPieces(physics_detail::ShapeCache& cache) {
    cache.pieces.clear();
}

}  // namespace

inline bool CircleCollider2D::BuildCircleIn(physics_detail::ShapeCache& cache, const Frame& frame,
                                            float radius, Vec2 offset, bool keepScale) {
    // Recorded before the checks below, so that a circle that fails them does not count as changed
    // again at the next refresh.
    cache.isCircle = true;
    cache.radius = radius;
    cache.offset = offset;
    if (!cache.pieces.empty()) [[unlikely]]
        ClearPieces(cache);
    // Axes of lengths 2 and 3 give scale 3, so a radius of 0.5 becomes 1.5 in the world.
    if (!keepScale) cache.scale = std::max(frame.ex.Magnitude(), frame.ey.Magnitude());
    float r = radius * cache.scale;
    Vec2 center = frame.Apply(offset);
    // Written as !(r > 0) so that NaN fails along with zero and negative radii. Returning here
    // leaves circle and aabb as they were, so readers must look at valid first.
    if (!(r > 0) || !std::isfinite(r) || !std::isfinite(center.x) || !std::isfinite(center.y)) return false;
    cache.circle.m_p = physics_detail::ToB2(center);
    cache.circle.m_radius = r;
    cache.aabb.lowerBound = b2Vec2(center.x - r, center.y - r);
    cache.aabb.upperBound = b2Vec2(center.x + r, center.y + r);
    return true;
}

bool CircleCollider2D::BuildShape(physics_detail::ShapeCache& cache, const Frame& frame) {
    // The axes stay the same while the object only moves: the scale worked out for them is kept.
    const bool sameAxes = cache.built && cache.isCircle && frame.ex == cache.ex && frame.ey == cache.ey;
    return BuildCircleIn(cache, frame, radius, offset, sameAxes);
}

bool CircleCollider2D::RefreshCircle(physics_detail::ShapeCache& c, const Transform& t) const {
    const bool fieldsChanged = CircleFieldsChanged(c);
    const uint32_t version = t.worldVersion();
    // A shape whose object has not moved since the last build only checks its own fields.
    if (c.built && c.transformVersion == version && !fieldsChanged) return false;
    Frame frame;
    t.WorldAxes(frame.origin, frame.ex, frame.ey);
    const bool sameAxes = c.built && c.isCircle && frame.ex == c.ex && frame.ey == c.ey;
    const bool frameChanged = !c.built || frame.origin != c.origin || !sameAxes;
    if (!frameChanged && !fieldsChanged) {
        // The transform's version moved on but its frame came out the same: recording both
        // versions lets the next call stop early.
        c.transformVersion = version;
        c.axesVersion = t.axesVersion();
        return false;
    }
    // Its own checks of the centre and radius see any frame that is not finite.
    const bool valid = BuildCircleIn(c, frame, radius, offset, sameAxes);
    c.origin = frame.origin;
    c.ex = frame.ex;
    c.ey = frame.ey;
    c.valid = valid;
    c.built = true;
    c.transformVersion = version;
    c.axesVersion = t.axesVersion();
    ++c.version;
    return true;
}

bool Collider2D::RefreshShape() {
    const Transform& t = transform();
    physics_detail::ShapeCache& c = *_cache;
    if (_isCircle) {
        const auto* circle = static_cast<const CircleCollider2D*>(this);
        const int moved = circle->RefreshMovedCircle(c, t);
        // A result of -1 comes before any write, so RefreshCircle starts from an intact cache.
        return moved >= 0 ? moved == 1 : circle->RefreshCircle(c, t);
    }
    // A shape whose object has not moved since the last build only checks its own fields.
    if (c.built && c.transformVersion == t.worldVersion() && !ShapeFieldsChanged(c)) return false;
    Frame frame;
    t.WorldAxes(frame.origin, frame.ex, frame.ey);
    bool frameChanged = !c.built || frame.origin != c.origin || frame.ex != c.ex || frame.ey != c.ey;
    if (!frameChanged && !ShapeFieldsChanged(c)) {
        c.transformVersion = t.worldVersion();
        return false;
    }
    const Frame& f = frame;
    // BuildShape stands first so that it runs, and records the fields used, even when the frame is
    // not finite.
    const bool valid = BuildShape(c, frame) && std::isfinite(f.origin.x) && std::isfinite(f.origin.y) &&
                       std::isfinite(f.ex.x) && std::isfinite(f.ex.y) && std::isfinite(f.ey.x) &&
                       std::isfinite(f.ey.y);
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
    // Without a valid shape the cached box may be stale, but the origin is stored on every
    // rebuild.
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
    // This collider may be either side of a contact, so `other` is looked for in both.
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
    // Without a world nothing is registered, and Refresh builds the shape directly.
    if (PhysicsWorld* world = PhysicsWorld::Of(gameObject().world())) world->Add(*this);
}

void Collider2D::OnDisable() {
    if (_physics) _physics->Remove(*this);
}

}  // namespace cb
