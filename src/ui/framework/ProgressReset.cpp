#include "ui/framework/ProgressReset.h"

#include "battle/level/BattleEnd.h"
#include "config/HeroDataManager.h"
#include "platform/log/Log.h"
#include "ui/framework/ScreenHost.h"

namespace cb {

bool ResetProgressAndGoHome() {
    HeroDataManager* data = HeroDataManager::Instance();
    if (!data) return false;
    if (!data->m_gameData.ResetProgress()) Log::Warning("The reset progress could not be saved");
    Log::Info("Progress reset: the player starts over");
    // The stage list is back to one entry: the home screen picks the newest stage again.
    if (const auto& choose = ScreenHost::Installed().SetStageIndex) choose(-1);
    BattleEnd::ReturnToStartScene();
    return true;
}

}  // namespace cb
