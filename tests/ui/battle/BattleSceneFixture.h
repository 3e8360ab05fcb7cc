// The real battle scene for the battle screen's tests, headless: the headless UI world (with
// `draw` a software renderer takes screenshots) with the game's tables and language, and the
// "GameScene" loaded with its canvas and screen wired the way the level wires them
// (Battle_Main::Init on the scene's nodes).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/GameObject.h"
#include "platform/render/Image.h"
#include "platform/ui/UiGeometry.h"
#include "support/HeadlessUiWorld.h"
#include "ui/battle/Battle_Main.h"

namespace cb::test {

class BattleSceneWorld : public HeadlessUiWorld {
public:
    explicit BattleSceneWorld(const char* language = "en", bool draw = false);

    // Taps `node` the way a finger does (through the UI driver) and runs the frames it takes.
    void Tap(GameObject* node) { ASSERT_TRUE(HeadlessUiWorld::Tap(node)); }
    // A node below `root` by path, or null.
    static GameObject* Below(GameObject* root, const char* path);
    // A picture of the next frame (needs `draw`); kept in $CB_KEEP_SCREENSHOTS when set.
    Image Shoot(const std::string& name);
    // The node's rectangle in screen pixels (origin top-left).
    static UiRect ScreenRect(GameObject* node);

    Battle_Main* screen = nullptr;
};

}  // namespace cb::test
