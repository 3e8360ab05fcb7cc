/*
 * Decides each frame, from the battle screen's flags and the level state, whether movement keys go
 * to the hero or to the UI focus.
 */
#include "ui/battle/MovementKeys.h"

#include "battle/level/HeroLevelManager.h"
#include "platform/ui/FocusNavigator.h"
#include "ui/battle/Battle_Main.h"

namespace cb {

bool MovementKeysSteerTheHero() {
    HeroLevelManager* level = HeroLevelManager::Instance();
    Battle_Main* screen = level ? level->mainUI.Get() : nullptr;
    if (!screen || screen->pauseShown || screen->quitMessage) return false;
    return level->CurrentLevelState == LevelStates::Prepare ||
           level->CurrentLevelState == LevelStates::Running;
}

void ShareMovementKeys(FocusNavigator& focus) {
    const bool walking = MovementKeysSteerTheHero();
    // Compares with last frame's flag, so it must come before the assignment; a focus gained later
    // while walking is left alone.
    if (walking && !focus.worldWantsMovementKeys) focus.ClearFocus();
    focus.worldWantsMovementKeys = walking;
}

}  // namespace cb
