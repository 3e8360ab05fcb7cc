// A headless home scene for the UI framework's tests: the game's own component types, templates,
// scenes and language table read from content/, the real "StartScene" loaded (its canvas, tap mask,
// panel manager and sound manager), a UI system laying the canvas out, and frames of any length.
#pragma once

#include <memory>
#include <string>

#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "platform/archive/Archive.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/UiSystem.h"
#include "ui/framework/HeroUIManager.h"

namespace cb::test {

class UiFrameworkWorld {
public:
    explicit UiFrameworkWorld(const char* scene = "StartScene", const char* language = "en");
    ~UiFrameworkWorld();

    void Frames(int n, double seconds = 1.0 / 60);
    // Shows the home screen (the panel manager's Init) and runs frames until the start scene's
    // entrance clips have played and the tap mask is off; false when that takes over `limit` frames.
    bool EnterHome(int limit = 600, double seconds = 1.0 / 60);
    // Taps `node` the way a finger does (through the UI driver) and runs the frames it takes.
    void Tap(GameObject* node);
    // The scene's canvas node ("Main Camera/Canvas").
    Transform* canvas() const;
    // A node with a RectTransform under `parent` (the canvas when null).
    GameObject* Node(const char* name, Transform* parent = nullptr);

    Engine engine;
    // The built archive: the sounds' clips (their lengths time the sound effects) and the sprites.
    std::unique_ptr<Archive> archive;
    std::unique_ptr<InputSystem> input;
    std::unique_ptr<UiSystem> ui;
    std::unique_ptr<UiDriver> driver;
    HeroDataManager* data = nullptr;
    HeroUIManager* manager = nullptr;
};

}  // namespace cb::test
