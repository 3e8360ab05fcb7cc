#include "ui/home/Home_Connecting.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "services/HttpManager.h"
#include "ui/framework/ScreenHost.h"

namespace cb {

namespace {
bool CheckInFlight(const HttpManager& http) {
    return std::any_of(http.evtMap.begin(), http.evtMap.end(),
                       [](const auto& entry) { return entry.second == WebEvent::CHECK_VERSION; });
}
}  // namespace

void Home_Connecting::Start() {
    HttpManager* http = HttpManager::Instance();
    // Once a run: the home screens after a battle do not ask again.
    if (!http || !http->TelemetryOn() || http->versionCheckStarted) {
        gameObject().SetActive(false);
        return;
    }
    Init();
}

void Home_Connecting::Init() {
    HttpManager* http = HttpManager::Instance();
    if (!http) return;
    gameObject().SetActive(true);
    if (const auto& indicator = ScreenHost::Installed().SetConnectingIndicator) indicator(gameObject());
    http->versionCheckStarted = true;
    http->SendCheckVersion();
    _waiting = CheckInFlight(*http);
}

void Home_Connecting::Update() {
    if (!_waiting) return;
    HttpManager* http = HttpManager::Instance();
    if (http && CheckInFlight(*http)) return;
    // The answer hides the indicator before this runs; still shown means the check failed.
    _waiting = false;
    Log::Warning("The version check did not pass; the game goes on without it");
    gameObject().SetActive(false);
}

void Home_Connecting::Register() {
    ComponentRegistry::Instance().Register<Home_Connecting>("Home_Connecting");
}

}  // namespace cb
