// The telemetry client: reports usage events (login, heartbeat, stage entered, wave cleared,
// victory, defeat, quit) to the telemetry server with GET requests, and can ask the server's
// configuration endpoint whether the client may proceed (the version check at start).
//
// Sending is fire-and-forget: nothing waits for a log request, nothing is retried, and the answer
// to a log request is never read. Transfers run inside the HTTP client; this component polls it
// once a frame from Update, and each request is followed by a routine on the frame loop, so every
// answer is handled on the frame-loop thread. A down, slow or refusing server never holds up a
// frame.
//
// Start-up sets `base_url` from the settings (--telemetry-url) and `dataFolder` (where the device
// id is kept), and binds the providers below. An empty base URL turns telemetry off: nothing is
// sent and one info line says so.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/SingleInstance.h"
#include "platform/core/Component.h"
#include "platform/crypto/Bytes.h"
#include "platform/net/HttpClient.h"
#include "platform/routine/Routine.h"

namespace cb {

class GameObject;

enum class WebEvent : int32_t {
    LOG = 0,            // answer ignored
    CHECK_VERSION = 1,  // answer handled
};

// The device and clock facts one log record carries, gathered at the moment it is sent.
struct TelemetryFacts {
    std::string utc;             // "2025-3-7 09:05:02"
    std::string version;         // the application's version text
    std::string deviceId;        // empty: the device gives none ("test" is reported)
    std::string systemLanguage;  // enumeration name: "English", "ChineseSimplified", ...
    std::string ip;              // dotted IPv4, empty if none
    std::string deviceModel;
    std::int64_t memoryMB = 0;
};

class HttpManager : public Component, public SingleInstance<HttpManager> {
public:
    HttpManager() { ClaimInstance(this); }
    ~HttpManager() override;
    HttpManager(const HttpManager&) = delete;
    HttpManager& operator=(const HttpManager&) = delete;

    // Handled requests in flight: URL → what to do with the answer. Log requests never enter it.
    std::map<std::string, WebEvent> evtMap;

    // Set once the home screen has sent the version check of this run (it asks only once).
    bool versionCheckStarted = false;

    // The telemetry server's base URL, ending in "/" (one is added when missing). Empty: off.
    std::string base_url;

    // The folder the device id is kept in (the data folder).
    std::filesystem::path dataFolder;

    // Settings of the HTTP client; read when the first request is sent.
    HttpClientSettings clientSettings;

    // Providers bound by start-up. The stage events read the battle manager's `CurrentLevelId`
    // (the stage id) and `wave` through these; unbound, both read as 0.
    std::function<std::int64_t()> currentLevelId;
    std::function<std::int32_t()> currentWave;
    // What the version-check reply runs to enter the game (the game manager binds its InitGame);
    // unbound, the reply only logs that nothing starts the game.
    std::function<void()> initGame;
    // The connecting indicator the version-check reply hides (the game manager binds its
    // `_homeConnecting`); unbound, none.
    std::function<GameObject*()> connectingIndicator;

    // --- Events -------------------------------------------------------------------------------
    // Sends one log request: the record (see FormatLogRecord) with `title` and, when not empty,
    // `content`.
    void SendLog(std::string_view title, std::string_view content);
    void SendLogin();       // "Login"
    void SendHeartBeat();   // "HeartBeat"
    void SendEnterStage();  // "Stage|Enter", "StageId=<id>"
    void SendQuitStage();   // "Stage|Quit", "StageId=<id>|Phase=<wave>"
    void SendPhaseClear();  // "Stage|PhaseClear", "StageId=<id>|Phase=<wave>"
    void SendVictory();     // "Stage|Victory", "StageId=<id>|Phase=<wave>"
    void SendFailed();      // "Stage|Failed", "StageId=<id>|Phase=<wave>"

    // Asks the configuration endpoint; the answer hides the connecting indicator, enters the game
    // and sends "Login". With telemetry off there is nobody to ask, and the check passes on the
    // next frame so the game does not wait for an answer that can never come.
    void SendCheckVersion();

    // Starts the request routine for `url`.
    void SendRequest(const std::string& url, WebEvent evt);
    // The request routine: skips a URL whose handled request is still in flight, sends the GET,
    // waits across frames for it to finish and hands a handled answer to DoHttpEvent.
    Routine GetRequest(std::string url, WebEvent evt);
    // Handles an answer: CHECK_VERSION hides the connecting indicator, enters the game and sends
    // "Login" (the answer's content is not examined). Other events: nothing.
    void DoHttpEvent(WebEvent evt, const std::string& resp, const Bytes& data);

    // --- Device facts -------------------------------------------------------------------------
    // The last IPv4 address of all interfaces in the order the system lists them; empty if none.
    static std::string IP();
    // The device's unique identifier, kept in `dataFolder`; empty when it cannot be kept.
    std::string GetDeviceID();
    static std::string Platform() { return "android"; }

    // "UTC=…|Version=…|ID=…|SystemLanguage=…|IP=…|DeviceModel=…|Mem=…|<title>" and, only when
    // `content` is not empty, "|<content>". An empty device id is reported as "test".
    static std::string FormatLogRecord(const TelemetryFacts& facts, std::string_view title,
                                       std::string_view content);
    // The facts as they stand now (the UTC time from the game's wall clock).
    TelemetryFacts CurrentFacts();
    // "zh" → "ChineseSimplified", anything else → "English".
    static std::string SystemLanguageName(std::string_view language);

    // The longest the end of a run waits for the records still on their way.
    static constexpr std::chrono::milliseconds kExitWaitLimit{2000};
    // At the end of the run: waits for the requests in flight (the run's last record, a victory,
    // defeat or quit) for at most `limit`, never longer than kExitWaitLimit, on `clock` (the
    // steady clock when empty); whatever has not arrived by then is dropped. True when nothing
    // was left undelivered.
    bool DeliverBeforeExit(std::chrono::milliseconds limit = kExitWaitLimit,
                           const HttpClient::Clock& clock = {});

    // Whether a base URL is set.
    bool TelemetryOn() const { return !base_url.empty(); }
    // Requests started and not yet finished.
    std::size_t PendingCount() const { return _client ? _client->PendingCount() : 0; }

    void Update() override;
    void OnDisable() override;

    static void Register();

private:
    // The base URL with its trailing "/"; empty when telemetry is off (logged once).
    std::string BaseUrl();
    std::string StageContent(bool withPhase) const;
    HttpClient& Client();
    Routine PassVersionCheck();

    std::unique_ptr<HttpClient> _client;
    bool _offLogged = false;
    bool _offlineCheckPending = false;
    std::optional<std::string> _deviceId;
    std::filesystem::path _deviceIdFolder;
};

}  // namespace cb
