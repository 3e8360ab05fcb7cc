// The one object that lives for the whole run: brings the program up in a fixed order (archive,
// then tables and records, then the telemetry login), decides which scene is being entered and
// hands control to that scene's manager, keeps the hero and stage chosen for the battle, and sends
// the telemetry heartbeat once a minute.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/Const.h"
#include "app/SingleInstance.h"
#include "platform/core/Component.h"
#include "platform/routine/Routine.h"

namespace cb {

class HeroDataManager;
class HttpManager;

enum class GameScene : int32_t { NONE_SCENE = 0, VERIFY_SCENE = 1, START_SCENE = 2, GAME_SCENE = 3 };

class HeroGameManager : public Component, public SingleInstance<HeroGameManager> {
public:
    // The newest game manager is the one the accessor returns; its constants are those in force,
    // and the battle and the screens reach it through their slots (BattleHost, ScreenHost).
    HeroGameManager();

    bool OK = false;
    int32_t SelectMapIndex = -1;
    int32_t MapID = 0;
    int32_t HeroID = 0;
    Ref<Const> _const;
    GameScene _gameScene = GameScene::NONE_SCENE;
    Ref<GameObject> _homeConnecting;
    float lastSendHeartBeatTime = 0;

    // Runs the start-up routine again (after a scene load).
    void StartGame();
    // Enters the current scene.
    void InitGame();
    // Points the data manager's current-stage lookups (GetCurrentLevelConfig,
    // GetLevelRefreshConfig) at this manager's MapID, and the player record's stage-choice reset at
    // this manager's SelectMapIndex; InitGame does it before entering a scene.
    void ShareCurrentStage(HeroDataManager& data);
    // Lets the version-check reply of `http` hide this manager's connecting indicator and enter
    // the game; start-up does it when it makes both.
    void BindHttp(HttpManager& http);
    // Rewarded ads always grant at once.
    void PlayAd(const std::function<void()>& callback, const std::string& channel);
    bool AdReady() const { return true; }

    // A battle asked for on the command line (--stage, --hero): entered straight after start-up,
    // without the home screen and without energy.
    std::optional<int32_t> launchStage;
    std::optional<int32_t> launchHero;

    // Called when start-up cannot complete: told what is missing, the run ends with this exit code.
    std::function<void(const std::string& what)> onStartupFailed;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Ends a start-up, or a scene change, that cannot complete: logs what is missing and hands it
    // to onStartupFailed (else the run ends with exit code 3).
    void FailStartup(const std::string& what);

    static void Register();

private:
    Routine InitGameProcess();
    void ApplySceneConstants();
    bool ApplyPhysicsSettings(class ResourceManager& rm);
    void EnterBattleScene();
    void EnterHomeScene();
};

}  // namespace cb
