// The states a battle moves through, from building the level to its end.
#pragma once

#include <cstdint>

#include "platform/time/Time.h"

namespace cb {

enum class LevelStates : int32_t {
    None = 0,          // not initialised
    Prepare = 1,       // the level is built; the player arranges weapons; no clock, no spawning
    Running = 2,       // a wave is being fought; the clock runs and monsters spawn
    Test_Running = 3,  // weapon test mode
    Pause = 4,         // the battle is paused; the game clock is stopped
    Fix = 5,           // a wave has ended and further waves remain: collecting drops, shopping
    End = 6,           // the battle is over (won or lost)
};

// Whether a level in state `s` counts as paused: in its Pause state, or while the game clock stands still.
inline bool LevelPaused(LevelStates s) {
    return s == LevelStates::Pause || Time::deltaTime() == 0;
}

}  // namespace cb
