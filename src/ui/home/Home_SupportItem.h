// One tile of the support page: a support's name, icon and level, and the face of its state —
// hidden (not visible at the account level yet), locked (not bought, account level too low),
// normal but not upgradable (bought, next level needs a higher account level), normal (gold too
// short), upgradable (an arrow), or at its maximum level. Tapping the tile marks it selected and
// hands it to the page, which opens the info window for it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config/ConfigRows.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace cb {

class Button;
class SText;
class UiImage;

class Home_SupportItem : public Component {
public:
    // The tile states, in the order they are tested.
    static constexpr int32_t kHidden = -1;
    static constexpr int32_t kLocked = 0;
    static constexpr int32_t kNotUpgradable = 1;
    static constexpr int32_t kGoldShort = 2;
    static constexpr int32_t kUpgradable = 3;
    static constexpr int32_t kLvMax = 4;

    static constexpr int32_t kLevelText = 990001;      // "Lv.%s/%s"
    static constexpr int32_t kConditionText = 990002;  // "Unlocks at account level %s"

    int64_t SupportID = 0;
    int64_t Lv = 0;
    const Support* JsonData = nullptr;
    int32_t State = kHidden;
    std::function<void(Home_SupportItem*)> selectAction;

    Ref<SText> c_name, c_lv;
    Ref<UiImage> c_icon;
    Ref<Button> c_btn;
    Ref<GameObject> c_sign_Upgrade, c_sign_selectedFrame;
    Ref<GameObject> c_state_Normal, c_state_LvMax, c_state_Locked, c_state_NotUpgradable;
    Ref<SText> c_conditionLv_Locked, c_conditionLv_NotUpgradable;
    std::vector<std::string> wildcard;

    // Redraws name, level, icon and the face of `State`.
    void RefreshInfo();
    // Hides the selected frame.
    void Unselect();
    bool selected() const;

    void Awake() override;

    static void Register();

private:
    // Finds the tile's nodes and hooks its button, once.
    void Bind();
    void Tap();
    bool _bound = false;
};

}  // namespace cb
