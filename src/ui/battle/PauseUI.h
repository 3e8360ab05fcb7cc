// The battle's pause dialog on "PauseWindow": shown while the level is paused. "ContinueBtn" lets
// the level run again; "HomeBtn" asks whether to leave the battle (the battle screen's quit
// question), whose "yes" ends the battle as a defeat; "SettingsBtn" opens the settings panel over it.
#pragma once

#include <functional>

#include "ui/framework/UIAreaBase.h"

namespace cb {

class PauseUI : public UIAreaBase {
public:
    static constexpr const char* kContinueButton = "ContinueBtn";
    static constexpr const char* kHomeButton = "HomeBtn";
    static constexpr const char* kSettingsButton = "SettingsBtn";

    // What "HomeBtn" opens: the battle screen's quit question.
    std::function<void()> onHome;

    void Show(const std::any& o = {}) override;
};

}  // namespace cb
