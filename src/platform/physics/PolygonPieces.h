// Splits a simple polygon (either winding, convex or not) into convex pieces that Box2D can test:
// a convex outline of up to 8 corners stays whole, a larger convex one is cut into fans, and a
// concave one is cut into triangles by ear clipping. Repeated and in-line corners are dropped.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace cb {

struct PolygonPieces {
    static constexpr size_t kMaxPoints = 256;
    static constexpr size_t kMaxPieceCorners = 8;  // Box2D's limit per convex shape

    // False (with the reason in `error`) when the outline has fewer than three distinct corners,
    // no area, more than kMaxPoints corners, or crosses itself.
    static bool Split(const std::vector<Vec2>& outline, std::vector<std::vector<Vec2>>& pieces,
                      std::string& error);
    // Twice the signed area (counter-clockwise positive).
    static float TwiceSignedArea(const std::vector<Vec2>& outline);
};

}  // namespace cb
