/*
 * Checks an outline and cuts it into convex, counter-clockwise pieces. Split rejects oversized or
 * non-finite input, cleans the corners, tests the area, makes the winding counter-clockwise and
 * looks for crossings, in that order, before it chooses how to cut. A convex outline is kept whole
 * or fanned, and a concave one goes to EarClip. The caller's outline is not changed, and pieces is
 * left empty when Split returns false.
 */
#include "platform/physics/PolygonPieces.h"

#include <algorithm>
#include <cmath>

namespace cb {

namespace {

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Relative tolerance for "in line": the cross product against the product of the edge lengths.
constexpr float kInLine = 1e-6f;
constexpr float kSamePoint = 1e-6f;

// True for a straight run, for a spike that doubles back and for a zero-length edge (0 <= 0).
// Scaling by both lengths makes this a limit on the sine of the turn, whatever the outline's size.
bool InLine(Vec2 a, Vec2 b, Vec2 c) {
    Vec2 e1 = b - a, e2 = c - b;
    return std::fabs(Cross(e1, e2)) <= kInLine * e1.Magnitude() * e2.Magnitude();
}

// Drops repeated corners and corners that lie on the line through their neighbours.
std::vector<Vec2> Clean(const std::vector<Vec2>& in) {
    std::vector<Vec2> pts;
    for (Vec2 p : in)
        if (pts.empty() || (p - pts.back()).Magnitude() > kSamePoint) pts.push_back(p);
    while (pts.size() > 1 && (pts.front() - pts.back()).Magnitude() <= kSamePoint) pts.pop_back();
    // A removal gives the corners beside it new neighbours, so the scan starts over until a pass
    // removes nothing or fewer than three corners are left.
    bool changed = true;
    while (changed && pts.size() >= 3) {
        changed = false;
        for (size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
            size_t n = pts.size();
            Vec2 a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
            if (InLine(a, b, c)) {
                pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
                break;
            }
        }
    }
    return pts;
}

// Proper or touching intersection of segments ab and cd.
bool SegmentsMeet(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    auto orient = [](Vec2 p, Vec2 q, Vec2 r) {
        float v = Cross(q - p, r - p);
        float scale = (q - p).Magnitude() * (r - p).Magnitude();
        if (std::fabs(v) <= kInLine * scale) return 0;
        return v > 0 ? 1 : -1;
    };
    auto onSegment = [](Vec2 p, Vec2 q, Vec2 r) {  // r on pq, given collinear
        return r.x >= std::min(p.x, q.x) - kSamePoint && r.x <= std::max(p.x, q.x) + kSamePoint &&
               r.y >= std::min(p.y, q.y) - kSamePoint && r.y <= std::max(p.y, q.y) + kSamePoint;
    };
    int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
    // Proper crossing: each segment has its ends on opposite sides of the other. The tests below
    // catch an end lying on the other segment.
    if (o1 != o2 && o3 != o4 && o1 != 0 && o2 != 0 && o3 != 0 && o4 != 0) return true;
    if (o1 == 0 && onSegment(a, b, c)) return true;
    if (o2 == 0 && onSegment(a, b, d)) return true;
    if (o3 == 0 && onSegment(c, d, a)) return true;
    if (o4 == 0 && onSegment(c, d, b)) return true;
    return false;
}

// Compares every pair of edges that are not neighbours, so a triangle always passes. A corner that
// merely touches a distant edge counts as a crossing.
bool CrossesItself(const std::vector<Vec2>& p) {
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = p[i], b = p[(i + 1) % n];
        for (size_t j = i + 1; j < n; ++j) {
            // Neighbouring edges share a corner.
            if (j == i + 1 || (i == 0 && j == n - 1)) continue;
            if (SegmentsMeet(a, b, p[j], p[(j + 1) % n])) return true;
        }
    }
    return false;
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {  // a, b, c counter-clockwise; edges count
    return Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0;
}

// Needs a counter-clockwise outline. Repeatedly cuts off a convex corner whose triangle holds no
// other corner, giving at most n - 2 triangles; false when a full pass finds nothing to cut.
bool EarClip(std::vector<Vec2> poly, std::vector<std::vector<Vec2>>& out) {
    std::vector<std::vector<Vec2>> tris;
    while (poly.size() > 3) {
        size_t n = poly.size();
        bool clipped = false;
        for (size_t i = 0; i < n; ++i) {
            Vec2 a = poly[(i + n - 1) % n], b = poly[i], c = poly[(i + 1) % n];
            // Cutting ears can bring corners into line; such a corner encloses nothing and goes
            // without a triangle.
            if (InLine(a, b, c)) {
                poly.erase(poly.begin() + static_cast<std::ptrdiff_t>(i));
                clipped = true;
                break;
            }
            if (Cross(b - a, c - b) <= 0) continue;  // reflex corner
            bool empty = true;
            for (size_t k = 0; k < n && empty; ++k) {
                if (k == i || k == (i + n - 1) % n || k == (i + 1) % n) continue;
                // In the L (0,0), (2,0), (2,1), (1,1), (1,2), (0,2) the ear at (0,0) is refused:
                // (1,1) lies on its cut from (0,2) to (2,0).
                if (InTriangle(poly[k], a, b, c)) empty = false;
            }
            if (!empty) continue;
            tris.push_back({a, b, c});
            poly.erase(poly.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) return false;
    }
    if (poly.size() == 3 && !InLine(poly[0], poly[1], poly[2])) tris.push_back(poly);
    out = std::move(tris);
    return !out.empty();
}

}  // namespace

float PolygonPieces::TwiceSignedArea(const std::vector<Vec2>& p) {
    double sum = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        Vec2 a = p[i], b = p[(i + 1) % n];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return static_cast<float>(sum);
}

bool PolygonPieces::Split(const std::vector<Vec2>& outline, std::vector<std::vector<Vec2>>& pieces,
                          std::string& error) {
    pieces.clear();
    if (outline.size() > kMaxPoints) {
        error = "the outline has " + std::to_string(outline.size()) + " corners; at most " +
                std::to_string(kMaxPoints) + " are supported";
        return false;
    }
    for (Vec2 p : outline) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            error = "the outline has a corner that is not a finite number";
            return false;
        }
    }
    std::vector<Vec2> pts = Clean(outline);
    if (pts.size() < 3) {
        error = "the outline has fewer than three distinct corners";
        return false;
    }
    float area2 = TwiceSignedArea(pts);
    // A bow tie with equal lobes, such as (0,0), (1,1), (1,0), (0,1), sums to zero and is reported
    // here, not as a crossing.
    if (std::fabs(area2) <= 1e-10f) {
        error = "the outline encloses no area";
        return false;
    }
    if (area2 < 0) std::reverse(pts.begin(), pts.end());
    if (CrossesItself(pts)) {
        error = "the outline crosses itself";
        return false;
    }
    size_t n = pts.size();
    // Left turns at every corner prove convexity only because crossings are already ruled out; a
    // five-pointed star drawn in one stroke also turns one way throughout.
    bool convex = true;
    for (size_t i = 0; i < n && convex; ++i)
        if (Cross(pts[i] - pts[(i + n - 1) % n], pts[(i + 1) % n] - pts[i]) <= 0) convex = false;
    if (convex) {
        if (n <= kMaxPieceCorners) {
            pieces.push_back(std::move(pts));
            return true;
        }
        // Fans from the first corner, each with at most kMaxPieceCorners corners.
        for (size_t i = 1; i + 1 < n;) {
            // With 10 corners the first piece is 0 and 1 to 7, the second 0 and 7 to 9. Both hold
            // corner 7, so no gap is left between them.
            size_t j = std::min(i + kMaxPieceCorners - 2, n - 1);
            std::vector<Vec2> piece{pts[0]};
            for (size_t k = i; k <= j; ++k) piece.push_back(pts[k]);
            pieces.push_back(std::move(piece));
            i = j;
        }
        return true;
    }
    if (!EarClip(pts, pieces)) {
        pieces.clear();
        error = "the outline could not be split into convex pieces";
        return false;
    }
    return true;
}

}  // namespace cb
