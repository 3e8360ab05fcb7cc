/*
 * Runs the result screen as one routine: Show starts it at most once, and ResultRoutine then steps
 * through outcome, stage and wave, reward rows, commit and quit button, waiting between them for
 * the times in the constants. The rows show what BattleEnd::Compute returns, and BattleEnd::Commit
 * afterwards writes the result. The quit button is bound after the commit, so leaving by it cannot
 * come before the result is recorded.
 */
#include "ui/battle/GameOverUI.h"

#include <string>
#include <vector>

#include "app/Const.h"
#include "battle/level/HeroLevelManager.h"
#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "record/LevelRecord.h"
#include "ui/battle/BattleDialogs.h"
#include "ui/framework/SText.h"
#include "ui/framework/ScreenNodes.h"

namespace cb {

namespace {

using namespace ScreenNodes;
void SetNumber(GameObject* node, int32_t value) {
    if (Text* text = node ? node->GetComponent<Text>() : nullptr) text->text = std::to_string(value);
}
}  // namespace

void GameOverUI::Show(const std::any& o) {
    if (_started) return;
    const bool* win = std::any_cast<bool>(&o);
    if (!win) Log::Error("The result screen was shown without a result; it shows a defeat");
    if (!Process) {
        Log::Error("The result screen has nothing to run its routine on");
        return;
    }
    // Set after the Process check, so a call made before Process is set does not use up the one
    // showing.
    _started = true;
    Process(ResultRoutine(win && *win));
}

void GameOverUI::AddRewardRow(GameObject& list, const char* icon, int32_t amount) {
    GameObject* row = Instantiate(kRowTemplate, &list.transform());
    if (!row) return;
    row->SetActive(true);
    row->transform().SetLocalScale({1, 1, 1});
    if (GameObject* img = BattleDialogs::Find(*row, kRowIcon))
        if (UiImage* image = img->GetComponent<UiImage>()) image->sprite = icon;
    SetNumber(BattleDialogs::Find(*row, kRowNum), amount);
}

Routine GameOverUI::ResultRoutine(bool isWin) {
    GameObject* node = root.Get();
    if (!node) co_return;
    // The outcome; the rest is hidden until its time.
    const GameOverUITimeSet times = GameConst().GameOverTimes();
    LevelRecord* record = HeroLevelManager::CurrentLevelRecord();
    // The wave is the last two decimal digits of the record's stage: 1203 gives wave 3.
    const int32_t level = record ? record->stage % 100 : 0;
    GameObject* progress = BattleDialogs::Find(*node, kProgress);
    SetShown(progress, false);
    GameObject* quit = BattleDialogs::Find(*node, kQuitButton);
    GameObject* quitParent =
        quit && quit->transform().parent() ? &quit->transform().parent()->gameObject() : nullptr;
    SetShown(quitParent, false);
    GameObject* list = BattleDialogs::Find(*node, kRewardList);
    if (list) {
        // The rows are copied first so that destroying them cannot disturb the walk over the list.
        std::vector<GameObject*> rows;
        for (size_t i = 0; i < list->transform().childCount(); ++i)
            rows.push_back(&list->transform().GetChild(i)->gameObject());
        // Starts at 1: child 0 stays in the list and is hidden below.
        for (size_t i = 1; i < rows.size(); ++i) Destroy(rows[i]);
        if (!rows.empty()) rows[0]->SetActive(false);
    }
    // The window opens only now, with the old rows gone and progress and quit button hidden, so
    // none of them flash up.
    node->SetActive(true);
    HeroDataManager* data = HeroDataManager::Instance();
    const Stage* stage = data ? data->GetCurrentLevelConfig() : nullptr;
    SetShown(BattleDialogs::Find(*node, kVictory), isWin);
    SetShown(BattleDialogs::Find(*node, kFail), !isWin);
    co_await Seconds(times.showStage);

    // Stage and wave reached.
    SetShown(progress, true);
    if (GameObject* name = BattleDialogs::Find(*node, kStageName))
        if (SText* text = name->GetComponent<SText>())
            text->SetText(kStageNameText, {std::to_string(stage ? stage->ID : 0)});
    SetNumber(BattleDialogs::Find(*node, kWaveNum), level);
    co_await Seconds(times.showReward);

    // 3, 4. The rewards, row by row.
    const BattleResult result = BattleEnd::Compute(isWin);
    if (result.rewards.gold != 0 && list) AddRewardRow(*list, kGoldIcon, result.rewards.gold);
    // The extra wait belongs to the experience row; without experience the routine goes straight
    // on to the commit.
    if (result.rewards.exp != 0) {
        co_await Seconds(times.showEveyReward);
        if (list) AddRewardRow(*list, kExpIcon, result.rewards.exp);
    }

    // Into the record.
    _committed = BattleEnd::Commit(isWin);
    Log::Infof("Battle result: {} in wave {}, {} gold and {} experience", isWin ? "victory" : "defeat",
               result.level, result.rewards.gold, result.rewards.exp);
    co_await Seconds(times.showBtn);

    // Back home.
    SetShown(quitParent, true);
    _quitShown = true;
    if (quit)
        BattleDialogs::SetTap(*node, kQuitButton, [] {
            BattleDialogs::PlayDecide();
            BattleEnd::ReturnToStartScene();
        });
    co_await NextFrame();
}

}  // namespace cb
