/*
 * Builds convex Box2D polygons from world-space points and answers overlap, point and ray
 * questions on a ShapeCache. The cached shapes already hold world coordinates, so the Box2D shape
 * tests here get the identity transform. Circle and polygon caches share one path through
 * ForEachShape, which yields nothing for a cache that is not valid. CachesOverlap and
 * CacheContainsPoint try the bounding boxes before the closer tests.
 */
#include "platform/physics/ShapeCache.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cb::physics_detail {

namespace {

float Cross3(b2Vec2 o, b2Vec2 a, b2Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

const b2Transform& Identity() {
    static const b2Transform xf = [] {
        b2Transform t;
        t.SetIdentity();
        return t;
    }();
    return xf;
}

// Stops at the first shape for which f returns true and passes that on; an f that returns false
// visits every shape.
template <typename F>
bool ForEachShape(const ShapeCache& c, F&& f) {
    if (!c.valid) return false;
    if (c.isCircle) return f(static_cast<const b2Shape&>(c.circle));
    for (const auto& piece : c.pieces)
        if (f(static_cast<const b2Shape&>(piece))) return true;
    return false;
}

}  // namespace

// Takes the convex hull, so the order and winding of the points do not matter and a mirrored
// object still gets a counter-clockwise polygon. out may be partly written when this returns
// false.
bool MakeConvexShape(const Vec2* points, size_t count, b2PolygonShape& out) {
    // On the stack: shapes are rebuilt every time their object moves.
    constexpr size_t kMaxPoints = 64;
    if (count < 3 || count > kMaxPoints) return false;
    std::array<b2Vec2, kMaxPoints> p;
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
        p[i] = ToB2(points[i]);
    }
    std::sort(p.begin(), p.begin() + static_cast<ptrdiff_t>(count),
              [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Weld points that coincide.
    std::array<b2Vec2, kMaxPoints> u;
    size_t un = 0;
    for (size_t i = 0; i < count; ++i)
        if (un == 0 || b2DistanceSquared(p[i], u[un - 1]) > 1e-12f) u[un++] = p[i];
    if (un < 3) return false;
    // Andrew's monotone chain, counter-clockwise, dropping in-line corners.
    std::array<b2Vec2, 2 * kMaxPoints> hull;
    size_t k = 0;
    for (size_t i = 0; i < un; ++i) {
        while (k >= 2 && Cross3(hull[k - 2], hull[k - 1], u[i]) <= 0) --k;
        hull[k++] = u[i];
    }
    // The upper chain runs back from right to left; t keeps it from popping the finished lower
    // chain.
    for (size_t i = un - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross3(hull[k - 2], hull[k - 1], u[i - 1]) <= 0) --k;
        hull[k++] = u[i - 1];
    }
    // The chain ends on its starting point: a square leaves k at 5 and has 4 corners.
    const size_t hn = k - 1;
    if (hn < 3 || hn > static_cast<size_t>(b2_maxPolygonVertices)) return false;

    double area2 = 0, cx = 0, cy = 0;
    for (size_t i = 0; i < hn; ++i) {
        b2Vec2 a = hull[i], b = hull[(i + 1) % hn];
        double cr = static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        area2 += cr;
        cx += (a.x + b.x) * cr;
        cy += (a.y + b.y) * cr;
    }
    // Written as a negation so that NaN fails too.
    if (!(area2 > 1e-10)) return false;

    out.m_count = static_cast<int32>(hn);
    for (size_t i = 0; i < hn; ++i) {
        out.m_vertices[i] = hull[i];
        b2Vec2 edge = hull[(i + 1) % hn] - hull[i];
        float len = edge.Length();
        if (!(len > 0)) return false;
        // Outward normal of a counter-clockwise edge: the direction (1, 0) gives (0, -1).
        // CacheContainsPoint relies on it pointing outward.
        out.m_normals[i] = b2Vec2(edge.y / len, -edge.x / len);
    }
    out.m_centroid = b2Vec2(static_cast<float>(cx / (3 * area2)), static_cast<float>(cy / (3 * area2)));
    out.m_radius = 0;  // exact outline: no skin around the polygon
    return true;
}

bool CachesOverlap(const ShapeCache& a, const ShapeCache& b) {
    if (!a.valid || !b.valid || !b2TestOverlap(a.aabb, b.aabb)) return false;
    if (a.isCircle && b.isCircle) {
        // Two circles clearly apart or clearly overlapping are told apart here; only those within a
        // hair of touching go to Box2D, so that the answer stays Box2D's. The hair is far wider
        // than the rounding of the positions (which grows with their size).
        const b2Vec2 pa = a.circle.m_p, pb = b.circle.m_p;
        const float dx = pa.x - pb.x, dy = pa.y - pb.y;
        const float d2 = dx * dx + dy * dy;
        const float r = a.circle.m_radius + b.circle.m_radius;
        // Circles at (100, 0) and (101, 0) get a hair of 0.001 + 0.00201, about 0.003.
        const float hair =
            1e-3f + 1e-5f * (std::fabs(pa.x) + std::fabs(pa.y) + std::fabs(pb.x) + std::fabs(pb.y));
        const float apart = r + hair;
        if (d2 > apart * apart) return false;
        // Negative when the radii add up to less than the hair; squaring it would then hide the
        // sign, hence the test for inside > 0.
        const float inside = r - hair;
        if (inside > 0 && d2 < inside * inside) return true;
    }
    return ForEachShape(a, [&](const b2Shape& sa) {
        return ForEachShape(
            b, [&](const b2Shape& sb) { return b2TestOverlap(&sa, 0, &sb, 0, Identity(), Identity()); });
    });
}

// The shape must be in world coordinates as well. No box test is made first.
bool CacheOverlapsShape(const ShapeCache& a, const b2Shape& shape) {
    return ForEachShape(
        a, [&](const b2Shape& sa) { return b2TestOverlap(&sa, 0, &shape, 0, Identity(), Identity()); });
}

bool CacheContainsPoint(const ShapeCache& a, b2Vec2 point) {
    if (!a.valid) return false;
    if (point.x < a.aabb.lowerBound.x || point.x > a.aabb.upperBound.x || point.y < a.aabb.lowerBound.y ||
        point.y > a.aabb.upperBound.y)
        return false;
    if (a.isCircle) return b2DistanceSquared(point, a.circle.m_p) <= a.circle.m_radius * a.circle.m_radius;
    for (const auto& piece : a.pieces) {
        // Inside or on the edge of a convex piece: on the inner side of every edge line.
        bool inside = true;
        for (int32 i = 0; i < piece.m_count && inside; ++i)
            if (b2Dot(piece.m_normals[i], point - piece.m_vertices[i]) > 0) inside = false;
        if (inside) return true;
    }
    return false;
}

bool CacheRayCast(const ShapeCache& a, const b2RayCastInput& input, b2RayCastOutput& out) {
    bool hit = false;
    ForEachShape(a, [&](const b2Shape& s) {
        b2RayCastOutput o;
        // out is read only after a first hit has filled it, and stays untouched on a miss.
        if (s.RayCast(&o, input, Identity(), 0) && (!hit || o.fraction < out.fraction)) {
            out = o;
            hit = true;
        }
        // Never stops early: a later piece may be hit nearer to the ray's start.
        return false;
    });
    return hit;
}

}  // namespace cb::physics_detail
