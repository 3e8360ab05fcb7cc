// The home screen's bottom bar: the support button's attention dot, shown while a support can be
// bought or upgraded, and the gear button that opens the settings panel.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace cb {

class Button;

class Home_BottomNavigationBar : public Component {
public:
    static constexpr const char* kRedPoint = "ButtonList/Btn_Support/NotSelected/RedPoint";
    static constexpr const char* kSettingsButton = "Btn_Settings";

    Ref<GameObject> home_Support;
    Ref<GameObject> redPoint;
    Ref<Button> settingsBtn;

    // Shows the support page.
    void open_home_Support();
    void Awake() override;
    void Update() override;

    static void Register();

private:
    bool _searched = false;
};

}  // namespace cb
