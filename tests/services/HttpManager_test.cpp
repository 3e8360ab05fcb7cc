// The telemetry client against a real HTTP server on 127.0.0.1, driven through the frames of a real
// engine: what arrives on the wire, the record field by field, the version check and its answer,
// and servers that refuse or never answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/HeroGameManager.h"
#include "platform/app/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/device/DeviceInfo.h"
#include "platform/log/Log.h"
#include "services/HttpManager.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace cb {
namespace {

using test::HttpTestReply;
using test::HttpTestRequest;
using test::HttpTestServer;

constexpr double kRecordTime = 1741338302;  // 2025-03-07 09:05:02 UTC
constexpr const char* kRecordUtc = "2025-3-7 09:05:02";

// Sets LC_ALL for one test (the system language the record reports) and restores it afterwards.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* lcAll) {
        if (const char* old = std::getenv("LC_ALL")) _saved = old;
        setenv("LC_ALL", lcAll, 1);
    }
    ~ScopedLocale() {
        if (_saved)
            setenv("LC_ALL", _saved->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    std::optional<std::string> _saved;
};

// Counts the frames in which the world ran its Update pass.
class FrameCounter : public Component {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The `data` value of a log request, decoded.
std::string DecodedRecord(const HttpTestRequest& request) {
    EXPECT_EQ(request.query.rfind("data=", 0), 0u) << request.target;
    return test::PercentDecode(request.query.substr(std::min<std::size_t>(5, request.query.size())));
}

class HttpManagerTest : public ::testing::Test {
protected:
    HttpManagerTest() {
        engine.clock.UseSimulatedWallClock(kRecordTime);
        GameObject* go = engine.world.CreateObject("HttpManager");
        http = go->AddComponent<HttpManager>();
        counter = go->AddComponent<FrameCounter>();
        http->base_url = server.Url("/");
        http->dataFolder = data.Path();
        http->clientSettings.useSystemProxy = false;  // a proxy must not catch 127.0.0.1
        http->initGame = [this] { ++initGameCalls; };
        connecting = engine.world.CreateObject("Home_Connecting");
        http->connectingIndicator = [this] { return connecting; };
    }

    void Frame() {
        engine.Frame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Runs frames until `done` holds. The bound only keeps a broken client from hanging the run.
    bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 20000; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    std::vector<HttpTestRequest> RequestsTo(const std::string& path) const {
        std::vector<HttpTestRequest> out;
        for (auto& r : server.Requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
    std::string DeviceFields() const {
        // Everything between the UTC field and the title, as the device reports it.
        const std::vector<std::string> ips = DeviceInfo::IPv4Addresses();
        return "|Version=" + DeviceInfo::AppVersion() +
               "|ID=" + Trimmed(test::ReadFile(data.Path() / "device_id")) +
               "|SystemLanguage=English|IP=" + (ips.empty() ? "" : ips.back()) +
               "|DeviceModel=" + DeviceInfo::Model() + "|Mem=" + std::to_string(DeviceInfo::MemoryMB());
    }

    HttpTestServer server;
    test::TempDir data;
    Engine engine;
    HttpManager* http = nullptr;
    FrameCounter* counter = nullptr;
    GameObject* connecting = nullptr;
    int initGameCalls = 0;
};

TEST_F(HttpManagerTest, LogRequestCarriesTheRecordFieldByField) {
    ScopedLocale locale("C");
    LogCapture log;
    http->base_url = server.Url("");  // no trailing "/": one is added
    http->currentLevelId = [] { return std::int64_t{2}; };
    http->currentWave = [] { return 3; };
    http->SendPhaseClear();
    ASSERT_TRUE(RunUntil([&] { return server.RequestCount() == 1 && http->PendingCount() == 0; }));

    const HttpTestRequest request = server.Requests().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/log/");
    EXPECT_EQ(request.target.find_first_of(" |"), std::string::npos) << "the record travels escaped";

    const std::string record = DecodedRecord(request);
    EXPECT_EQ(request.query, "data=" + HttpClient::PercentEncode(record));
    EXPECT_EQ(record,
              "UTC=" + std::string(kRecordUtc) + DeviceFields() + "|Stage|PhaseClear|StageId=2|Phase=3");

    // Field by field, in order.
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        std::size_t bar = record.find('|', start);
        fields.push_back(record.substr(start, bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    ASSERT_EQ(fields.size(), 11u) << record;
    const std::string deviceId = Trimmed(test::ReadFile(data.Path() / "device_id"));
    EXPECT_EQ(deviceId.size(), 32u) << "the id kept in the data folder is the one reported";
    const std::vector<std::string> ips = DeviceInfo::IPv4Addresses();
    const std::vector<std::string> expected = {
        "UTC=2025-3-7 09:05:02",
        "Version=" + DeviceInfo::AppVersion(),
        "ID=" + deviceId,
        "SystemLanguage=English",
        "IP=" + (ips.empty() ? std::string() : ips.back()),
        "DeviceModel=" + DeviceInfo::Model(),
        "Mem=" + std::to_string(DeviceInfo::MemoryMB()),
        "Stage",
        "PhaseClear",
        "StageId=2",
        "Phase=3",
    };
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(fields[i], expected[i]) << "field " << i;

    EXPECT_TRUE(log.Contains(server.Url("/log/?data=***")))
        << "the sent URL is in the debug log, its record masked";
    EXPECT_TRUE(http->evtMap.empty()) << "log requests never enter evtMap";
}

TEST_F(HttpManagerTest, EveryEventSendsItsTitleAndContent) {
    ScopedLocale locale("zh_CN.UTF-8");
    http->currentLevelId = [] { return std::int64_t{3}; };
    http->currentWave = [] { return 12; };
    const std::map<std::string, std::function<void()>> events = {
        {"Login", [&] { http->SendLogin(); }},
        {"HeartBeat", [&] { http->SendHeartBeat(); }},
        {"Stage|Enter|StageId=3", [&] { http->SendEnterStage(); }},
        {"Stage|PhaseClear|StageId=3|Phase=12", [&] { http->SendPhaseClear(); }},
        {"Stage|Victory|StageId=3|Phase=12", [&] { http->SendVictory(); }},
        {"Stage|Failed|StageId=3|Phase=12", [&] { http->SendFailed(); }},
        {"Stage|Quit|StageId=3|Phase=12", [&] { http->SendQuitStage(); }},
    };
    for (auto& [tail, send] : events) send();
    ASSERT_TRUE(
        RunUntil([&] { return server.RequestCount() == events.size() && http->PendingCount() == 0; }));

    const std::string memField = "|Mem=" + std::to_string(DeviceInfo::MemoryMB()) + "|";
    std::set<std::string> tails;
    for (const HttpTestRequest& request : server.Requests()) {
        EXPECT_EQ(request.path, "/log/");
        const std::string record = DecodedRecord(request);
        EXPECT_NE(record.find("|SystemLanguage=ChineseSimplified|IP="), std::string::npos) << record;
        EXPECT_NE(record.back(), '|') << "no separator left dangling: " << record;
        const std::size_t at = record.find(memField);
        ASSERT_NE(at, std::string::npos) << record;
        tails.insert(record.substr(at + memField.size()));
    }
    std::set<std::string> expectedTails;
    for (auto& [tail, send] : events) expectedTails.insert(tail);
    EXPECT_EQ(tails, expectedTails);
}

TEST_F(HttpManagerTest, StageEventsWithoutProvidersReportZero) {
    http->SendEnterStage();
    http->SendVictory();
    ASSERT_TRUE(RunUntil([&] { return server.RequestCount() == 2 && http->PendingCount() == 0; }));
    std::set<std::string> endings;
    for (const HttpTestRequest& request : server.Requests()) {
        const std::string record = DecodedRecord(request);
        endings.insert(record.substr(record.find("|Stage|")));
    }
    EXPECT_EQ(endings, (std::set<std::string>{"|Stage|Enter|StageId=0", "|Stage|Victory|StageId=0|Phase=0"}));
}

TEST(HttpManagerRecord, FormatsEveryFieldAndOnlyNonEmptyContent) {
    TelemetryFacts facts;
    facts.utc = "2025-3-7 09:05:02";
    facts.version = "1.2.0";
    facts.deviceId = "0123456789abcdef0123456789abcdef";
    facts.systemLanguage = "English";
    facts.ip = "10.0.0.5";
    facts.deviceModel = "Pixel 7";
    facts.memoryMB = 7812;
    const std::string head =
        "UTC=2025-3-7 09:05:02|Version=1.2.0|ID=0123456789abcdef0123456789abcdef|SystemLanguage=English"
        "|IP=10.0.0.5|DeviceModel=Pixel 7|Mem=7812|";

    TelemetryFacts noIp = facts;
    noIp.ip.clear();
    TelemetryFacts noId = facts;
    noId.deviceId.clear();

    struct Case {
        const char* name;
        TelemetryFacts facts;
        std::string title, content, record;
    };
    const Case cases[] = {
        {"empty content ends with the title", facts, "Login", "", head + "Login"},
        {"content follows a separator", facts, "Stage|PhaseClear", "StageId=2|Phase=3",
         head + "Stage|PhaseClear|StageId=2|Phase=3"},
        {"no IPv4 address", noIp, "HeartBeat", "",
         "UTC=2025-3-7 09:05:02|Version=1.2.0|ID=0123456789abcdef0123456789abcdef|SystemLanguage=English"
         "|IP=|DeviceModel=Pixel 7|Mem=7812|HeartBeat"},
        {"no device id", noId, "Login", "",
         "UTC=2025-3-7 09:05:02|Version=1.2.0|ID=test|SystemLanguage=English|IP=10.0.0.5|DeviceModel=Pixel 7"
         "|Mem=7812|Login"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HttpManager::FormatLogRecord(c.facts, c.title, c.content), c.record) << c.name;

    EXPECT_EQ(HttpManager::SystemLanguageName("zh"), "ChineseSimplified");
    EXPECT_EQ(HttpManager::SystemLanguageName("en"), "English");
    EXPECT_EQ(HttpManager::Platform(), "android");
}

TEST_F(HttpManagerTest, IdenticalLogUrlsAreBothSent) {
    http->SendLogin();
    http->SendLogin();  // same second, same record, same URL
    EXPECT_EQ(http->PendingCount(), 2u);
    ASSERT_TRUE(RunUntil([&] { return server.RequestCount() == 2 && http->PendingCount() == 0; }));
    const auto requests = server.Requests();
    EXPECT_EQ(requests[0].target, requests[1].target);
}

TEST_F(HttpManagerTest, VersionCheckGoesOutOnceWhileInFlightAndItsAnswerStartsTheGame) {
    // The real game manager holds the connecting indicator the answer hides. Its object stays
    // inactive: only its fields take part here.
    GameObject* managerObject = engine.world.CreateObject("HeroGameManager");
    managerObject->SetActive(false);
    HeroGameManager* gm = managerObject->AddComponent<HeroGameManager>();
    gm->_homeConnecting = connecting;
    gm->BindHttp(*http);  // as start-up does: the reply hides the game manager's indicator
    http->initGame = [this] { ++initGameCalls; };
    server.SetReply("/config/", HttpTestReply::Answer(200, "{\"ok\":1}"));

    http->SendCheckVersion();
    http->SendCheckVersion();  // before any answer: the same request, not sent again
    const std::string url = server.Url(
        "/config/?client=" + HttpClient::PercentEncode(DeviceInfo::AppVersion()) + "&cfg=1&platform=android");
    EXPECT_EQ(http->evtMap, (std::map<std::string, WebEvent>{{url, WebEvent::CHECK_VERSION}}));
    EXPECT_EQ(http->PendingCount(), 1u);

    // The answer: indicator hidden, the game entered, "Login" sent.
    ASSERT_TRUE(RunUntil([&] { return server.RequestCount() == 2 && http->PendingCount() == 0; }));
    const auto checks = RequestsTo("/config/");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(server.Url(checks[0].target), url);
    EXPECT_EQ(initGameCalls, 1);
    EXPECT_FALSE(connecting->activeSelf());
    EXPECT_TRUE(http->evtMap.empty());
    const auto logs = RequestsTo("/log/");
    ASSERT_EQ(logs.size(), 1u);
    const std::string login = DecodedRecord(logs[0]);
    EXPECT_EQ(login.substr(login.rfind('|')), "|Login");

    // Once answered, the URL is free again.
    http->SendCheckVersion();
    ASSERT_TRUE(RunUntil([&] { return initGameCalls == 2 && http->PendingCount() == 0; }));
    EXPECT_EQ(RequestsTo("/config/").size(), 2u);
}

TEST_F(HttpManagerTest, FailedVersionCheckIsLoggedAndLeavesTheGameWaiting) {
    test::ClosedPort closed;
    struct Case {
        const char* name;
        std::string base;
    };
    const Case cases[] = {
        {"server answers 500", server.Url("/")},
        {"connection refused", closed.Url("/")},
    };
    server.SetReply("/config/", HttpTestReply::Answer(500, "down"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        http->base_url = c.base;
        const std::size_t before = server.RequestCount();
        http->SendCheckVersion();
        ASSERT_TRUE(RunUntil([&] { return http->PendingCount() == 0; }));
        RunFrames(3);

        const auto errors = log.Messages(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        // The query values never reach the log.
        const std::string url = c.base + "config/?client=***&cfg=***&platform=***";
        EXPECT_EQ(errors[0].rfind("网络错误:", 0), 0u) << errors[0];
        EXPECT_GT(errors[0].size(), std::string("网络错误:").size() + url.size() + 6)
            << "carries the error text";
        EXPECT_EQ(errors[0].substr(errors[0].size() - url.size() - 6), " addr:" + url);
        EXPECT_TRUE(http->evtMap.empty());
        EXPECT_EQ(initGameCalls, 0);
        EXPECT_TRUE(connecting->activeSelf());
        EXPECT_LE(server.RequestCount(), before + 1) << "no Login after a failed check";
    }
}

TEST_F(HttpManagerTest, RefusedLogRequestsAreDroppedAndFramesRunOn) {
    test::ClosedPort closed;
    http->base_url = closed.Url("/");
    LogCapture log;
    http->SendLogin();
    http->SendHeartBeat();
    http->SendFailed();
    EXPECT_EQ(http->PendingCount(), 3u);

    ASSERT_TRUE(RunUntil([&] { return http->PendingCount() == 0; }));
    const int updatesBefore = counter->updates;
    RunFrames(10);
    EXPECT_EQ(counter->updates, updatesBefore + 10) << "every frame ran its update pass";
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty()) << "a failing log request is dropped silently";
    EXPECT_TRUE(log.Messages(LogLevel::Warning).empty());
    EXPECT_TRUE(http->evtMap.empty());
}

TEST_F(HttpManagerTest, SilentServerNeverHoldsUpFramesOrAnswers) {
    server.SetReply(HttpTestReply::Never());
    LogCapture log;
    http->SendCheckVersion();
    http->SendHeartBeat();
    ASSERT_TRUE(RunUntil([&] { return server.RequestCount() == 2; }));

    const int updatesBefore = counter->updates;
    RunFrames(200);
    EXPECT_EQ(counter->updates, updatesBefore + 200);
    EXPECT_EQ(http->PendingCount(), 2u);
    EXPECT_EQ(http->evtMap.size(), 1u) << "the check stays in flight";
    EXPECT_EQ(initGameCalls, 0);
    EXPECT_TRUE(connecting->activeSelf());
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty());

    // A second check while the first hangs is not sent.
    http->SendCheckVersion();
    RunFrames(5);
    EXPECT_EQ(RequestsTo("/config/").size(), 1u);
}

TEST_F(HttpManagerTest, DeactivatingTheManagerForgetsItsRequests) {
    server.SetReply(HttpTestReply::Never());
    http->SendCheckVersion();
    ASSERT_TRUE(RunUntil([&] { return server.RequestCount() == 1; }));

    http->gameObject().SetActive(false);
    RunFrames(2);
    EXPECT_TRUE(http->evtMap.empty()) << "no stale entry blocks the next check";
    EXPECT_EQ(http->PendingCount(), 0u);

    http->gameObject().SetActive(true);
    http->SendCheckVersion();
    ASSERT_TRUE(RunUntil([&] { return server.RequestCount() == 2; }));
    EXPECT_EQ(initGameCalls, 0);
}

TEST_F(HttpManagerTest, DestroyingTheManagerWithRequestsInFlightIsSafe) {
    server.SetReply(HttpTestReply::Never());
    http->SendCheckVersion();
    http->SendLogin();
    ASSERT_TRUE(RunUntil([&] { return server.RequestCount() == 2; }));
    engine.world.Destroy(&http->gameObject());
    RunFrames(3);
    EXPECT_EQ(HttpManager::Instance(), nullptr);
    EXPECT_EQ(initGameCalls, 0);
}

TEST_F(HttpManagerTest, EmptyBaseUrlTurnsTelemetryOff) {
    http->base_url.clear();
    LogCapture log;
    http->SendLogin();
    http->SendHeartBeat();
    http->SendEnterStage();
    http->SendPhaseClear();
    http->SendVictory();
    http->SendFailed();
    http->SendQuitStage();
    http->SendLog("Custom", "x=1");
    http->SendCheckVersion();
    http->SendCheckVersion();
    EXPECT_EQ(http->PendingCount(), 0u);
    RunFrames(3);

    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(http->PendingCount(), 0u);
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    EXPECT_EQ(lines[0].message, "Telemetry is off: no telemetry URL is set");
    // Nobody can answer the version check, so the game does not wait for it.
    EXPECT_EQ(initGameCalls, 1);
    EXPECT_FALSE(connecting->activeSelf());
}

TEST_F(HttpManagerTest, LogLinesCarryNoCredentialsQueryValuesOrDeviceId) {
    LogCapture log;
    http->base_url = "http://agent:s3cr3tpass@127.0.0.1:" + std::to_string(server.Port()) + "/";
    server.SetReply("/config/", HttpTestReply::Answer(500, "down"));
    http->SendLogin();
    http->SendCheckVersion();
    ASSERT_TRUE(RunUntil([&] { return http->PendingCount() == 0; }));
    ASSERT_TRUE(server.WaitForRequests(2));
    const std::string deviceId = Trimmed(test::ReadFile(data.Path() / "device_id"));
    ASSERT_FALSE(deviceId.empty());
    // The server still got the record with the id in it...
    EXPECT_NE(DecodedRecord(RequestsTo("/log/").at(0)).find("|ID=" + deviceId + "|"), std::string::npos);
    // ...but no log line names the password, the id or a query value.
    const std::vector<LogLine> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    bool sawLogUrl = false;
    for (const LogLine& line : lines) {
        SCOPED_TRACE(line.message);
        EXPECT_EQ(line.message.find("s3cr3tpass"), std::string::npos);
        EXPECT_EQ(line.message.find("agent"), std::string::npos);
        EXPECT_EQ(line.message.find(deviceId), std::string::npos);
        EXPECT_EQ(line.message.find("UTC%3D"), std::string::npos);
        EXPECT_EQ(line.message.find("cfg=1"), std::string::npos);
        if (line.message == "http://***@127.0.0.1:" + std::to_string(server.Port()) + "/log/?data=***")
            sawLogUrl = true;
    }
    EXPECT_TRUE(sawLogUrl) << "the log request is still logged, redacted";
    // Once known, the id is masked in any later line, not only inside URLs.
    LogCapture later;
    Log::Infof("device {} ready", deviceId);
    EXPECT_EQ(later.Messages(LogLevel::Info), std::vector<std::string>{"device *** ready"});
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u) << "the failed check";
}

TEST_F(HttpManagerTest, AnEndlessAnswerFailsTheCheckInsteadOfGrowingForever) {
    LogCapture log;
    server.SetReply("/config/", HttpTestReply::Endless());
    http->SendCheckVersion();
    ASSERT_TRUE(RunUntil([&] { return http->PendingCount() == 0; }));
    const auto errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("网络错误:the answer is larger than 65536 bytes addr:", 0), 0u) << errors[0];
    EXPECT_EQ(initGameCalls, 0);
    EXPECT_TRUE(http->evtMap.empty());
}

TEST_F(HttpManagerTest, TheLastRecordIsDeliveredBeforeTheRunEnds) {
    http->currentLevelId = [] { return std::int64_t{3}; };
    http->currentWave = [] { return 5; };
    http->SendVictory();
    // No frame runs any more: the run has ended and only the wait at its end moves the request.
    EXPECT_TRUE(http->DeliverBeforeExit());
    ASSERT_EQ(server.RequestCount(), 1u);
    const std::string record = DecodedRecord(server.Requests().at(0));
    EXPECT_NE(record.find("|Stage|Victory|StageId=3|Phase=5"), std::string::npos) << record;
    EXPECT_EQ(http->PendingCount(), 0u);
    EXPECT_TRUE(http->DeliverBeforeExit()) << "nothing left: nothing to wait for";
}

TEST_F(HttpManagerTest, ASilentServerHoldsTheEndOfTheRunNoLongerThanTheBound) {
    server.SetReply(HttpTestReply::Never());
    http->SendFailed();
    ASSERT_TRUE(RunUntil([&] { return server.RequestCount() == 1; }));
    // The wait reads this clock: every look at it moves it on by 100 ms.
    const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    auto now = start;
    int reads = 0;
    auto clock = [&] {
        ++reads;
        now += std::chrono::milliseconds(100);
        return now;
    };
    LogCapture log;
    // Asked for ten seconds, it waits two at most.
    EXPECT_FALSE(http->DeliverBeforeExit(std::chrono::seconds(10), clock));
    const auto waited = now - start;
    EXPECT_GE(waited, HttpManager::kExitWaitLimit);
    EXPECT_LE(waited, HttpManager::kExitWaitLimit + std::chrono::milliseconds(100));
    EXPECT_LE(reads, 21);
    EXPECT_EQ(http->PendingCount(), 0u) << "the unanswered request is dropped";
    EXPECT_TRUE(log.ContainsText("dropped"));
}

}  // namespace
}  // namespace cb
