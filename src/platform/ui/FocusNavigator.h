// Keyboard and gamepad control of the UI, so that no screen needs a mouse.
//
//   arrows, D-pad ("dpup" …), left stick   move the focus to the nearest button in that direction
//   Return, Space, gamepad "a"             press the focused button
//   Escape, the phone's back key, gamepad "b"  press the top-most back button (Button::isBack)
//
// A button can take the focus when it is active, interactable, navigable and the top-most target at
// its centre (a tap mask or a panel over it hides it). "Nearest in the direction" looks inside a
// 45° cone around the direction and weighs sideways distance twice. The first direction pressed
// while nothing is focused focuses the top-left button. The stick moves once when pushed past
// `stickThreshold`, then repeats after `repeatDelay` every `repeatInterval` seconds while held.
//
// What the focus does not take goes on to the world: with `focusEnabled` off the focus takes no
// direction or press keys; with `worldWantsMovementKeys` on (the hero walks with the arrows) the
// direction keys go to the world while no button is focused. Escape pressing a back button is taken,
// so it does not also pause the game. Key releases always go on to the world.
//
// `capture`, when set, is offered every key, gamepad and stick event first (a screen that carries
// something by keys takes the arrows and the press keys for a while); what it returns true for goes
// no further.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/input/InputEvents.h"

namespace cb {

class Button;
class Renderer;

class FocusNavigator {
public:
    bool focusEnabled = true;
    bool worldWantsMovementKeys = false;
    float stickThreshold = 0.5f;
    float repeatDelay = 0.4f;
    float repeatInterval = 0.15f;
    Color highlightColor{1.0f, 0.84f, 0.2f, 1};
    float highlightWidthPx = 4;
    std::function<bool(const InputEvent&)> capture;

    // True when the focus took the event.
    bool Handle(const InputEvent& event);
    // Advances the stick's repeat by `dt` seconds (once per frame).
    void Tick(float dt);

    // The focused button while it can still take the focus, else null.
    Button* focused() const;
    void SetFocus(Button* button);
    void ClearFocus() { _focused = nullptr; }

    // Moves the focus (focuses the top-left button when none is); true when a button is focused.
    bool Move(Vec2 direction);
    bool PressFocused();
    // Presses the top-most back button; false when there is none.
    bool PressBack();

    // Buttons that can take the focus now, in drawing order.
    static std::vector<Button*> Focusable();
    // Whether `b` is active, interactable and the top-most target at its centre.
    static bool Reachable(const Button& b);
    // The button's centre in its canvas's units.
    static Vec2 CentreOf(const Button& b);
    // The index of the point nearest to `from` in direction `dir` by the focus's rule (inside the
    // 45° cone, sideways distance weighed twice); points at `from` itself never count.
    static std::optional<size_t> Nearest(Vec2 from, Vec2 dir, const std::vector<Vec2>& points);
    // The direction of an arrow key or a D-pad button ("Up", "dpleft" …), y up.
    static std::optional<Vec2> KeyDirection(const std::string& key);
    static std::optional<Vec2> PadDirection(const std::string& button);

    // Outlines the focused button (screen pixels), drawn over the UI.
    void DrawHighlight(Renderer& out) const;

private:
    bool Direction(Vec2 dir);
    void OnStick();

    Ref<Button> _focused;
    Vec2 _stick;  // y up
    Vec2 _stickDir;
    float _repeatLeft = 0;
};

}  // namespace cb
