// What the battle asks of the game around it: the stage and hero the player chose, the way out of
// a battle that cannot be built, the trip back to the home scene, rewarded offers, and the battle
// screen and notice bar over the level. The game manager and the screens fill these slots when
// they are made; the battle only calls through them, so it needs nothing of the layers above it.
// An empty slot answers the neutral value written next to it, so a battle also runs in a bare
// world (tools, tests).
//
// The slots keep no state of a battle: each reaches the instance that is current when it is
// called, or the level manager it is handed, so one set serves every battle in the process.
//
// All slots are called on the frame-loop thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace cb {

class GameObject;
class HeroLevelManager;
class Transform;

struct BattleHost {
    // --- The run: the game manager that chose this battle ----------------------------------------
    // The stage (Stage ID) and the hero (Player RoleID) chosen for the battle; nullopt (or empty):
    // nobody chose.
    std::function<std::optional<int32_t>()> ChosenStage;
    std::function<std::optional<int32_t>()> ChosenHero;
    // The battle cannot be built; `what` says what is missing. Empty: nothing beyond the log.
    std::function<void(const std::string& what)> CannotBuild;
    // The start scene becomes the scene being entered; false (or empty): nobody keeps the scene.
    std::function<bool()> ChooseStartScene;
    // The start scene has loaded: start-up runs again to enter it. Empty: nothing runs.
    std::function<void()> StartSceneLoaded;
    // Shows a rewarded offer and calls `grant` once it has been watched; false (or empty): there is
    // nobody to show it, and `grant` was not called.
    std::function<bool(const std::function<void()>& grant, const std::string& channel)> PlayRewardedOffer;

    // --- The screens over the level ------------------------------------------------------------
    // The scene object holding the battle screen.
    static constexpr const char* kScreenName = "Battle_Main";
    // Brings the battle screen up for `level`; `found` is the object named kScreenName in the
    // level's world (null: none). False (or empty): the battle has no screen.
    std::function<bool(HeroLevelManager& level, GameObject* found)> ScreenReady;
    // Where collected drops fly when the level has no collectTarget; null (or empty): nowhere.
    std::function<Transform*(HeroLevelManager& level)> CollectTarget;
    // The notice bar shows language text `textId`, or `text` as it stands. Empty: the notice is
    // only logged.
    std::function<void(int32_t textId)> NoticeText;
    std::function<void(const std::string& text)> Notice;

    // The slots every battle calls through.
    static BattleHost& Installed();
};

}  // namespace cb
