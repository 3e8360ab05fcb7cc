// Who the arrow keys and the gamepad stick belong to in a battle. While the hero can walk (before
// the first wave and during a wave, nothing paused or asked) they steer the hero; in wave breaks,
// dialogs and on the home screen they move the buttons' focus. A focus left over from a wave break
// is let go when walking starts, so the first arrow press of a wave moves the hero.
#pragma once

namespace cb {

class FocusNavigator;

// True while the battle wants the movement keys for the hero.
bool MovementKeysSteerTheHero();
// Applies the rule to the UI's focus; called once per frame in the input stage.
void ShareMovementKeys(FocusNavigator& focus);

}  // namespace cb
