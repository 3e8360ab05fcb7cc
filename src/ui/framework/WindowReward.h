// The reward window, on the root of the "Window_Reward" template: it shows a reward text
// ("1_0_500;3_0_5": items of type, id and count) one row per item, half a second of game time
// apart, each with its type's icon and the count as written. A tap anywhere (the full-screen "Bg"
// button, also Escape / gamepad B) destroys it, routine and all. It only shows: granting the items
// is the caller's business. Several windows may stand at once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/routine/Routine.h"

namespace cb {

class Button;
class Transform;

class WindowReward : public Component {
public:
    static constexpr const char* kTemplate = "Window_Reward";
    static constexpr const char* kList = "Panel/RewardList";
    static constexpr const char* kCloseButton = "Bg";
    // The template of a row (the list's hidden child 0 is an instance of it).
    static constexpr const char* kRowTemplate = "GameOverRewardRow";
    static constexpr const char* kRowOther = "EffectControl/Other";
    static constexpr const char* kRowIcon = "EffectControl/Other/Item_Other/Img_Icon";
    static constexpr const char* kRowNum = "EffectControl/Other/Item_Other/Txt_Num";
    static constexpr double kRowSeconds = 0.5;

    Ref<GameObject> ListParent;           // "RewardList"; its hidden child 0 is a row
    std::vector<std::string> rewardList;  // the items of the text, in order
    Ref<Button> closeBtn;                 // "Bg"

    // A new window from the template under `parent` showing `rewardStr`; null when the template
    // cannot be made ("load reward window failed." is logged and nothing opens).
    static WindowReward* Open(Transform* parent, std::string_view rewardStr);

    // Places the window under `parent` at its designed size and starts showing the items.
    void Init(Transform* parent, std::string_view rewardStr);

    // The sprite a reward type shows.
    static const char* IconOf(int type);

    // Rows shown so far.
    size_t shownRows() const { return _shown; }

    static void Register();

private:
    Routine Show();
    size_t _shown = 0;
};

}  // namespace cb
