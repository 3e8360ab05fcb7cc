/*
 * Works out a battle's result, writes it into the player record and leaves for the start scene.
 * Finish chains Commit, which itself calls Compute, with ReturnToStartScene. The two file-level
 * variables remember the committed battle and its result, so a repeated Commit gets the stored
 * copy until ReturnToStartScene drops the reference.
 */
#include "battle/level/BattleEnd.h"

#include "battle/level/BattleHost.h"
#include "battle/level/HeroLevelManager.h"
#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "platform/log/Log.h"
#include "record/LevelRecord.h"

namespace cb {

namespace {
// The battle whose result is in the record already, and that result.
Ref<HeroLevelManager> s_committedBattle;
BattleResult s_committedResult;
}  // namespace

BattleResult BattleEnd::Compute(bool isWin) {
    BattleResult result;
    result.isWin = isWin;
    if (LevelRecord* record = HeroLevelManager::CurrentLevelRecord()) result.level = record->Wave();
    const auto& chosen = BattleHost::Installed().ChosenStage;
    const std::optional<int32_t> chosenStage = chosen ? chosen() : std::nullopt;
    HeroLevelManager* level = HeroLevelManager::Instance();
    // The host's chosen stage wins, then the level manager's id, then 0.
    result.stageId = chosenStage ? *chosenStage : (level ? level->CurrentLevelId : 0);
    HeroDataManager* data = HeroDataManager::Instance();
    const Stage* stage = data ? data->GetCurrentLevelConfig() : nullptr;
    if (!stage) {
        Log::Errorf("No Stage row {} for the battle's result; it pays nothing", result.stageId);
        return result;
    }
    result.rewards = GameRecord::ComputeBattleRewards(*stage, result.level, isWin);
    return result;
}

BattleResult BattleEnd::Commit(bool isWin) {
    HeroLevelManager* level = HeroLevelManager::Instance();
    if (level && s_committedBattle == level) {
        Log::Warning("The battle's result is in the record already; it is not added again");
        return s_committedResult;
    }
    BattleResult result = Compute(isWin);
    GameRecord* record = HeroLevelManager::CurrentGameRecord();
    HeroDataManager* data = HeroDataManager::Instance();
    if (!record || !data) {
        Log::Error("There is no player record to take the battle's result");
        return result;
    }
    // The manager's counter and the record can differ: OnFixed already advances the record at a
    // wave break, while `wave` grows only when the next wave starts.
    const int32_t lastWave = level ? level->wave : result.level;
    result.newStageUnlocked =
        record->CommitBattleResult(result.rewards, isWin, result.stageId, lastWave, *data);
    result.committed = true;
    if (level) {
        s_committedBattle = Ref<HeroLevelManager>(level);
        s_committedResult = result;
    }
    return result;
}

void BattleEnd::ReturnToStartScene() {
    if (LevelRecord* record = HeroLevelManager::CurrentLevelRecord()) record->Clear();
    s_committedBattle = Ref<HeroLevelManager>();
    const BattleHost& host = BattleHost::Installed();
    if (!host.ChooseStartScene || !host.ChooseStartScene())
        Log::Warning("There is no game manager to enter the start scene");
    Engine* engine = Engine::Current();
    if (!engine) {
        Log::Error("There is no engine to load StartScene");
        return;
    }
    // The slot is read when the scene has loaded, so whatever is installed by then is called.
    engine->scenes.LoadSceneAsync("StartScene", [] {
        if (const auto& loaded = BattleHost::Installed().StartSceneLoaded) loaded();
    });
}

BattleResult BattleEnd::Finish(bool isWin) {
    // Commit has to come first, because ReturnToStartScene clears the level record from which
    // Compute reads the wave.
    BattleResult result = Commit(isWin);
    ReturnToStartScene();
    return result;
}

}  // namespace cb
