// The battle's result screen on "GameOverWindow": victory or defeat, the stage and the wave
// reached, the rewards row by row, then the button back to the home screen. Show(isWin) hands the
// result routine to Process, which runs it across frames on the battle screen's object. The routine
// commits the rewards (and, on a victory, the stage progress) through BattleEnd before the button
// appears, so they are saved whether or not the player taps it.
#pragma once

#include <functional>
#include <optional>

#include "battle/level/BattleEnd.h"
#include "platform/routine/Routine.h"
#include "ui/framework/UIAreaBase.h"

namespace cb {

class GameOverUI : public UIAreaBase {
public:
    static constexpr const char* kProgress = "GameOver/Progress";
    static constexpr const char* kStageName = "GameOver/Progress/Txt_StageName";
    static constexpr const char* kWaveNum = "GameOver/Progress/Txt_Num";
    static constexpr const char* kQuitButton = "GameOver/QuitBtn/Btn_Standard";
    static constexpr const char* kRewardList = "GameOver/RewardList";
    static constexpr const char* kVictory = "GameOver/EndingText/EffectControl/Victory";
    static constexpr const char* kFail = "GameOver/EndingText/EffectControl/Fail";
    static constexpr const char* kRowIcon = "EffectControl/Other/Item_Other/Img_Icon";
    static constexpr const char* kRowNum = "EffectControl/Other/Item_Other/Txt_Num";
    // The template each reward row (and the list's hidden child 0) is made from.
    static constexpr const char* kRowTemplate = "GameOverRewardRow";
    static constexpr const char* kGoldIcon = "Icon_Reward_Gold";
    static constexpr const char* kExpIcon = "Icon_Reward_BannerExp";
    static constexpr int32_t kStageNameText = 100;

    // Runs the result routine across frames (set by the battle screen).
    std::function<void(Routine)> Process;

    // `o` is a bool: true = victory. A battle shows its result once; later calls are ignored.
    void Show(const std::any& o = {}) override;

    // What the routine has done so far.
    bool started() const { return _started; }
    const std::optional<BattleResult>& committed() const { return _committed; }
    bool quitShown() const { return _quitShown; }

private:
    Routine ResultRoutine(bool isWin);
    void AddRewardRow(GameObject& list, const char* icon, int32_t amount);

    bool _started = false;
    bool _quitShown = false;
    std::optional<BattleResult> _committed;
};

}  // namespace cb
