/*
 * Builds the home scene world that the tests drive and passes their taps, keys and gamepad buttons
 * into it. The constructor fixes the clock, swaps in a shortened stage table if asked, and sets a
 * starting record. A test then adjusts that record and calls ShowHome before it taps anything.
 * Each input helper runs frames before it returns, so the caller can check the outcome at once.
 */
#include "ui/home/HomeStageFixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>

#include "config/ConfigLoader.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "support/ContentSources.h"

namespace cb::test {

namespace {
constexpr double kClockStart = 1.8e9;  // a fixed unix time for the simulated wall clock
}

HomeStageWorld::HomeStageWorld(const char* language, int stages) : w("StartScene", language) {
    w.engine.clock.UseSimulatedWallClock(kClockStart);
    if (stages > 0) {
        TableTextProvider folder = FolderTableProvider((ContentFolder() / "tables").string());
        // A data manager of its own over the shortened table (tables are read once per manager).
        w.engine.world.DestroyImmediate(&w.data->gameObject());
        GameObject* dataObj = w.engine.world.CreateObject("HeroDataManager");
        w.engine.world.DontDestroyOnLoad(dataObj);
        w.data = dataObj->AddComponent<HeroDataManager>();
        const bool read =
            w.data->Init([folder, stages](const std::string& name) -> std::optional<std::string> {
                std::optional<std::string> text = folder(name);
                if (name != "Stage" || !text) return text;
                nlohmann::json table = nlohmann::json::parse(*text);
                auto& rows = table["Data"];
                // With stages = 3, rows 0 to 2 stay. The number must not exceed the table's row
                // count, or the range would start past the end.
                rows.erase(rows.begin() + stages, rows.end());
                return table.dump();
            });
        EXPECT_TRUE(read) << w.data->initError;
        // The language given to the world went to the manager destroyed above, so the new one
        // needs it again.
        w.data->SetSystemLanguage(language);
    }
    GameObject* gmObj = w.engine.world.CreateObject("HeroGameManager");
    gmObj->SetActive(false);  // its start-up does not run
    game = gmObj->AddComponent<HeroGameManager>();
    game->SelectMapIndex = 0;
    record().strength = 30;
    record().unlockStageStates = {101};
}

// A failed entrance ends this function only; the calling test runs on.
void HomeStageWorld::ShowHome() {
    ASSERT_TRUE(w.EnterHome());
}

GameObject* HomeStageWorld::HomeNode(const std::string& path) {
    Transform* t = w.canvas() ? w.canvas()->Find("Home/" + path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

Home_Main* HomeStageWorld::page() {
    GameObject* node = HomeNode("Home_Main");
    return node ? node->GetComponent<Home_Main>() : nullptr;
}

void HomeStageWorld::Tap(const std::string& homePath) {
    GameObject* node = HomeNode(homePath);
    EXPECT_NE(node, nullptr) << homePath;
    if (!node) return;
    w.Tap(node);
    Frames(15);  // a panel's fade takes 0.167 s
}

// Press and release are both queued before the single frame runs.
void HomeStageWorld::Key(const std::string& name) {
    w.input->queue().Push(InputEvent::Key(InputEventType::KeyDown, name));
    w.input->queue().Push(InputEvent::Key(InputEventType::KeyUp, name));
    Frames(1);
}

void HomeStageWorld::Pad(const std::string& button) {
    InputEvent down;
    down.type = InputEventType::GamepadButtonDown;
    down.gamepadButton = button;
    // Copied so that the release names the same button as the press.
    InputEvent up = down;
    up.type = InputEventType::GamepadButtonUp;
    w.input->queue().Push(down);
    w.input->queue().Push(up);
    Frames(1);
}

}  // namespace cb::test
