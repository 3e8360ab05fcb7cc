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

namespace cb::test {

namespace {
std::optional<std::string> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
std::filesystem::path Content() {
    return std::filesystem::path(CB_SOURCE_DIR) / "content";
}
}  // namespace

UiFrameworkWorld::UiFrameworkWorld(const char* scene, const char* language) {
    RegisterGameComponentTypes();
    engine.scenes.SetSource(
        [](const std::string& name) { return ReadFile(Content() / "scenes" / (name + ".json")); });
    engine.templates.SetSource([](const std::string& name) -> std::optional<std::string> {
        for (const char* folder : {"", "sounds", "animations"})
            if (auto text = ReadFile(Content() / "templates" / folder / (name + ".json"))) return text;
        return std::nullopt;
    });
    std::string error;
    archive = Archive::Open(CB_ARCHIVE_PATH, &error);
    EXPECT_TRUE(archive) << error;
    Archive* a = archive.get();
    AudioClipLibrary::Default().SetSource([a](std::string_view name) -> std::optional<std::vector<uint8_t>> {
        return a ? a->ReadBytes(AssetKind::Sound, name) : std::nullopt;
    });
    AnimLibrary::Default().SetSource([a](const std::string& name) -> std::optional<std::string> {
        return a ? a->ReadText(AssetKind::Anim, name) : std::nullopt;
    });
    input = std::make_unique<InputSystem>(nullptr);
    input->Attach(engine);
    ui = std::make_unique<UiSystem>(engine);
    ui->Attach(nullptr, input.get());
    ui->SetScreenSize({540, 960});
    driver = std::make_unique<UiDriver>(engine, *input);

    GameObject* dataObj = engine.world.CreateObject("HeroDataManager");
    engine.world.DontDestroyOnLoad(dataObj);
    data = dataObj->AddComponent<HeroDataManager>();
    data->Init(FolderTableProvider((Content() / "tables").string()));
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

Transform* UiFrameworkWorld::canvas() const {
    return manager ? manager->canvasRoot() : nullptr;
}

GameObject* UiFrameworkWorld::Node(const char* name, Transform* parent) {
    GameObject* go = engine.world.CreateObject(name, parent ? parent : canvas());
    go->AddComponent<RectTransform>();
    return go;
}

}  // namespace cb::test
