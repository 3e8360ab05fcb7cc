/*
 * Sets up the home scene for UI tests and runs it until it has settled. The constructor adds the
 * tables first, then loads the scene, and only then takes the manager that the canvas lookup goes
 * through.
 */
#include "ui/framework/UiFrameworkFixture.h"

#include <gtest/gtest.h>

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "ui/home/StartScene.h"

namespace cb::test {

UiFrameworkWorld::UiFrameworkWorld(const char* scene, const char* language) {
    AddDataManager(language);
    engine.scenes.LoadScene(scene);
    manager = HeroUIManager::Instance();
}

bool UiFrameworkWorld::EnterHome(int limit, double seconds) {
    manager->Init();
    Transform* home = canvas() ? canvas()->Find("Home") : nullptr;
    StartScene* scene = home ? home->gameObject().GetComponent<StartScene>() : nullptr;
    if (!scene) return false;
    for (int i = 0; i < limit; ++i) {
        // Tested before each frame, so a home that has already settled returns without running
        // one.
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
