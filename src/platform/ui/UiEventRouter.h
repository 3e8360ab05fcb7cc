// Routes input events to the UI: pointers to the top-most raycast target under them, keys and
// gamepad buttons to the focused control. What it does not take goes on to the world.
#pragma once

#include "platform/input/InputEvents.h"

namespace cb {

class UiSystem;

class UiEventRouter {
public:
    explicit UiEventRouter(UiSystem& ui) : _ui(ui) {}
    // True when the UI took the event.
    bool Handle(const InputEvent& event);

private:
    UiSystem& _ui;
};

}  // namespace cb
