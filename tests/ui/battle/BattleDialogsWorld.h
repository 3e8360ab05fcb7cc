// The real battle scene for the battle dialogs' tests: "GameScene" loaded headless with the
// content's templates and language table, the player record on a real SQLite file in a temp
// folder, stage 1 as the running stage and the battle screen initialised (its pause dialog and
// result screen on the canvas).
#pragma once

#include <memory>

#include "battle/level/HeroLevelManager.h"
#include "platform/core/Transform.h"
#include "platform/input/InputEvents.h"
#include "platform/storage/PreferenceStore.h"
#include "support/TempDir.h"
#include "ui/battle/Battle_Main.h"
#include "ui/framework/UiFrameworkFixture.h"

namespace cb::test {

struct BattleDialogsWorld {
    explicit BattleDialogsWorld(const char* language = "en") : w("GameScene", language) {
        std::string error;
        store = PreferenceStore::Open(dir.File("player.db"), &error);
        EXPECT_TRUE(store) << error;
        GameRecord& record = w.data->m_gameData;
        record.SetStore(store.get());
        record.unlockStageStates = {100};
        record.gold = 1000;
        record.exp = 0;
        w.data->CurrentMapId = [] { return 1; };
        level = HeroLevelManager::Instance();
        if (level) level->CurrentLevelId = 1;
        GameObject* node = w.engine.world.Find("UICanvas/Battle_Main");
        screen = node ? node->GetComponent<Battle_Main>() : nullptr;
        if (screen) screen->Init();
        w.Frames(1);
    }
    // The battle is playing `wave` (1 = the first) of stage 1: the battle record and the level's
    // wave counter (which counts from 0).
    void AtWave(int wave) {
        w.data->m_record.stage = 100 + wave;
        if (level) level->wave = wave - 1;
    }
    GameObject* Below(const Ref<GameObject>& root, const char* path) const {
        Transform* t = root ? root->transform().Find(path) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
    bool Shown(const Ref<GameObject>& root, const char* path) const {
        GameObject* n = Below(root, path);
        return n && n->activeInHierarchy();
    }
    void Key(const char* key) {
        w.input->queue().Push(InputEvent::Key(InputEventType::KeyDown, key));
        w.input->queue().Push(InputEvent::Key(InputEventType::KeyUp, key));
        w.Frames(2);
    }
    // Runs game time in frames of 1/60 s.
    void Seconds(double s) { w.Frames(static_cast<int>(s * 60 + 0.5)); }
    // The player record as it is in the file.
    GameRecord Saved() {
        GameRecord again(store.get());
        again.Load();
        return again;
    }

    TempDir dir;
    std::unique_ptr<PreferenceStore> store;  // outlives the scene's record
    UiFrameworkWorld w;
    HeroLevelManager* level = nullptr;
    Battle_Main* screen = nullptr;
};

}  // namespace cb::test
