/*
 * Binds the pause dialog's three buttons each time it is shown. Continue just raises GameUnPause
 * and home just calls onHome, if set; neither hides the dialog, which is left to whoever answers
 * them.
 */
#include "ui/battle/PauseUI.h"

#include "app/HeroGameEvents.h"
#include "platform/ui/Button.h"
#include "ui/battle/BattleDialogs.h"
#include "ui/framework/SettingsPanel.h"

namespace cb {

void PauseUI::Show(const std::any& o) {
    UIAreaBase::Show(o);
    GameObject* node = root.Get();
    if (!node) return;
    BattleDialogs::SetTap(*node, kContinueButton, [] {
        BattleDialogs::PlayDecide();
        HeroGameEvents::Trigger(HeroGameEventTypes::GameUnPause);
    });
    BattleDialogs::SetTap(*node, kHomeButton, [this] {
        BattleDialogs::PlayDecide();
        if (onHome) onHome();
    });
    BattleDialogs::SetTap(*node, kSettingsButton, [] {
        BattleDialogs::PlayDecide();
        SettingsPanel::Open();
    });
}

}  // namespace cb
