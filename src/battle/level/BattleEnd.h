// The end of a battle without the drawing: what the result screen shows and commits, and the way
// back to the home scene. The result dialog runs Compute for its rows, Commit once its rows are
// shown and ReturnToStartScene from its quit button; the autoplay player calls Finish.
//
// Commit runs once per battle: a second call while the same battle manager lives changes nothing
// (logged) and answers the first result. ReturnToStartScene ends that battle's result.
#pragma once

#include <cstdint>

#include "record/GameRecord.h"

namespace cb {

struct BattleResult {
    bool isWin = false;
    int32_t stageId = 0;    // the stage played (the game manager's MapID)
    int32_t level = 0;      // the wave being played when the battle ended (battle record stage mod 100)
    BattleRewards rewards;  // gold and experience from the stage's ClearGold / ClearExp
    bool newStageUnlocked = false;  // the victory unlocked the next stage (set by Commit)
    bool committed = false;         // the rewards are in the saved record
};

class BattleEnd {
public:
    // The result of the battle now ending: the wave being played from the battle record, the
    // current stage row's ClearGold / ClearExp ("base|perWave") over `level` waves on a victory and
    // `level` - 1 on a defeat. Changes nothing; a missing stage row gives no rewards (logged).
    static BattleResult Compute(bool isWin);
    // The commit: the record's gold and exp grow by the rewards; on a victory the game manager's
    // SelectMapIndex becomes -1 and the stage progress battle manager's wave + 1 is saved as won;
    // then the record is saved. Without a player record nothing is committed (logged).
    static BattleResult Commit(bool isWin);
    // The quit button: clears the battle record, sets the game manager's scene to START_SCENE,
    // loads "StartScene" and, once it has loaded, calls the game manager's StartGame.
    static void ReturnToStartScene();
    // Commit, then ReturnToStartScene.
    static BattleResult Finish(bool isWin);
};

}  // namespace cb
