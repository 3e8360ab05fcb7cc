// A headless home scene for the UI framework's tests: the headless UI world with the game's tables
// and language, and the real "StartScene" loaded (its canvas, tap mask, panel manager and sound
// manager).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/GameObject.h"
#include "support/HeadlessUiWorld.h"
#include "ui/framework/HeroUIManager.h"

namespace cb::test {

class UiFrameworkWorld : public HeadlessUiWorld {
public:
    explicit UiFrameworkWorld(const char* scene = "StartScene", const char* language = "en");

    // Shows the home screen (the panel manager's Init) and runs frames until the start scene's
    // entrance clips have played and the tap mask is off; false when that takes over `limit` frames.
    bool EnterHome(int limit = 600, double seconds = 1.0 / 60);
    // Taps `node` the way a finger does (through the UI driver) and runs the frames it takes.
    void Tap(GameObject* node) { ASSERT_TRUE(HeadlessUiWorld::Tap(node)); }
    // The scene's canvas node ("Main Camera/Canvas").
    Transform* canvas() const;
    // A node with a RectTransform under `parent` (the canvas when null).
    GameObject* Node(const char* name, Transform* parent = nullptr);

    HeroUIManager* manager = nullptr;
};

}  // namespace cb::test
