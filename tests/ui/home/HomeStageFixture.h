// The real home scene for the stage select and progress reward tests: the game's tables (or the
// first `stages` rows of the stage table), a game manager holding the selected stage, the record
// set up by the test, the main page shown and the hero's entrance over. Taps go through the UI
// driver, keys and gamepad buttons through the input queue, as a player's do.
#pragma once

#include <memory>
#include <string>

#include "app/HeroGameManager.h"
#include "platform/core/GameObject.h"
#include "record/GameRecord.h"
#include "ui/framework/UiFrameworkFixture.h"
#include "ui/home/Home_Main.h"

namespace cb::test {

class HomeStageWorld {
public:
    // `stages` 0 keeps the whole stage table.
    explicit HomeStageWorld(const char* language = "en", int stages = 0);

    GameRecord& record() { return w.data->m_gameData; }
    // Shows the home page for the record as it stands now (the panel manager's Init).
    void ShowHome();
    GameObject* HomeNode(const std::string& path);
    Home_Main* page();
    void Frames(int n) { w.Frames(n, 1.0 / 60); }
    // Taps the node and waits for a panel's fade to end.
    void Tap(const std::string& homePath);
    // A key pressed and released, then a frame.
    void Key(const std::string& name);
    // A gamepad button pressed and released, then a frame.
    void Pad(const std::string& button);
    // Frames until `done` holds (at most `limit`); whether it held.
    template <class F>
    bool FramesUntil(F done, int limit = 240) {
        for (int i = 0; i < limit && !done(); ++i) Frames(1);
        return done();
    }

    UiFrameworkWorld w;
    HeroGameManager* game = nullptr;
};

}  // namespace cb::test
