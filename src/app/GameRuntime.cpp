#include "app/GameRuntime.h"

#include <iostream>

#include "app/ComponentTypes.h"
#include "app/Const.h"
#include "app/HeroGameEvents.h"
#include "app/HeroGameManager.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/shop/HeroBattleShop.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "config/HeroDataManager.h"
#include "config/ResourceManager.h"
#include "platform/app/Window.h"
#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/AudioDevice.h"
#include "platform/device/DeviceInfo.h"
#include "platform/input/InputSystem.h"
#include "platform/input/JoystickView.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ScreenshotService.h"
#include "platform/render/SdlRenderer.h"
#include "platform/ui/UiEventRouter.h"
#include "platform/ui/UiSystem.h"
#include "presentation/PresentationLinks.h"
#include "record/PlayerSettings.h"
#include "services/HttpManager.h"
#include "ui/battle/BattleShopUI.h"
#include "ui/battle/Battle_Main.h"
#include "ui/battle/MovementKeys.h"

namespace cb {

namespace {
// Reads an asset of the running archive, once the resource manager has opened it.
std::optional<std::vector<uint8_t>> ArchiveBytes(AssetKind kind, std::string_view name) {
    ResourceManager* rm = ResourceManager::Instance();
    if (!rm || !rm->ab) return std::nullopt;
    return rm->ab->ReadBytes(kind, name);
}
// The battle screen's keys (Battle_Main::HandleKeys, PressPauseKey): Return or Space is the start
// button, 1 to 4, R and L the shop's buttons; Escape that no back button took pauses a running wave.
Battle_Main* BattleScreen() {
    HeroLevelManager* level = HeroLevelManager::Instance();
    return level ? level->mainUI.Get() : nullptr;
}

// The arrow keys and the stick go to the hero or to the buttons' focus (MovementKeys.h).
int ShareMovementKeysWithTheHero(Engine& engine, UiSystem& ui) {
    UiSystem* system = &ui;
    return engine.AddStageHook(FrameStage::Input, [system] { ShareMovementKeys(system->router().focus()); });
}

int BindBattleKeys(Engine& engine, InputSystem& input) {
    input.onPauseRequested = [] {
        if (Battle_Main* screen = BattleScreen()) screen->PressPauseKey();
    };
    InputSystem* in = &input;
    return engine.AddStageHook(FrameStage::Input, [in] {
        if (Battle_Main* screen = BattleScreen()) screen->HandleKeys(*in);
    });
}

}  // namespace

GameRuntime::GameRuntime(Application& app) : _app(app) {
    Engine& engine = app.engine();
    RegisterGameComponentTypes();
    // The links through which combatants reach their weapons, animation and sound.
    HeroWeaponStore::Install();
    PresentationLinks::Install();
    _physics = std::make_unique<PhysicsWorld>(engine);

    _window = OpenGameWindow(app);
    _render = std::make_unique<RenderSystem>(engine);
    _render->sprites().SetSource([](std::string_view n) { return ArchiveBytes(AssetKind::Sprite, n); });
    _render->fonts().SetSource([](std::string_view n) { return ArchiveBytes(AssetKind::Font, n); });
    const WindowSize size = app.settings().window;
    _render->SetRenderer(CreateRenderer(_window, {size.width, size.height}));
    _render->drawWithoutPixels = false;
    JoystickView::Attach(*_render);
    _screenshots = std::make_unique<ScreenshotService>(*_render, app.options().screenshots);

    AudioClipLibrary::Default().SetSource(
        [](std::string_view n) { return ArchiveBytes(AssetKind::Sound, n); });
    // Headless runs have input too: the UI's driver (tests, the autoplay player) feeds its queue.
    _input = std::make_unique<InputSystem>(_window ? &_window->events() : nullptr);
    _input->Attach(engine);
    _ui = std::make_unique<UiSystem>(engine);
    _ui->Attach(_render.get(), _input.get());
    if (_window) {
        std::weak_ptr<Window> weak = _window;
        _input->SetScreenSizeSource([weak] {
            auto w = weak.lock();
            WindowSize s = w ? w->size() : WindowSize{540, 960};
            return Vec2{static_cast<float>(s.width), static_cast<float>(s.height)};
        });
        _keysHook = BindBattleKeys(engine, *_input);
        _movementHook = ShareMovementKeysWithTheHero(engine, *_ui);
        std::string error;
        _audio = AudioDevice::Open(
            AudioClipLibrary::Default(),
            {.volume = app.settings().soundVolume, .musicVolume = app.settings().musicVolume}, &error);
        if (!_audio) Log::Warningf("No sound: {}", error);
        _window->onFocusChanged = [](bool focused) {
            if (AudioDevice* a = AudioDevice::Active()) a->SetFocused(focused);
        };
    }
    CreateManagers();
}

GameRuntime::~GameRuntime() {
    // Objects go before the systems they are registered with.
    _app.engine().world.DestroyAll();
    if (_keysHook) _app.engine().RemoveStageHook(_keysHook);
    if (_movementHook) _app.engine().RemoveStageHook(_movementHook);
    _screenshots.reset();
    _audio.reset();
    _ui.reset();
    _input.reset();
    _render.reset();
    _physics.reset();
}

void GameRuntime::CreateManagers() {
    Engine& engine = _app.engine();
    // Built whole before any of them wakes.
    GameObject* root = engine.world.CreateBuildingObject("GameManager");
    engine.world.DontDestroyOnLoad(root);

    root->AddComponent<Const>();
    auto* resources = root->AddComponent<ResourceManager>();
    resources->Configure(_app.PackagedArchivePath().string(), _app.dataFolder().string(), _app.settings());

    auto* data = root->AddComponent<HeroDataManager>();
    data->dataFolder = _app.dataFolder().string();
    data->SetSystemLanguage(DeviceInfo::SystemLanguage(_app.settings().language));

    auto* http = root->AddComponent<HttpManager>();
    http->base_url = _app.settings().telemetryUrl;
    http->dataFolder = _app.dataFolder();

    auto* settings = root->AddComponent<PlayerSettings>();
    settings->Bind(_app.dataFolder() / kSettingsFileName, _app.settings());
    if (_window) {
        std::weak_ptr<Window> weak = _window;
        settings->applyFullscreen = [weak](bool on) {
            if (auto w = weak.lock()) w->SetFullscreen(on);
        };
        // F11 / Alt+Enter go through the settings, so settings.json and the settings panel follow.
        _window->onFullscreenToggleRequested = [] {
            if (PlayerSettings* s = PlayerSettings::Instance()) s->SetFullscreen(!s->effective.fullscreen);
        };
    }

    auto* game = root->AddComponent<HeroGameManager>();
    game->BindHttp(*http);
    if (_app.options().stage) game->launchStage = *_app.options().stage;
    if (_app.options().hero) game->launchHero = *_app.options().hero;
    game->onStartupFailed = [&engine](const std::string& what) {
        std::cerr << "chainblaze: start-up cannot complete: " << what << "\n";
        engine.RequestQuit(3);
    };
    // A scene the game needs and cannot load ends the run instead of leaving it idle.
    engine.scenes.onLoadFailed = [](const std::string& name, const std::string& reason) {
        if (HeroGameManager* manager = HeroGameManager::Instance())
            manager->FailStartup("the scene " + name + " cannot be entered (" + reason + ")");
    };
    engine.world.FinishBuilding(root);
}

}  // namespace cb
