/*
 * Stores a polyline's points and hands them over in world space, leaving the drawing to the render
 * system. The setters edit `positions`, WorldPoints converts them afresh on each call, and
 * enabling, disabling and destroying keep the RenderList entry current.
 */
#include "platform/render/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

void LineRenderer::Register() {
    ComponentRegistry::Instance()
        .Register<LineRenderer>("LineRenderer")
        .Field("positions", &LineRenderer::positions)
        .Field("loop", &LineRenderer::loop)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("color", &LineRenderer::color)
        .Field("order", &LineRenderer::order);
}

// A negative count becomes 0; cast to size_t unclamped, -1 would ask for a gigantic vector.
void LineRenderer::SetPositionCount(int count) {
    positions.resize(static_cast<size_t>(std::max(0, count)));
}

void LineRenderer::SetPosition(int index, Vec3 position) {
    if (index < 0 || index >= positionCount()) return;
    positions[static_cast<size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {};
    return positions[static_cast<size_t>(index)];
}

// Replaces all points. With 4 points the angles are 0, 90, 180 and 270 degrees: the last stops one
// step short of the first, so `loop` has to close the ring.
void LineRenderer::SetCircle(Vec2 centre, float radius, int points) {
    points = std::max(3, points);
    positions.resize(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i) {
        float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(points);
        positions[static_cast<size_t>(i)] =
            Vec3(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), 0);
    }
    loop = true;
}

std::vector<Vec2> LineRenderer::WorldPoints() const {
    std::vector<Vec2> out;
    out.reserve(positions.size());
    for (const Vec3& p : positions)
        out.push_back(useWorldSpace ? p.xy() : transform().TransformPoint(p).xy());
    return out;
}

void LineRenderer::OnEnable() {
    RenderList<LineRenderer>::Add(this);
}
void LineRenderer::OnDisable() {
    RenderList<LineRenderer>::Remove(this);
}
// After OnDisable this Remove finds nothing to do; for a component still listed it prevents a
// dangling pointer.
LineRenderer::~LineRenderer() {
    RenderList<LineRenderer>::Remove(this);
}

}  // namespace cb
