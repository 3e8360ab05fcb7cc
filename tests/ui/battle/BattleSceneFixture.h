// The real battle scene for the battle screen's tests, headless: the game's own component types,
// templates, scenes, tables and language read from content/, the built archive's sounds, sprites,
// fonts and animations, the "GameScene" loaded with its canvas and screen wired the way the level
// wires them (Battle_Main::Init on the scene's nodes), a UI system laying the canvas out at
// 540 × 960, and frames of any length. With `draw` a software renderer takes screenshots.
#pragma once

#include <memory>
#include <string>

#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "platform/archive/Archive.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/UiGeometry.h"
#include "platform/ui/UiSystem.h"
#include "support/TempDir.h"
#include "ui/battle/Battle_Main.h"

namespace cb::test {

class BattleSceneWorld {
public:
    explicit BattleSceneWorld(const char* language = "en", bool draw = false);
    ~BattleSceneWorld();

    void Frames(int n, double seconds = 1.0 / 60);
    // Taps `node` the way a finger does (through the UI driver) and runs the frames it takes.
    void Tap(GameObject* node);
    // A node below `root` by path, or null.
    static GameObject* Below(GameObject* root, const char* path);
    // A picture of the next frame (needs `draw`); kept in $CB_KEEP_SCREENSHOTS when set.
    Image Shoot(const std::string& name);
    // The node's rectangle in screen pixels (origin top-left).
    static UiRect ScreenRect(GameObject* node);

    Engine engine;
    std::unique_ptr<Archive> archive;
    std::unique_ptr<InputSystem> input;
    std::unique_ptr<RenderSystem> render;
    std::unique_ptr<UiSystem> ui;
    std::unique_ptr<UiDriver> driver;
    HeroDataManager* data = nullptr;
    Battle_Main* screen = nullptr;
    TempDir dir;
};

}  // namespace cb::test
