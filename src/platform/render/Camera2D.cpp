/*
 * Works out how many pixels a world unit takes from the lens and the output size, and moves the
 * camera's transform to follow a target within the confiner. ViewFor holds the scale arithmetic;
 * the half extents and the confinement use it with the stored viewport, so that size must be
 * current before the camera is confined. The centre is not stored here: center() reads it from the
 * transform and MoveTo writes it back.
 */
#include "platform/render/Camera2D.h"

#include <algorithm>
#include <cmath>

#include "platform/app/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"

namespace cb {

void Camera2D::Register() {
    ComponentRegistry::Instance()
        .Register<Camera2D>("Camera2D")
        .Field("lens", &Camera2D::lens)
        .Field("widthUnits", &Camera2D::widthUnits)
        .Field("orthographicSize", &Camera2D::orthographicSize)
        .Field("backgroundColor", &Camera2D::backgroundColor)
        .Field("depth", &Camera2D::depth)
        .Field("target", &Camera2D::target)
        .Field("followOffset", &Camera2D::followOffset)
        .Field("followSmoothTime", &Camera2D::followSmoothTime)
        .Field("confiner", &Camera2D::confiner);
}

void Camera2D::SetWidthUnits(float units) {
    lens = CameraLens::WidthInUnits;
    widthUnits = units;
}

void Camera2D::SetOrthographicSize(float halfHeight) {
    lens = CameraLens::OrthographicSize;
    orthographicSize = halfHeight;
}

void Camera2D::SetViewportSize(PixelSize size) {
    // A size without area is ignored and the last usable viewport stays.
    if (size.width > 0 && size.height > 0) _viewport = size;
}

CameraView Camera2D::ViewFor(PixelSize output) const {
    CameraView view;
    if (output.width <= 0 || output.height <= 0) output = kReferenceCanvas;
    view.size = output;
    view.center = center();
    float ppu;
    if (lens == CameraLens::OrthographicSize) {
        // The floor keeps the division finite for zero and negative sizes, and for NaN too, since
        // the comparison is then false. A half height of 15 on 1920 pixels gives 64 pixels per
        // unit.
        float half = orthographicSize > 1e-4f ? orthographicSize : 1e-4f;
        ppu = output.height / (2.0f * half);
    } else {
        float across = widthUnits > 1e-4f ? widthUnits : 1e-4f;
        ppu = output.width / across;
    }
    view.pixelsPerUnit = ppu;
    return view;
}

float Camera2D::PixelsPerUnit() const {
    return View().pixelsPerUnit;
}
float Camera2D::HalfHeight() const {
    return View().HalfHeight();
}
float Camera2D::HalfWidth() const {
    return View().HalfWidth();
}
Vec2 Camera2D::center() const {
    return transform().position().xy();
}

void Camera2D::MoveTo(Vec2 c) {
    Vec3 p = transform().position();
    // z is carried over, so following and confining move the camera in x and y only.
    transform().SetPosition(Vec3(c, p.z));
}

Vec2 Camera2D::ConfinedCenter(Vec2 wanted) const {
    if (confiner.size() < 3) return wanted;
    float minX = confiner[0].x, maxX = confiner[0].x, minY = confiner[0].y, maxY = confiner[0].y;
    for (const Vec2& p : confiner) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    CameraView view = View();
    float hw = view.HalfWidth(), hh = view.HalfHeight();
    auto clampAxis = [](float v, float lo, float hi, float half) {
        // Without this case the lower limit could exceed the upper one. With a half width of
        // 8.4375, a box from 10 to 20 gives 15, while a box from 0 to 40 allows 8.4375 to 31.5625.
        if (hi - lo <= 2 * half) return (lo + hi) * 0.5f;
        return Clamp(v, lo + half, hi - half);
    };
    return {clampAxis(wanted.x, minX, maxX, hw), clampAxis(wanted.y, minY, maxY, hh)};
}

void Camera2D::Confine() {
    MoveTo(ConfinedCenter(center()));
}

void Camera2D::SnapToTarget() {
    if (Transform* t = target.Get())
        MoveTo(ConfinedCenter(t->position().xy() + followOffset));
    else
        Confine();
}

void Camera2D::LateUpdate() {
    Transform* t = target.Get();
    if (!t) {
        // Runs each frame without a target too, so a camera moved by other code is brought back
        // inside.
        if (confiner.size() >= 3) Confine();
        return;
    }
    Vec2 wanted = t->position().xy() + followOffset;
    Vec2 now = center();
    if (followSmoothTime > 0) {
        float dt = Time::deltaTime();
        // Exponential smoothing: after followSmoothTime seconds about 63% of the gap to a still
        // target is closed, whatever the frame rate, because two half steps multiply to one whole
        // step. A dt of 0 gives k = 0 and no movement.
        float k = 1.0f - std::exp(-dt / followSmoothTime);
        wanted = now + (wanted - now) * k;
    }
    // Confined after smoothing, so the position that is set obeys the confiner on every frame.
    MoveTo(ConfinedCenter(wanted));
}

Camera2D* Camera2D::Main() {
    Engine* engine = Engine::Current();
    return engine ? ForWorld(engine->world) : nullptr;
}

Camera2D* Camera2D::ForWorld(const World& world) {
    Camera2D* best = nullptr;
    for (Camera2D* c : RenderList<Camera2D>::Items()) {
        if (!c->isActiveAndEnabled() || &c->gameObject().world() != &world) continue;
        // The id breaks ties in depth, so the choice does not depend on the order of the list.
        if (!best || c->depth < best->depth ||
            (c->depth == best->depth && c->InstanceId() < best->InstanceId()))
            best = c;
    }
    return best;
}

void Camera2D::OnEnable() {
    RenderList<Camera2D>::Add(this);
}
void Camera2D::OnDisable() {
    RenderList<Camera2D>::Remove(this);
}
// A camera destroyed while still listed would otherwise leave a dangling pointer for ForWorld to
// read.
Camera2D::~Camera2D() {
    RenderList<Camera2D>::Remove(this);
}

}  // namespace cb
