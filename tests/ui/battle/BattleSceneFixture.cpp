#include "BattleSceneFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "battle/level/HeroLevelManager.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/ScreenshotService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace cb::test {

BattleSceneWorld::BattleSceneWorld(const char* language, bool draw) : HeadlessUiWorld(draw) {
    AddDataManager(language);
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
