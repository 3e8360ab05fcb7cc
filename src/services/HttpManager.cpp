#include "services/HttpManager.h"

#include <algorithm>
#include <utility>

#include "app/Util.h"
#include "platform/core/GameObject.h"
#include "platform/device/DeviceInfo.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

HttpManager::~HttpManager() = default;  // the client drops unfinished requests unanswered

// ---- events ------------------------------------------------------------------------------------

void HttpManager::SendLog(std::string_view title, std::string_view content) {
    const std::string base = BaseUrl();
    if (base.empty()) return;
    const std::string record = FormatLogRecord(CurrentFacts(), title, content);
    const std::string url = base + "log/?data=" + HttpClient::PercentEncode(record);
    SendRequest(url, WebEvent::LOG);
    Log::Info(url);
}

void HttpManager::SendLogin() {
    SendLog("Login", "");
}
void HttpManager::SendHeartBeat() {
    SendLog("HeartBeat", "");
}
void HttpManager::SendEnterStage() {
    SendLog("Stage|Enter", StageContent(false));
}
void HttpManager::SendQuitStage() {
    SendLog("Stage|Quit", StageContent(true));
}
void HttpManager::SendPhaseClear() {
    SendLog("Stage|PhaseClear", StageContent(true));
}
void HttpManager::SendVictory() {
    SendLog("Stage|Victory", StageContent(true));
}
void HttpManager::SendFailed() {
    SendLog("Stage|Failed", StageContent(true));
}

std::string HttpManager::StageContent(bool withPhase) const {
    const std::int64_t levelId = currentLevelId ? currentLevelId() : 0;
    std::string content = "StageId=" + std::to_string(levelId);
    if (withPhase) {
        const std::int32_t wave = currentWave ? currentWave() : 0;
        content += "|Phase=" + std::to_string(wave);
    }
    return content;
}

void HttpManager::SendCheckVersion() {
    const std::string base = BaseUrl();
    if (base.empty()) {
        StartRoutine(PassVersionCheck());
        return;
    }
    SendRequest(base + "config/?client=" + HttpClient::PercentEncode(DeviceInfo::AppVersion()) +
                    "&cfg=1&platform=" + Platform(),
                WebEvent::CHECK_VERSION);
}

// Telemetry is off: no server can answer, so the check passes a frame later, as an answer would.
// A second check asked meanwhile is the same check.
Routine HttpManager::PassVersionCheck() {
    if (_offlineCheckPending) co_return;
    _offlineCheckPending = true;
    co_await NextFrame();
    _offlineCheckPending = false;
    DoHttpEvent(WebEvent::CHECK_VERSION, {}, {});
}

// ---- requests ----------------------------------------------------------------------------------

void HttpManager::SendRequest(const std::string& url, WebEvent evt) {
    StartRoutine(GetRequest(url, evt));
}

Routine HttpManager::GetRequest(std::string url, WebEvent evt) {
    // A handled request with the same URL is in flight: its answer serves this one too.
    if (evtMap.count(url)) co_return;
    if (evt != WebEvent::LOG) evtMap[url] = evt;

    // The client's callback runs inside Poll (from Update, on the frame loop); this routine picks
    // the answer up in the same frame's routine pass. The answer lives in shared state because
    // the callback may outlive the routine.
    auto answer = std::make_shared<std::optional<HttpResponse>>();
    const std::uint64_t id = Client().Get(url, [answer](const HttpResponse& r) { *answer = r; });

    // When the routine is stopped before the answer (the manager's object deactivated or
    // destroyed), the request is forgotten and no stale evtMap entry blocks the URL.
    struct InFlight {
        Ref<HttpManager> manager;
        std::uint64_t id;
        std::string url;
        bool handled;
        bool entered;
        ~InFlight() {
            if (handled) return;
            HttpManager* m = manager.Get();
            if (!m) return;
            if (m->_client) m->_client->Cancel(id);
            if (entered) m->evtMap.erase(url);
        }
    } inFlight{Ref<HttpManager>(this), id, url, false, evt != WebEvent::LOG};

    // The wait's predicate captures only a plain pointer: the frame keeps `answer` alive, and GCC
    // 12 mishandles captures that own something in a co_await temporary.
    const std::optional<HttpResponse>* slot = answer.get();
    co_await Until([slot] { return slot->has_value(); });
    inFlight.handled = true;

    if (evt == WebEvent::LOG) co_return;  // the answer to a log request is never read
    const HttpResponse& response = **answer;
    if (response.ok) {
        auto it = evtMap.find(url);
        if (it == evtMap.end()) co_return;
        const WebEvent handled = it->second;
        evtMap.erase(it);
        DoHttpEvent(handled, response.body, BytesOf(response.body));
    } else {
        evtMap.erase(url);
        Log::Errorf("网络错误:{} addr:{}", response.error, url);
    }
}

