#include "ui/framework/UiFrameworkFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/ComponentTypes.h"
#include "config/ConfigLoader.h"
#include "platform/anim/AnimLibrary.h"
#include "platform/audio/AudioClipLibrary.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "support/ContentSources.h"
#include "ui/home/StartScene.h"

namespace cb::test {

UiFrameworkWorld::UiFrameworkWorld(const char* scene, const char* language) {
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
    ui->Attach(nullptr, input.get());
    ui->SetScreenSize({540, 960});
    driver = std::make_unique<UiDriver>(engine, *input);

    GameObject* dataObj = engine.world.CreateObject("HeroDataManager");
    engine.world.DontDestroyOnLoad(dataObj);
    data = dataObj->AddComponent<HeroDataManager>();
    data->Init(FolderTableProvider((ContentFolder() / "tables").string()));
    data->SetSystemLanguage(language);

    engine.scenes.LoadScene(scene);
    manager = HeroUIManager::Instance();
}

UiFrameworkWorld::~UiFrameworkWorld() {
    engine.world.DestroyAll();
    driver.reset();
    ui.reset();
    input.reset();
    AudioClipLibrary::Default().SetSource(nullptr);
    AnimLibrary::Default().SetSource(nullptr);
}

void UiFrameworkWorld::Tap(GameObject* node) {
    ui->Layout();
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(driver->Tap(*node));
    for (int i = 0; i < 10 && driver->busy(); ++i) Frames(1);
    Frames(1);
}

void UiFrameworkWorld::Frames(int n, double seconds) {
    for (int i = 0; i < n; ++i) {
        engine.Frame(seconds);
        ui->Layout();
    }
}

bool UiFrameworkWorld::EnterHome(int limit, double seconds) {
    manager->Init();
    Transform* home = canvas() ? canvas()->Find("Home") : nullptr;
    StartScene* scene = home ? home->gameObject().GetComponent<StartScene>() : nullptr;
    if (!scene) return false;
    for (int i = 0; i < limit; ++i) {
        if (scene->entered() && !(manager->tapMask && manager->tapMask->activeSelf())) return true;
        Frames(1, seconds);
    }
    return false;
}

Transform* UiFrameworkWorld::canvas() const {
    return manager ? manager->canvasRoot() : nullptr;
}

GameObject* UiFrameworkWorld::Node(const char* name, Transform* parent) {
    GameObject* go = engine.world.CreateObject(name, parent ? parent : canvas());
    go->AddComponent<RectTransform>();
    return go;
}

}  // namespace cb::test
