// The weapon test mode of the battle: the player tries the current slot row on stationary target
// monsters while every weapon's damage per quarter second is sampled for the test displays.
//
// Sits beside the battle manager (HeroLevelManager) on its object: on the game event GameTestMode
// it runs OnTestMode, on ExitTestMode OnExitTestMode, and samples every frame while the test runs
// (the battle screen may call UpdateTestData too; a sample is taken at most every 0.25 s).
// The test starts only before the first wave (Prepare) or in a wave break (Fix) and ends back in
// the state it started from; at any other time both events are ignored.
// Reached through WeaponTestMode::Instance().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/HeroGameEvents.h"
#include "app/SingleInstance.h"
#include "battle/level/LevelStates.h"
#include "battle/weapons/WeaponTestInfo.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace cb {

class HeroLevelManager;

class WeaponTestMode : public Component, public SingleInstance<WeaponTestMode> {
public:
    static constexpr float kSampleSeconds = 0.25f;
    static constexpr int32_t kTargetMonsterId = 1;

    WeaponTestMode() { ClaimInstance(this); }

    std::vector<std::shared_ptr<WeaponTestInfo>> weaponTestInfos;  // one per weapon while testing
    float LastRefreshTestDataTime = 0;
    bool TestModeRun = false;
    Ref<GameObject> testNodes;  // the instanced "TestNodes" layout
    // The test displays of the battle screen, shown while testing (set in the scene data or by
    // the screen; unset ones are looked up by these names in the scene when the test starts).
    Ref<GameObject> TestModeTop, TestModeDps, TestModeText;
    std::function<void()> UpdateTestModeUI;  // set by the battle screen; called after every sample

    // Enters the test from Prepare or Fix (once the wave's drops are collected): state
    // Test_Running, one info per weapon in the hero's slots (its emitter reports to it), the
    // displays, the target monsters at the "TestNodes" children (the layout is placed at the
    // hero's check point), the hero at its check point, then GameTestModeUIUpdate. False (nothing
    // changed) without a battle manager or in any other state (logged).
    bool OnTestMode();
    // Leaves a running test: back to the state it started from (Prepare or Fix), monsters and
    // bullets cleared, the hero idle, displays hidden, the targets' layout destroyed. Does nothing
    // unless the battle is in Test_Running (so never mid-wave or after the battle's end).
    void OnExitTestMode();
    // Takes a sample when the test runs and 0.25 s of game time have passed since the last.
    void UpdateTestData();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Register();

private:
    void SetDisplays(bool shown);
    HeroLevelManager* Level() const;

    EventListener<HeroGameEvents> _events;
    LevelStates _returnState = LevelStates::Fix;  // where the running test goes back to
};

}  // namespace cb