void HttpManager::DoHttpEvent(WebEvent evt, const std::string& /*resp*/, const Bytes& /*data*/) {
    if (evt != WebEvent::CHECK_VERSION) return;

    GameObject* connecting = connectingIndicator ? connectingIndicator() : nullptr;
    if (connecting) connecting->SetActive(false);

    if (initGame) {
        initGame();
    } else {
        Log::Warning("HttpManager: the version check passed but there is no game manager to start the game");
    }
    SendLogin();
}

void HttpManager::Update() {
    if (_client) _client->Poll();
}

// Deactivation stops the routines; an offline check they were passing is no longer pending.
bool HttpManager::DeliverBeforeExit(std::chrono::milliseconds limit, const HttpClient::Clock& clock) {
    if (!_client || _client->PendingCount() == 0) return true;
    const std::chrono::milliseconds bound = std::min(limit, kExitWaitLimit);
    const bool delivered = _client->WaitForAll(bound, clock);
    if (!delivered)
        Log::Warningf("Telemetry: requests still unanswered {} ms after the run ended are dropped",
                      bound.count());
    return delivered;
}

void HttpManager::OnDisable() {
    _offlineCheckPending = false;
}

HttpClient& HttpManager::Client() {
    if (!_client) _client = std::make_unique<HttpClient>(clientSettings);
    return *_client;
}

std::string HttpManager::BaseUrl() {
    if (base_url.empty()) {
        if (!_offLogged) {
            _offLogged = true;
            Log::Info("Telemetry is off: no telemetry URL is set");
        }
        return {};
    }
    if (base_url.back() == '/') return base_url;
    return base_url + "/";
}

// ---- the record --------------------------------------------------------------------------------

std::string HttpManager::FormatLogRecord(const TelemetryFacts& facts, std::string_view title,
                                         std::string_view content) {
    std::string record;
    record += "UTC=";
    record += facts.utc;
    record += "|Version=";
    record += facts.version;
    record += "|ID=";
    record += facts.deviceId.empty() ? std::string("test") : facts.deviceId;
    record += "|SystemLanguage=";
    record += facts.systemLanguage;
    record += "|IP=";
    record += facts.ip;
    record += "|DeviceModel=";
    record += facts.deviceModel;
    record += "|Mem=";
    record += std::to_string(facts.memoryMB);
    record += "|";
    record += title;
    if (!content.empty()) {
        record += "|";
        record += content;
    }
    return record;
}

TelemetryFacts HttpManager::CurrentFacts() {
    TelemetryFacts facts;
    const std::int64_t unixSeconds = Util::GetCurrentUTCSecond() - Util::kUnixEpochInCalendarSeconds;
    facts.utc = Util::GetFormatTimeString(DateTime::FromUnixSeconds(unixSeconds), 4);
    facts.version = DeviceInfo::AppVersion();
    facts.deviceId = GetDeviceID();
    facts.systemLanguage = SystemLanguageName(DeviceInfo::SystemLanguage());
    facts.ip = IP();
    facts.deviceModel = DeviceInfo::Model();
    facts.memoryMB = DeviceInfo::MemoryMB();
    return facts;
}

std::string HttpManager::SystemLanguageName(std::string_view language) {
    return language == "zh" ? "ChineseSimplified" : "English";
}

std::string HttpManager::IP() {
    // Every IPv4 address met replaces the one before: the last one is reported.
    const std::vector<std::string> addresses = DeviceInfo::IPv4Addresses();
    return addresses.empty() ? std::string() : addresses.back();
}

std::string HttpManager::GetDeviceID() {
    // Kept once per folder: the id never changes, and a folder that cannot keep one is reported
    // once rather than on every heartbeat.
    if (!_deviceId || _deviceIdFolder != dataFolder) {
        _deviceIdFolder = dataFolder;
        _deviceId = DeviceInfo::DeviceId(dataFolder);
        // The id names the player's device: it goes to the telemetry server, never into the log.
        Log::AddSecret(*_deviceId);
    }
    return *_deviceId;
}

void HttpManager::Register() {
    ComponentRegistry::Instance()
        .Register<HttpManager>("HttpManager")
        .Field("base_url", &HttpManager::base_url);
}

}  // namespace cb
