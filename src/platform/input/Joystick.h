// The floating on-screen joystick that steers the hero. Touching (or clicking) anywhere in the lower
// two thirds of the screen puts the joystick's centre there; dragging moves the handle, and `value`
// is the handle's offset from the centre in layout units of the 1080 × 1920 reference canvas,
// clamped to `radius`, with y pointing up (a drag toward the lower right gives x > 0, y < 0).
// Lifting the finger (or the button) sets `value` back to zero at once.
//
// The same `value` comes from the keyboard — W A S D or the arrow keys, full deflection, a diagonal
// as long as a straight push — and from a gamepad's left stick, with a dead zone around its rest
// position. A touch in progress wins over the keys, the keys over the stick.
//
// The input system feeds every enabled joystick once per frame in the input stage, before any
// Update runs, so a controller reading `value` in its Update sees this frame's input.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cb {

class Joystick : public Component {
public:
    // --- settings (template fields) ---
    float radius = 150.0f;  // how far the handle may move, in layout units
    float deadZone = 0.2f;  // share of a gamepad stick's travel that counts as rest
    float activeAreaTop =
        1.0f / 3;  // share of the screen height, from the top, where touches do not start it
    // Optional: true when a pointer at this layout position is over a control that takes it
    // (a button in the joystick's area); the joystick then does not start there.
    std::function<bool(Vec2 layoutPosition)> blocksPointer;

    // --- state, refreshed every frame ---
    Vec2 value;             // handle offset in layout units, |value| <= radius
    bool dragging = false;  // a pointer holds the joystick
    Vec2 centre;            // where the pointer went down (layout position, see InputSystem)
    Vec2 handle;            // centre + value while dragging

    // value / radius: a direction with length 0..1.
    Vec2 Direction() const { return radius > 0 ? value / radius : Vec2{}; }

    void OnEnable() override;
    void OnDisable() override;
    ~Joystick() override;

    // --- fed by the input system ---
    // A pointer went down at `layoutPosition`; `screenShareFromTop` is its height on the screen
    // (0 at the top edge, 1 at the bottom). Returns true when the joystick took the pointer.
    bool PointerDown(int64_t pointerId, Vec2 layoutPosition, float screenShareFromTop);
    void PointerMove(int64_t pointerId, Vec2 layoutPosition);
    void PointerUp(int64_t pointerId);
    // Lets go of any pointer (focus lost, the joystick disabled).
    void Release();
    // Recomputes `value` from the pointer, then the keys (a direction with components -1, 0 or 1),
    // then the gamepad stick (components -1..1, y up).
    void Refresh(Vec2 keyDirection, Vec2 stick);

    // Every enabled joystick, in the order they were enabled.
    static const std::vector<Joystick*>& Live();

    static void Register();

private:
    bool _hasPointer = false;
    int64_t _pointerId = 0;
    Vec2 _pointerPosition;
};

}  // namespace cb
