/*
 * Brings the program up in a routine that waits frame by frame for the archive, then for the
 * tables and player record, and afterwards decides which scene to enter. InitGame turns
 * SelectMapIndex, the launch choices and the record's game count into MapID, HeroID and
 * _gameScene, then loads the battle or home scene, whose manager takes over through its Init. The
 * battle and the screens change these same fields through host slots and come back through
 * StartGame, which skips the loading once OK is set. A failed load or an unknown launch choice
 * ends in FailStartup.
 */
#include "app/HeroGameManager.h"

#include "battle/level/BattleHost.h"
#include "battle/level/HeroLevelManager.h"
#include "config/HeroDataManager.h"
#include "config/ResourceManager.h"
#include "platform/app/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"
#include "services/HttpManager.h"
#include "ui/framework/HeroUIManager.h"
#include "ui/framework/ScreenHost.h"
#include "ui/home/MiniMapPictures.h"

namespace cb {

namespace {
constexpr float kHeartBeatSeconds = 60;
constexpr const char* kConstTemplate = "GameConst";

// Reads the given field of the current manager; an empty result means no manager runs, which a
// caller can tell apart from a stored 0 or -1.
std::optional<int32_t> Chosen(int32_t HeroGameManager::*field) {
    HeroGameManager* gm = HeroGameManager::Instance();
    return gm ? std::optional<int32_t>(gm->*field) : std::nullopt;
}

// The battle and the screens reach the newest game manager through their slots.
void InstallHostSlots() {
    // The slots look the manager up when called instead of capturing one, so they hold no pointer
    // that could outlive it, and installing them again for a newer manager changes nothing.
    BattleHost& battle = BattleHost::Installed();
    battle.ChosenStage = [] { return Chosen(&HeroGameManager::MapID); };
    battle.ChosenHero = [] { return Chosen(&HeroGameManager::HeroID); };
    battle.CannotBuild = [](const std::string& what) {
        if (HeroGameManager* gm = HeroGameManager::Instance()) gm->FailStartup(what);
    };
    // The returned flag tells the battle whether a manager was there to take the request;
    // PlayRewardedOffer answers the same way.
    battle.ChooseStartScene = [] {
        HeroGameManager* gm = HeroGameManager::Instance();
        if (gm) gm->_gameScene = GameScene::START_SCENE;
        return gm != nullptr;
    };
    battle.StartSceneLoaded = [] {
        if (HeroGameManager* gm = HeroGameManager::Instance()) gm->StartGame();
    };
    battle.PlayRewardedOffer = [](const std::function<void()>& grant, const std::string& channel) {
        HeroGameManager* gm = HeroGameManager::Instance();
        if (gm) gm->PlayAd(grant, channel);
        return gm != nullptr;
    };

    ScreenHost& screens = ScreenHost::Installed();
    screens.StageIndex = [] { return Chosen(&HeroGameManager::SelectMapIndex); };
    screens.SetStageIndex = [](int32_t index) {
        if (HeroGameManager* gm = HeroGameManager::Instance()) gm->SelectMapIndex = index;
    };
    screens.SetStage = [](int32_t mapId) {
        if (HeroGameManager* gm = HeroGameManager::Instance()) gm->MapID = mapId;
    };
    // Records the choice without entering anything; the next InitGame acts on it. With a stage
    // index of 0 or more, InitGame derives MapID from that index again, so the index set through
    // SetStageIndex has to match mapId.
    screens.ChooseBattle = [](int32_t heroId, int32_t mapId) {
        if (HeroGameManager* gm = HeroGameManager::Instance()) {
            gm->_gameScene = GameScene::GAME_SCENE;
            gm->HeroID = heroId;
            gm->MapID = mapId;
        }
    };
    // Copies the slot filled above, so this line must stay after the StartSceneLoaded assignment.
    screens.SceneLoaded = battle.StartSceneLoaded;
    screens.SetConnectingIndicator = [](GameObject& indicator) {
        if (HeroGameManager* gm = HeroGameManager::Instance())
            gm->_homeConnecting = Ref<GameObject>(&indicator);
    };
}
}  // namespace

HeroGameManager::HeroGameManager() {
    ClaimInstance(this);
    InstallHostSlots();
    // Answers null until _const is set, and GameConst() then falls back to the defaults.
    SetGameConstSource([]() -> const Const* {
        HeroGameManager* gm = Instance();
        return gm ? gm->_const.Get() : nullptr;
    });
}

void HeroGameManager::Awake() {
    if (!_const) {
        // Takes the Const already on this object, where start-up puts one, and adds a default one
        // when there is none, so _const is set from here on.
        Const* c = gameObject().GetComponent<Const>();
        _const = c ? c : gameObject().AddComponent<Const>();
    }
}

void HeroGameManager::Start() {
    // Program start: the frame loop already aims at 60 frames per second.
    SelectMapIndex = -1;
    // With the index at -1, InitGame picks the latest unlocked stage at the end of this routine.
    StartRoutine(InitGameProcess());
}

void HeroGameManager::StartGame() {
    StartRoutine(InitGameProcess());
}

void HeroGameManager::PlayAd(const std::function<void()>& callback, const std::string& /*channel*/) {
    // The grant runs before PlayAd returns, so a caller must be ready for its effects straight
    // away.
    if (callback) callback();
}

void HeroGameManager::FailStartup(const std::string& what) {
    Log::Errorf("Start-up cannot complete: {}", what);
    // An installed handler replaces the quit request, so it has to end the run itself.
    if (onStartupFailed) {
        onStartupFailed(what);
    } else if (Engine* engine = Engine::Current()) {
        engine->RequestQuit(3);
    }
}

void HeroGameManager::ApplySceneConstants() {
    // The archive's scene data may carry other values for the constants.
    ResourceManager* rm = ResourceManager::Instance();
    // Without the template the constants found in Awake stay in force; the same holds when its
    // instance carries no Const.
    if (!rm || !rm->ab || !rm->ab->Has(AssetKind::Template, kConstTemplate)) return;
    GameObject* holder = rm->InstancePrefab(kConstTemplate, &transform());
    if (Const* c = holder ? holder->GetComponent<Const>() : nullptr) _const = c;
}

// On false the failure has already been reported through FailStartup, so the caller just stops.
bool HeroGameManager::ApplyPhysicsSettings(ResourceManager& rm) {
    // Named layers and which of them touch: needed before any template is read.
    PhysicsSettings settings;
    std::string error;
    if (!PhysicsSettings::Load(*rm.ab, settings, error)) {
        FailStartup("the physics settings in " + rm.packagedArchivePath + ": " + error);
        return false;
    }
    settings.DefineLayers();
    // The layers are defined even when this world has no physics; only the step that applies the
    // settings to it is left out.
    if (PhysicsWorld* physics = PhysicsWorld::Of(gameObject().world())) settings.Apply(*physics);
    return true;
}

Routine HeroGameManager::InitGameProcess() {
    // A later scene load finds everything in memory and goes straight to entering the scene,
    // without a second login message.
    if (OK) {
        InitGame();
        co_await NextFrame();
        co_return;
    }
    ResourceManager* rm = ResourceManager::Instance();
    if (!rm) {
        FailStartup("no resource manager");
        co_return;
    }
    rm->Init();
    while (!rm->OK) {
        if (!rm->releaseError.empty()) {
            FailStartup("the resource archive " + rm->packagedArchivePath + ": " + rm->releaseError);
            co_return;
        }
        co_await EndOfFrame();
        // The manager may have been destroyed or replaced during the wait, so the pointer is
        // fetched again before use; if it is gone, the routine ends quietly.
        if (!(rm = ResourceManager::Instance())) co_return;
    }
    // Has to come before ApplySceneConstants, which instances a template and so needs the layers
    // defined.
    if (!ApplyPhysicsSettings(*rm)) co_return;
    ApplySceneConstants();

    HeroDataManager* dm = HeroDataManager::Instance();
    if (!dm) {
        FailStartup("no data manager");
        co_return;
    }
    // The tables are read through the resource manager's provider, which is why the archive has to
    // be ready first.
    dm->Init(rm->TableProvider());
    while (!dm->OK) {
        if (!dm->initError.empty()) {
            // A table names the archive it came from; the record store names its own file.
            FailStartup(dm->initErrorInTables ? dm->initError + " in " + rm->packagedArchivePath
                                              : dm->initError);
            co_return;
        }
        co_await EndOfFrame();
        if (!(dm = HeroDataManager::Instance())) co_return;
    }
    // Set before InitGame, so a StartGame call made from the scene it enters takes the short path
    // above.
    OK = true;
    if (HttpManager* http = HttpManager::Instance()) http->SendLogin();
    InitGame();
    co_await NextFrame();
}

void HeroGameManager::InitGame() {
    if (_gameScene == GameScene::NONE_SCENE) _gameScene = GameScene::START_SCENE;
    HeroDataManager* dm = HeroDataManager::Instance();
    if (!dm) return;
    // Done before the stage is chosen, so the data manager's lookups already follow MapID when a
    // scene's manager starts asking.
    ShareCurrentStage(*dm);
    GameRecord& record = dm->m_gameData;
    const std::vector<int32_t>& states = record.unlockStageStates;
    // With 3 unlocked stages the valid indexes are 0 to 2; an index of 3 is set to -1 here, and
    // the next block turns it into 2.
    if (SelectMapIndex >= static_cast<int32_t>(states.size())) {
        Log::Warningf("Stage choice {} lies outside the {} unlocked stages; taking the latest",
                      SelectMapIndex, states.size());
        SelectMapIndex = -1;
    }
    if (SelectMapIndex < 0) {
        if (!states.empty()) {
            // Dropping the last two digits of an entry leaves the stage id: 302 gives 3. With no
            // entries, stage 1 at index 0 is used.
            MapID = states.back() / 100;
            SelectMapIndex = static_cast<int32_t>(states.size()) - 1;
        } else {
            SelectMapIndex = 0;
            MapID = 1;
        }
    } else {
        // The checks above leave an index from 0 to size - 1 here, so the cast and the access are
        // in range.
        MapID = states[static_cast<size_t>(SelectMapIndex)] / 100;
    }

    if (launchStage || launchHero) {
        // Counts as the first run too; otherwise the next InitGame would send the player into the
        // first battle instead of the home screen.
        if (record.gameCount == 0) {
            record.gameCount += 1;
            if (!record.Save()) Log::Error("The player record could not be saved");
        }
        // Either choice may be given alone: without a stage the one derived above stays, without a
        // hero it is hero 1. Both are cleared, so they apply to one battle and later calls follow
        // the normal path.
        MapID = launchStage.value_or(MapID);
        HeroID = launchHero.value_or(1);
        launchStage.reset();
        launchHero.reset();
        if (!dm->GetLevelConfig(MapID)) {
            FailStartup("no stage " + std::to_string(MapID) + " in the Stage table");
            return;
        }
        if (!dm->GetPlayerBaseData(HeroID)) {
            FailStartup("no hero " + std::to_string(HeroID) + " in the Player table");
            return;
        }
        _gameScene = GameScene::GAME_SCENE;
        EnterBattleScene();
        return;
    }
    if (record.gameCount == 0) {
        // First run: straight into the first battle, without the home screen and without energy.
        record.gameCount += 1;
        // Saved before the battle loads, so quitting during it does not repeat the first run. A
        // failed save is logged and play goes on with the raised count in memory.
        if (!record.Save()) Log::Error("The player record could not be saved");
        HeroID = 1;
        _gameScene = GameScene::GAME_SCENE;
        MapID = 1;
        EnterBattleScene();
        return;
    }
    switch (_gameScene) {
        case GameScene::GAME_SCENE:
            // A level manager that already exists is started directly; otherwise the scene is
            // loaded, and its load callback calls Init.
            if (HeroLevelManager* level = HeroLevelManager::Instance())
                level->Init();
            else
                EnterBattleScene();
            break;
        case GameScene::START_SCENE:
            EnterHomeScene();
            break;
        default:
            break;
    }
}

void HeroGameManager::ShareCurrentStage(HeroDataManager& data) {
    // The callbacks hold a Ref and test it, so they can outlive this manager; the current stage
    // then reads as 0.
    Ref<HeroGameManager> self(this);
    data.CurrentMapId = [self]() -> int32_t { return self ? self->MapID : 0; };
    data.m_gameData.onStageChoiceReset = [self]() {
        if (self) self->SelectMapIndex = -1;
    };
}

void HeroGameManager::BindHttp(HttpManager& http) {
    Ref<HeroGameManager> self(this);
    http.initGame = [self]() {
        if (HeroGameManager* gm = self.Get()) gm->InitGame();
    };
    http.connectingIndicator = [self]() -> GameObject* {
        HeroGameManager* gm = self.Get();
        return gm ? gm->_homeConnecting.Get() : nullptr;
    };
}

void HeroGameManager::EnterBattleScene() {
    Engine* engine = Engine::Current();
    if (!engine) return;
    // The level manager belongs to the scene, so it is looked up once loading has finished.
    engine->scenes.LoadSceneAsync("GameScene", [] {
        Log::Info("Entered scene GameScene");
        if (HeroLevelManager* level = HeroLevelManager::Instance())
            level->Init();
        else
            Log::Error("GameScene has no HeroLevelManager");
    });
}

void HeroGameManager::EnterHomeScene() {
    Engine* engine = Engine::Current();
    if (!engine) return;
    auto entered = [] {
        Log::Info("Entered scene StartScene");
        // The stages' mini maps, drawn from their own maps for the home screens (once per run).
        HeroDataManager* data = HeroDataManager::Instance();
        if (RenderSystem* render = RenderSystem::Current(); render && data)
            MiniMapPictures::RegisterFromArchive(*data, render->sprites());
        if (HeroUIManager* ui = HeroUIManager::Instance()) ui->Init();
    };
    // When the home scene is already active, its entry steps run at once without a reload.
    if (engine->scenes.activeScene() == "StartScene")
        entered();
    else
        engine->scenes.LoadSceneAsync("StartScene", entered);
}

void HeroGameManager::Update() {
    double clock = Time::time();
    if (clock - lastSendHeartBeatTime >= kHeartBeatSeconds) {
        // The time is stamped even when no HttpManager is there to send. The first beat falls due
        // at 60 seconds; one sent at 60.4 puts the next at 120.4 or later, so delays add up
        // instead of causing a burst.
        lastSendHeartBeatTime = static_cast<float>(clock);
        if (HttpManager* http = HttpManager::Instance()) http->SendHeartBeat();
    }
}

void HeroGameManager::Register() {
    ComponentRegistry::Instance()
        .Register<HeroGameManager>("HeroGameManager")
        .Field("_homeConnecting", &HeroGameManager::_homeConnecting);
}

}  // namespace cb
