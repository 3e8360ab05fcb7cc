/*
 * Keeps the list of enabled joysticks and turns pointer, key and stick input into each one's
 * value. Pointer calls only record who holds the joystick and where; Refresh does the computing,
 * so value changes there, except that disabling zeroes it.
 */
#include "platform/input/Joystick.h"

#include <algorithm>

#include "platform/scene/ComponentRegistry.h"

namespace cb {

namespace {

std::vector<Joystick*>& LiveList() {
    static std::vector<Joystick*> live;
    return live;
}

}  // namespace

const std::vector<Joystick*>& Joystick::Live() {
    return LiveList();
}

void Joystick::OnEnable() {
    auto& live = LiveList();
    // A duplicate entry would be offered each pointer and refreshed twice.
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
}

void Joystick::OnDisable() {
    auto& live = LiveList();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    Release();
    // Release leaves value as it was, and a joystick off the list gets no further Refresh from the
    // input system to clear it.
    value = {};
}

Joystick::~Joystick() {
    // Never leave a dangling entry behind, however the object ends.
    auto& live = LiveList();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

bool Joystick::PointerDown(int64_t pointerId, Vec2 layoutPosition, float screenShareFromTop) {
    if (_hasPointer) return false;  // one finger steers; others are for the rest of the screen
    // With the default 1/3, a touch at 0.25 is refused and one at 0.75 goes on to the
    // blocksPointer test.
    if (screenShareFromTop < activeAreaTop || screenShareFromTop > 1.0f) return false;
    if (blocksPointer && blocksPointer(layoutPosition)) return false;
    _hasPointer = true;
    _pointerId = pointerId;
    _pointerPosition = layoutPosition;
    centre = layoutPosition;
    handle = layoutPosition;
    dragging = true;
    return true;
}

void Joystick::PointerMove(int64_t pointerId, Vec2 layoutPosition) {
    if (_hasPointer && pointerId == _pointerId) _pointerPosition = layoutPosition;
}

void Joystick::PointerUp(int64_t pointerId) {
    if (_hasPointer && pointerId == _pointerId) Release();
}

void Joystick::Release() {
    _hasPointer = false;
    dragging = false;
}

void Joystick::Refresh(Vec2 keyDirection, Vec2 stick) {
    const float r = std::max(0.0f, radius);
    if (_hasPointer) {
        Vec2 offset = _pointerPosition - centre;
        const float m = offset.Magnitude();
        // Shortens a long drag but keeps its direction: with radius 150, an offset of (180, 240)
        // has length 300 and becomes (90, 120). As r is at least 0, m > r also rules out dividing
        // by zero.
        value = m > r ? offset * (r / m) : offset;
        handle = centre + value;
        return;
    }
    handle = centre;
    if (keyDirection.SqrMagnitude() > 0) {
        value = keyDirection.Normalized() * r;
        return;
    }
    const float m = stick.Magnitude();
    // The cap at 0.99 keeps the divisor 1 - dz below above zero.
    const float dz = Clamp(deadZone, 0.0f, 0.99f);
    if (m <= dz || m <= 1e-6f) {
        value = {};
        return;
    }
    // Rescales the travel outside the dead zone so that value grows from zero at its edge: 0.6
    // with a dead zone of 0.2 gives 0.5, or 75 units at radius 150. A corner push longer than 1 is
    // capped.
    const float travel = std::min(1.0f, (m - dz) / (1.0f - dz));
    value = stick * (travel * r / m);
}

void Joystick::Register() {
    ComponentRegistry::Instance()
        .Register<Joystick>("Joystick")
        .Field("radius", &Joystick::radius)
        .Field("deadZone", &Joystick::deadZone)
        .Field("activeAreaTop", &Joystick::activeAreaTop);
}

}  // namespace cb
