/*
 * Builds an engine with input, UI and optional drawing, in an order where each system is handed
 * those it depends on, and takes them down in reverse need. Frames steps the engine and then lays
 * out the canvas; Tap relies on that to carry a press through to its result. AddDataManager has to
 * run before OpenRecordStore, which attaches the store to the data manager's game record.
 */
#include "support/HeadlessUiWorld.h"

#include <gtest/gtest.h>

#include "app/ComponentTypes.h"
#include "config/ConfigLoader.h"
#include "platform/anim/AnimLibrary.h"
#include "platform/audio/AudioClipLibrary.h"
#include "platform/core/World.h"
#include "record/PlayerStore.h"
#include "support/ContentSources.h"

namespace cb::test {

HeadlessUiWorld::HeadlessUiWorld(bool draw) {
    RegisterGameComponentTypes();
    UseContentFolder(engine);
    std::string error;
    archive = Archive::Open(CB_ARCHIVE_PATH, &error);
    // Not fatal: without the archive the world is still built, with no sounds and no renderer.
    EXPECT_TRUE(archive) << error;
    Archive* a = archive.get();
    UseArchiveSounds(a);
    input = std::make_unique<InputSystem>(nullptr);
    input->Attach(engine);
    ui = std::make_unique<UiSystem>(engine);
    if (draw && a) {
        render = std::make_unique<RenderSystem>(engine);
        render->SetRenderer(std::make_unique<NullRenderer>(PixelSize{540, 960}));
        render->defaultClearColor = Color{0.16f, 0.30f, 0.22f, 1};  // a playfield-like green
        render->fonts().SetSource([a](std::string_view n) { return a->ReadBytes(AssetKind::Font, n); });
        render->sprites().SetSource([a](std::string_view n) { return a->ReadBytes(AssetKind::Sprite, n); });
    }
    // The render pointer is null unless drawing was asked for, and the UI then runs with input
    // alone.
    ui->Attach(render.get(), input.get());
    ui->SetScreenSize({540, 960});
    driver = std::make_unique<UiDriver>(engine, *input);
}

HeadlessUiWorld::~HeadlessUiWorld() {
    TearDown();
}

// Objects go first, while the systems they may use still exist, then the driver, which was built
// on the input system. The sources of the shared sound and animation libraries are cleared because
// the sound source holds a pointer to this world's archive.
void HeadlessUiWorld::TearDown() {
    if (_tornDown) return;
    _tornDown = true;
    engine.world.DestroyAll();
    driver.reset();
    ui->Detach();
    ui.reset();
    render.reset();
    input.reset();
    AudioClipLibrary::Default().SetSource(nullptr);
    AnimLibrary::Default().SetSource(nullptr);
}

HeroDataManager* HeadlessUiWorld::AddDataManager(const char* language, GameObject* holder, bool mustLoad) {
    if (!holder) {
        holder = engine.world.CreateObject("HeroDataManager");
        engine.world.DontDestroyOnLoad(holder);
    }
    data = holder->AddComponent<HeroDataManager>();
    const bool loaded = data->Init(FolderTableProvider((ContentFolder() / "tables").string()));
    // When loading is not required, a refusal is left in initError for the caller to look at.
    if (mustLoad) {
        EXPECT_TRUE(loaded) << data->initError;
    }
    data->SetSystemLanguage(language);
    return data;
}

void HeadlessUiWorld::OpenRecordStore() {
    std::string error;
    prefs = OpenPlayerStore(dir.Path(), &error);
    EXPECT_TRUE(prefs) << error;
    if (prefs && data) data->m_gameData.SetStore(prefs.get());
}

void HeadlessUiWorld::Frames(int n, double seconds) {
    for (int i = 0; i < n; ++i) {
        engine.Frame(seconds);
        ui->Layout();
    }
}

// Lays out first so the tap lands on the node's current place. Waits at most 10 frames for the
// driver to finish, then runs one more so that what the tap set off can take effect.
bool HeadlessUiWorld::Tap(GameObject* node) {
    ui->Layout();
    if (!node || !driver->Tap(*node)) return false;
    for (int i = 0; i < 10 && driver->busy(); ++i) Frames(1);
    Frames(1);
    return true;
}

}  // namespace cb::test
