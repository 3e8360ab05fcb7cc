// What the screens ask of the game manager above them: the stage the home screen has chosen, the
// battle the player starts, the start-up that runs again once a scene has loaded and the home
// screen's connecting indicator. The game manager fills these slots when it is made; the screens
// only call through them, so they need nothing of the game's wiring. An empty slot answers the
// neutral value written next to it, so a screen also works without a game manager (tools, tests).
//
// The slots keep no state: each reaches the game manager that is current when it is called.
// All slots are called on the frame-loop thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace cb {

class GameObject;

struct ScreenHost {
    // The home screen's chosen stage, an index into the unlocked stages (-1: none chosen yet);
    // nullopt (or empty): nobody keeps it.
    std::function<std::optional<int32_t>()> StageIndex;
    std::function<void(int32_t index)> SetStageIndex;
    // The stage (Stage ID) the home screen shows becomes the one the next battle is fought on.
    std::function<void(int32_t mapId)> SetStage;
    // The battle scene becomes the scene being entered, with this hero and stage.
    std::function<void(int32_t heroId, int32_t mapId)> ChooseBattle;
    // A scene has loaded: start-up runs again to enter it. Empty: nothing runs.
    std::function<void()> SceneLoaded;
    // The home screen's connecting indicator, which the version check hides.
    std::function<void(GameObject& indicator)> SetConnectingIndicator;

    // The slots every screen calls through.
    static ScreenHost& Installed();
};

}  // namespace cb
