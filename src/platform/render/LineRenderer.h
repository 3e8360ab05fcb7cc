// A polyline drawn in the world: points in world space (or in the object's local space when
// `useWorldSpace` is false), a width in world units that may run from `startWidth` to `endWidth`,
// one colour, and an optional closing segment (`loop`). The hero's attack-range circle is one.
// Lines are drawn after all sprites, by `order` and then by creation.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/RenderList.h"

namespace cb {

class LineRenderer : public Component, public RenderListNode {
public:
    static void Register();

    std::vector<Vec3> positions;
    bool loop = false;
    bool useWorldSpace = true;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color color = Color::White();
    int order = 0;

    int positionCount() const { return static_cast<int>(positions.size()); }
    // Grows with points at the origin or drops the last ones.
    void SetPositionCount(int count);
    // Ignored for an index outside 0 … positionCount − 1.
    void SetPosition(int index, Vec3 position);
    Vec3 GetPosition(int index) const;
    void SetPositions(std::vector<Vec3> points) { positions = std::move(points); }
    void SetWidth(float width) { startWidth = endWidth = width; }
    // A closed circle of `points` points (at least 3), the first at angle 0, counter-clockwise.
    void SetCircle(Vec2 centre, float radius, int points);

    // The points in world space.
    std::vector<Vec2> WorldPoints() const;

    void OnEnable() override;
    void OnDisable() override;
    ~LineRenderer() override;
};

}  // namespace cb
