/*
 * Turns a local outline into world-space convex Box2D shapes in two stages. BuildShape first
 * splits the outline with PolygonPieces::Split and keeps the local pieces in the ShapeCache, then
 * places each piece with the object's frame and hands it to MakeConvexShape. The first stage runs
 * again only when the points change, or when the cache is unbuilt or held a circle, so a moved
 * object repeats just the second. worldPoints and shapeError read the result through UpdatedShape.
 */
#include "platform/physics/PolygonCollider2D.h"

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/physics/PolygonPieces.h"
#include "platform/physics/ShapeCache.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

PolygonCollider2D::PolygonCollider2D() : points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}} {}

// Returns the raw outline, including corners that Split drops. With origin (2, 0), ex (0, 1) and
// ey (-1, 0), the local corner (0.5, -0.5) lands on (2.5, 0.5).
std::vector<Vec2> PolygonCollider2D::worldPoints() {
    const auto& c = UpdatedShape();
    std::vector<Vec2> out;
    out.reserve(points.size());
    for (Vec2 p : points) {
        Vec2 local = offset + p;
        out.push_back(c.origin + c.ex * local.x + c.ey * local.y);
    }
    return out;
}

std::string PolygonCollider2D::shapeError() {
    return UpdatedShape().polygonError;
}

bool PolygonCollider2D::ShapeFieldsChanged(const physics_detail::ShapeCache& cache) const {
    return cache.isCircle || cache.offset != offset || cache.points != points;
}

bool PolygonCollider2D::BuildShape(physics_detail::ShapeCache& cache, const Frame& frame) {
    if (!cache.built || cache.isCircle || cache.points != points) {
        cache.points = points;
        std::string error;
        if (!PolygonPieces::Split(points, cache.localPieces, error)) {
            Log::Warningf("PolygonCollider2D on '{}': {}; it takes no part in contacts", transform().Path(),
                          error);
            cache.polygonError = error;
        } else {
            cache.polygonError.clear();
        }
    }
    // Stored even when no shape results, so that ShapeFieldsChanged compares against the values
    // last tried.
    cache.isCircle = false;
    cache.offset = offset;
    cache.pieces.clear();
    if (cache.localPieces.empty()) return false;

    thread_local std::vector<Vec2> world;  // kept: shapes are rebuilt whenever their object moves
    bool any = false;
    b2AABB box{};
    for (const auto& piece : cache.localPieces) {
        world.clear();
        for (Vec2 p : piece) world.push_back(frame.Apply(offset + p));
        b2PolygonShape shape;
        // A piece flattened by the scale is left out, and the box grows only around the pieces
        // kept.
        if (!physics_detail::MakeConvexShape(world.data(), world.size(), shape)) continue;
        for (Vec2 w : world) {
            if (!any) {
                // Starts from a real corner; a zero box would pull in the world origin.
                box.lowerBound = box.upperBound = physics_detail::ToB2(w);
                any = true;
            }
            box.lowerBound = b2Min(box.lowerBound, physics_detail::ToB2(w));
            box.upperBound = b2Max(box.upperBound, physics_detail::ToB2(w));
        }
        cache.pieces.push_back(shape);
    }
    if (cache.pieces.empty()) {
        if (cache.polygonError.empty()) cache.polygonError = "the outline has no area at the object's scale";
        return false;
    }
    // Reached with unchanged points once the scale recovers; the text must match the one set
    // above.
    if (cache.polygonError == "the outline has no area at the object's scale") cache.polygonError.clear();
    cache.aabb = box;
    return true;
}

void PolygonCollider2D::Register() {
    ComponentRegistry::Instance()
        .Register<PolygonCollider2D>("PolygonCollider2D")
        .Field("points", &PolygonCollider2D::points)
        .Field("offset", static_cast<Vec2 PolygonCollider2D::*>(&PolygonCollider2D::offset))
        .Field("isTrigger", static_cast<bool PolygonCollider2D::*>(&PolygonCollider2D::isTrigger));
}

}  // namespace cb
