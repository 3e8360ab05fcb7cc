// The stage progress rewards, opened by the home page's treasure box (the panel
// "Main Camera/Canvas/Home/Home_Main_ProgressReward"). Three modules show the points around the
// first reward not yet claimed — the one before it (received), it, the one after — each as its
// stage ("Stage 1") and wave; below them the items of the current point. Under them one of three:
// the claim button when the point's wave has been cleared, the prompt "clear N waves" (text 101)
// when it is still ahead, or the to-be-continued sign once every point has been claimed.
//
// Claiming adds the items to the record (gold, diamonds, energy), records the point as claimed and
// saves, opens the reward window with the items over the home page and moves on to the next point.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace cb {

class Button;
class SText;
class Text;

class Home_Main_ProgressReward : public Component {
public:
    static constexpr const char* kCloseButton = "BgBlack";
    // The panel's own close button (also Escape / gamepad B).
    static constexpr const char* kCloseCorner = "Panel/Btn_Close";
    static constexpr const char* kClaimButton = "Panel/Btn/Btn_Standard";
    static constexpr const char* kConditionPrompt = "Panel/Sign_ConditionPrompt";
    static constexpr const char* kToBeContinued = "Panel/Sign_ToBeContinued";
    static constexpr const char* kRewardList = "Panel/RewardList";
    static constexpr const char* kModules = "Panel/ProgressList/Content";
    static constexpr const char* kArrowBefore = "Panel/ProgressList/Arrow_0";
    static constexpr const char* kArrowAfter = "Panel/ProgressList/Arrow_1";
    static constexpr const char* kItemIcon = "Other/Item_Other/Img_Icon";
    static constexpr const char* kItemNum = "Other/Item_Other/Txt_Num";
    static constexpr int32_t kStageText = 100;   // "Stage %s"
    static constexpr int32_t kPromptText = 101;  // "Stage %s: clear %s waves to claim"
    // Reward items side by side, centred, this far apart.
    static constexpr float kItemSpacing = 220;

    Ref<Button> closeBtn, closeCornerBtn;
    Ref<Button> claimBtn;
    Ref<SText> sign_ConditionPrompt;
    Ref<SText> sign_ToBeContinued;
    Ref<GameObject> rewardListParent;
    std::array<Ref<GameObject>, 3> stageInfoModule;

    // Opens the panel (through the panel manager) and shows the rewards as they stand.
    void Show();
    // Shows the three points, the current point's items and what can be done about it.
    void RefreshInfo();

    // What RefreshInfo found: 0 claimable, -1 still ahead, 1 all claimed; and the current point.
    int32_t state() const { return _state; }
    const std::string& currentPoint() const { return _current; }

    void Awake() override;

    static void Register();

private:
    void Bind();
    void PressClaim();
    bool _bound = false;
    int32_t _state = 1;
    std::string _current;
};

}  // namespace cb
