// Plain geometry of the UI: rectangles and 2D affine matrices in canvas units (origin at the
// canvas's bottom-left corner, x to the right, y up, 1080 units across the reference canvas).
#pragma once

#include <array>
#include <cmath>
#include <optional>

#include "platform/core/Math.h"

namespace cb {

struct UiRect {
    float x = 0, y = 0;           // bottom-left corner
    float width = 0, height = 0;  // never negative once laid out

    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 max() const { return {x + width, y + height}; }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vec2 size() const { return {width, height}; }
    constexpr bool Contains(Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    constexpr bool Overlaps(const UiRect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    // The common part; zero-sized when they do not overlap.
    UiRect Intersect(const UiRect& o) const {
        float x0 = std::fmax(x, o.x), y0 = std::fmax(y, o.y);
        float x1 = std::fmin(x + width, o.x + o.width), y1 = std::fmin(y + height, o.y + o.height);
        return {x0, y0, std::fmax(0.0f, x1 - x0), std::fmax(0.0f, y1 - y0)};
    }
    constexpr bool operator==(const UiRect&) const = default;
};

// p' = (a·x + b·y + tx, c·x + d·y + ty)
struct UiMatrix {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    constexpr Vec2 ApplyVector(Vec2 v) const { return {a * v.x + b * v.y, c * v.x + d * v.y}; }
    constexpr UiMatrix operator*(const UiMatrix& m) const {
        return {a * m.a + b * m.c, a * m.b + b * m.d,        c * m.a + d * m.c,
                c * m.b + d * m.d, a * m.tx + b * m.ty + tx, c * m.tx + d * m.ty + ty};
    }
    // Empty when the matrix squashes space flat (a scale of 0).
    std::optional<UiMatrix> Inverse() const {
        float det = a * d - b * c;
        if (std::fabs(det) < 1e-12f) return std::nullopt;
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return UiMatrix{ia, ib, ic, id, -(ia * tx + ib * ty), -(ic * tx + id * ty)};
    }
    // Translate · rotate (degrees, counter-clockwise) · scale.
    static UiMatrix TRS(Vec2 t, float degrees, Vec2 s) {
        float r = degrees * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
        return {cs * s.x, -sn * s.y, sn * s.x, cs * s.y, t.x, t.y};
    }
    // True when the matrix only scales and translates (no turn), so rectangles stay upright.
    bool IsAxisAligned() const { return std::fabs(b) < 1e-6f && std::fabs(c) < 1e-6f; }
    constexpr bool operator==(const UiMatrix&) const = default;
};

// The four corners of `r` through `m`: bottom-left, top-left, top-right, bottom-right.
inline std::array<Vec2, 4> Corners(const UiMatrix& m, const UiRect& r) {
    return {m.Apply({r.x, r.y}), m.Apply({r.x, r.y + r.height}), m.Apply({r.x + r.width, r.y + r.height}),
            m.Apply({r.x + r.width, r.y})};
}

// The upright box around the four corners.
inline UiRect BoundsOf(const std::array<Vec2, 4>& c) {
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::fmin(x0, p.x);
        x1 = std::fmax(x1, p.x);
        y0 = std::fmin(y0, p.y);
        y1 = std::fmax(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace cb
