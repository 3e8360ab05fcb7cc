#include "BattleSceneFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/ComponentTypes.h"
#include "battle/level/HeroLevelManager.h"
#include "config/ConfigLoader.h"
#include "platform/anim/AnimLibrary.h"
#include "platform/audio/AudioClipLibrary.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/ScreenshotService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/ContentSources.h"

namespace cb::test {

BattleSceneWorld::BattleSceneWorld(const char* language, bool draw) {
    RegisterGameComponentTypes();
    UseContentFolder(engine);
    std::string error;
    archive = Archive::Open(CB_ARCHIVE_PATH, &error);
    EXPECT_TRUE(archive) << error;
    Archive* a = archive.get();
    UseArchiveSounds(a);
    input = std::make_unique<InputSystem>(nullptr);
    input->Attach(engine);
    ui = std::make_unique<UiSystem>(engine);
    if (draw) {
        render = std::make_unique<RenderSystem>(engine);
        render->SetRenderer(std::make_unique<NullRenderer>(PixelSize{540, 960}));
        render->defaultClearColor = Color{0.16f, 0.30f, 0.22f, 1};  // a playfield-like green
        render->fonts().SetSource([a](std::string_view n) { return a->ReadBytes(AssetKind::Font, n); });
        render->sprites().SetSource([a](std::string_view n) { return a->ReadBytes(AssetKind::Sprite, n); });
    }
    ui->Attach(render.get(), input.get());
    ui->SetScreenSize({540, 960});
    driver = std::make_unique<UiDriver>(engine, *input);

    GameObject* dataObj = engine.world.CreateObject("HeroDataManager");
    engine.world.DontDestroyOnLoad(dataObj);
    data = dataObj->AddComponent<HeroDataManager>();
    data->Init(FolderTableProvider((ContentFolder() / "tables").string()));
    data->SetSystemLanguage(language);

    EXPECT_TRUE(engine.scenes.LoadScene("GameScene"));
    HeroLevelManager* level = HeroLevelManager::Instance();
    EXPECT_NE(level, nullptr);
    if (level) level->FindSceneNodes();
    GameObject* screenObj = engine.world.Find("UICanvas/Battle_Main");
    screen = screenObj ? screenObj->GetComponent<Battle_Main>() : nullptr;
    EXPECT_NE(screen, nullptr);
    if (screen) screen->Init();
    Frames(1);
}

BattleSceneWorld::~BattleSceneWorld() {
    engine.world.DestroyAll();
    driver.reset();
    ui->Detach();
    ui.reset();
    render.reset();
    input.reset();
    AudioClipLibrary::Default().SetSource(nullptr);
    AnimLibrary::Default().SetSource(nullptr);
}

void BattleSceneWorld::Frames(int n, double seconds) {
    for (int i = 0; i < n; ++i) {
        engine.Frame(seconds);
        ui->Layout();
    }
}

void BattleSceneWorld::Tap(GameObject* node) {
    ui->Layout();
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(driver->Tap(*node));
    for (int i = 0; i < 10 && driver->busy(); ++i) Frames(1);
    Frames(1);
}

GameObject* BattleSceneWorld::Below(GameObject* root, const char* path) {
    Transform* t = root ? root->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

Image BattleSceneWorld::Shoot(const std::string& name) {
    const std::string file = dir.File(name);
    {
        ScreenshotService shots(*render,
                                {ScreenshotRequest{static_cast<int64_t>(engine.clock.frameCount()), file}});
        engine.Frame(1.0 / 60);
    }
    if (const char* keep = std::getenv("CB_KEEP_SCREENSHOTS"))
        std::filesystem::copy_file(file, std::filesystem::path(keep) / name,
                                   std::filesystem::copy_options::overwrite_existing);
    std::string error;
    auto picture = LoadPng(file, &error);
    EXPECT_TRUE(picture) << error;
    return picture.value_or(Image{});
}

UiRect BattleSceneWorld::ScreenRect(GameObject* node) {
    const RectTransform* rt = node ? RectTransform::Of(*node) : nullptr;
    const Canvas* c = rt ? rt->canvas() : nullptr;
    if (!c) return {};
    const UiRect b = rt->CanvasBounds();
    const float s = c->scaleFactor();
    return {b.x * s, c->screenSize().y - (b.y + b.height) * s, b.width * s, b.height * s};
}

}  // namespace cb::test
