// The home screen's main page: the selected stage (name, its mini map, the clear tag or up to three
// things clearing it unlocks), the energy a battle costs — red while the energy is short — and the
// start button, which hands the stage to StartScene::BattleStart. Tapping the mini map opens the
// stage select (its sibling "Home_Main_StageSelect"); the treasure box, jumping while a progress
// reward can be claimed, opens the progress rewards (the sibling "Home_Main_ProgressReward").
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "config/ConfigRows.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cb {

class Button;
class GameRecord;
class Home_Main_ProgressReward;
class Home_Main_StageSelect;
class UiAnimator;
class HeroDataManager;
class SText;
class Text;
class UiImage;

struct StageShowInfo {
    int64_t ID = 0;
    bool IsUnlock = false;
    bool IsCleard = false;
    const Stage* JsonData = nullptr;

    // One per stage of the table, in its order: unlocked when the record holds an entry for it
    // (entry div 100 = ID; the first such entry decides), cleared when that entry's progress
    // (entry mod 100) is beyond the stage's MaxPhase, i.e. the stage was won.
    static std::vector<StageShowInfo> Build(const HeroDataManager& data, const GameRecord& record);
};

// One thing the stage unlocks: a slot, a weapon or a passive, with its icon.
struct UnlockEntry {
    enum class Kind { Slot, Weapon, Passive } kind = Kind::Slot;
    int64_t id = 0;
    std::string icon;
    bool auxSlot = false;  // a slot of SlotType 1
    bool hookable = false;
};

class Home_Main : public Component {
public:
    static constexpr size_t kMaxUnlockEntries = 3;
    static constexpr float kUnlockSpacing = 170;
    static constexpr Color kCostNormal{125 / 255.0f, 112 / 255.0f, 91 / 255.0f, 1};
    static constexpr Color kCostShort{196 / 255.0f, 36 / 255.0f, 48 / 255.0f, 1};
    static constexpr const char* kUnlockItemTemplate = "Home_Main_UnlockItem";
    static constexpr const char* kStageSelectPanel = "Home_Main_StageSelect";
    static constexpr const char* kProgressRewardPanel = "Home_Main_ProgressReward";
    static constexpr const char* kStageSelectButton = "StageSelect/Btn_StageSelect";
    static constexpr const char* kTreasureButton = "TreasureBox/Btn";
    static constexpr const char* kTreasureBox = "TreasureBox/EffectControl";
    static constexpr const char* kTreasureJump = "jump";

    Ref<Home_Main_StageSelect> home_Main_StageSelect;
    Ref<GameObject> home_Main_ProgressReward;
    Ref<Home_Main_ProgressReward> progressReward;
    Ref<Button> stageSelectBtn;
    Ref<Button> treasureBtn;
    Ref<UiAnimator> treasureBox;

    Ref<Button> startBtn;
    Ref<SText> stageName;
    Ref<GameObject> sign_StageClear;
    Ref<GameObject> unlockNode;
    Ref<UiImage> miniMap;
    Ref<Text> strengthText;
    std::optional<StageShowInfo> CurrentStageInfo;
    std::vector<StageShowInfo> StageShowInfos;

    void Init();
    void Refresh();
    // Shows the stage at `index` of StageShowInfos; nothing outside the list (−1 included).
    void SelectStage(int32_t index);
    int32_t MaxStageCount() const { return static_cast<int32_t>(StageShowInfos.size()); }
    std::optional<StageShowInfo> GetStageInfo(int32_t index) const;

    // What clearing `stage` unlocks, at most kMaxUnlockEntries: its UnlockSlot, then UnlockWeapon,
    // then UnlockPassive ids ("|"-separated); ids without a table row are skipped and not counted.
    static std::vector<UnlockEntry> UnlockEntries(const Stage& stage, const HeroDataManager& data);

    // The unlock entries shown now, for the screen's tests.
    const std::vector<UnlockEntry>& shownUnlocks() const { return _shownUnlocks; }

    void Update() override;

    static void Register();

private:
    void PressStart();
    void PressStageSelect();
    void PressTreasure();
    std::vector<UnlockEntry> _shownUnlocks;
    bool _initialised = false;
};

}  // namespace cb
