// The headless engine the screen tests run on: the game's own component types, scenes, templates
// and animations read from content/, the built archive (its sounds time the sound effects; with
// `draw` a software renderer draws its sprites and fonts), an input system, a UI system laying the
// canvas out at 540 × 960, and a UI driver that taps and drags as a finger does. The screen
// fixtures add the scene and the managers their screens need.
#pragma once

#include <memory>

#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "platform/archive/Archive.h"
#include "platform/input/InputSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/UiSystem.h"
#include "support/TempDir.h"

namespace cb::test {

class HeadlessUiWorld {
public:
    explicit HeadlessUiWorld(bool draw = false);
    ~HeadlessUiWorld();
    HeadlessUiWorld(const HeadlessUiWorld&) = delete;
    HeadlessUiWorld& operator=(const HeadlessUiWorld&) = delete;

    // A data manager over the game's tables in content/tables with texts in `language`, on
    // `holder` (an object of its own kept across scene loads when null); with `mustLoad` a table
    // it refuses fails the test.
    HeroDataManager* AddDataManager(const char* language, GameObject* holder = nullptr,
                                    bool mustLoad = false);
    // The player record's preference store, in `dir`.
    void OpenRecordStore();

    // Frames of `seconds` each, the canvas laid out after each.
    void Frames(int n, double seconds = 1.0 / 60);
    // Taps `node` through the UI driver and runs the frames it takes; false when it cannot be
    // tapped (missing or not shown).
    bool Tap(GameObject* node);
    // Destroys the world and lets go of the systems; the destructor does it when not done before.
    void TearDown();

    TempDir dir;  // screenshots and the preference store
    std::unique_ptr<PreferenceStore> prefs;
    Engine engine;
    std::unique_ptr<Archive> archive;
    std::unique_ptr<InputSystem> input;
    std::unique_ptr<RenderSystem> render;  // only with `draw`
    std::unique_ptr<UiSystem> ui;
    std::unique_ptr<UiDriver> driver;
    HeroDataManager* data = nullptr;

private:
    bool _tornDown = false;
};

}  // namespace cb::test
