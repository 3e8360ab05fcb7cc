// Inside the physics module only: the world-space Box2D geometry of one shape, rebuilt when its
// object moves or its fields change, the convex pieces a polygon is split into, and the record of
// one pair of shapes that the broad phase keeps.
#pragma once

#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace cb {
class Collider2D;
}

namespace cb::physics_detail {

// Two shapes whose broad-phase boxes overlap (and may touch). `a` has the lower id. Records live in
// a pool: one that ends is marked dead and handed back at the next step, so a pointer held during
// a step's deliveries stays readable.
struct Contact {
    Collider2D* a = nullptr;
    Collider2D* b = nullptr;
    uint64_t idA = 0, idB = 0;      // the ids of `a` and `b`: the pair's key
    uint32_t slotA = 0, slotB = 0;  // where the record is in `a`'s and in `b`'s contact lists
    bool alive = false;
    uint32_t versionA = 0, versionB = 0;  // shape versions at the last overlap test
    // The shapes' broad-phase stamps and the world's matrix serial when the pair was last found
    // to stand.
    uint32_t stampA = 0, stampB = 0, matrixSerial = 0;
    bool checked = false;
    bool tested = false;
    bool touching = false;  // the shapes overlap as of the last test
    uint8_t heard = 0;      // who has heard Enter (and not yet Exit): bit 0 `a`, bit 1 `b`
    bool reported() const { return heard != 0; }
};

struct ShapeCache {
    // What the last build used.
    bool built = false;
    Vec2 origin{}, ex{1, 0}, ey{0, 1};
    uint32_t transformVersion = 0;  // the transform's worldVersion the frame above was read at
    uint32_t axesVersion = 0;       // and its axesVersion
    Vec2 offset{};
    float radius = 0;
    float scale = 1;  // circles: the larger of the two axis lengths of the frame above
    std::vector<Vec2> points;

    // The result, in world space (identity transform).
    bool valid = false;
    bool isCircle = false;
    b2CircleShape circle;
    std::vector<b2PolygonShape> pieces;
    b2AABB aabb{};
    uint32_t version = 0;  // grows on every rebuild

    // Polygons: the convex pieces of `points` in local space, worked out when the points change.
    std::vector<std::vector<Vec2>> localPieces;
    std::string polygonError;
};

// Fills `out` with the convex hull of the points (world space); false when the hull has no area
// or more vertices than Box2D takes. The hull is built here rather than by b2PolygonShape::Set, so
// that a degenerate input can never reach Box2D's assertions.
bool MakeConvexShape(const Vec2* points, size_t count, b2PolygonShape& out);

// b2TestOverlap over every piece pair of two cached shapes.
bool CachesOverlap(const ShapeCache& a, const ShapeCache& b);
bool CacheOverlapsShape(const ShapeCache& a, const b2Shape& shape);
bool CacheContainsPoint(const ShapeCache& a, b2Vec2 point);
// Nearest crossing of the segment p1 → p2 with the shape's boundary, as a fraction of the segment.
bool CacheRayCast(const ShapeCache& a, const b2RayCastInput& input, b2RayCastOutput& out);

inline b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}
inline Vec2 FromB2(b2Vec2 v) {
    return {v.x, v.y};
}

}  // namespace cb::physics_detail
