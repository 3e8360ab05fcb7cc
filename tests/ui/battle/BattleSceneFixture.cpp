/*
 * Loads the battle scene and wires its screen for a test, then offers node lookup, pictures and
 * pixel rectangles on it. A failed check in the constructor doesn't end the test, so a test must
 * check `screen` for null before using it.
 */
#include "BattleSceneFixture.h"

#include <gtest/gtest.h>

#include "battle/level/HeroLevelManager.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "support/UiShot.h"

namespace cb::test {

BattleSceneWorld::BattleSceneWorld(const char* language, bool draw) : HeadlessUiWorld(draw) {
    AddDataManager(language);
    // EXPECT rather than ASSERT, whose return is not allowed in a constructor; hence the null
    // guards below.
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
    // A null root gives null too, so lookups can be chained.
    Transform* t = root ? root->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

Image BattleSceneWorld::Shoot(const std::string& name) {
    return UiShot::ShootFrame(engine, *render, dir, name);
}

UiRect BattleSceneWorld::ScreenRect(GameObject* node) {
    return UiShot::ScreenRect(node);
}

}  // namespace cb::test
