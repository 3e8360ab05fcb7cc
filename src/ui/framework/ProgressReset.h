// "Reset progress" of the settings panel: the player record starts over (GameRecord::
// ResetProgress) and the home screen is entered afresh, from a battle as well (the battle is left
// without a result).
#pragma once

namespace cb {

// False when there is no record to reset; nothing else happens then.
bool ResetProgressAndGoHome();

}  // namespace cb
