// The home screen's connecting indicator against a real HTTP server on 127.0.0.1: shown while the
// version check is out, hidden by its answer, which enters the game once more; once a run; handed
// to the game manager, through which the answer hides it; hidden at once without a telemetry
// server; out of the way when the check fails.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/HeroGameManager.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "services/HttpManager.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"
#include "ui/framework/UiFrameworkFixture.h"
#include "ui/home/Home_Connecting.h"

namespace cb {
namespace {

using test::HttpTestReply;
using test::HttpTestServer;
using test::UiFrameworkWorld;

class Connecting : public ::testing::Test {
protected:
    Connecting() {
        GameObject* go = w.engine.world.CreateObject("HttpManager");
        w.engine.world.DontDestroyOnLoad(go);
        http = go->AddComponent<HttpManager>();
        http->base_url = server.Url("/");
        http->dataFolder = dir.Path();
        http->clientSettings.useSystemProxy = false;  // a proxy must not catch 127.0.0.1
        http->initGame = [this] { ++initGameCalls; };
        // There is no game manager here to hand the indicator over.
        http->connectingIndicator = [this] { return Indicator(); };
    }
    GameObject* Indicator() {
        HeroUIManager* ui = HeroUIManager::Instance();  // the scene's own, also after a reload
        Transform* t = ui && ui->canvasRoot() ? ui->canvasRoot()->Find("Home/Home_Connecting") : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
    void Frame() {
        w.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Runs frames until `done` holds; the bound only keeps a broken client from hanging the run.
    bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 20000; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    size_t ChecksSent() const {
        size_t n = 0;
        for (const auto& r : server.Requests()) n += r.path == "/config/";
        return n;
    }

    HttpTestServer server;
    test::TempDir dir;
    UiFrameworkWorld w{"StartScene", "en"};
    HttpManager* http = nullptr;
    int initGameCalls = 0;
};

TEST_F(Connecting, ShownWhileTheCheckIsOutAndHiddenByItsAnswerOnceARun) {
    server.SetReply(HttpTestReply::Delayed(50, 200, "{}"));
    Frame();
    ASSERT_NE(Indicator(), nullptr);
    EXPECT_TRUE(Indicator()->activeSelf());
    EXPECT_TRUE(Indicator()->GetComponent<Home_Connecting>()->waiting());
    ASSERT_TRUE(RunUntil([&] { return initGameCalls == 1; }));
    EXPECT_FALSE(Indicator()->activeSelf());
    EXPECT_EQ(ChecksSent(), 1u);

    // The home screen after a battle does not ask again.
    w.engine.scenes.LoadScene("StartScene");
    Frame();
    EXPECT_FALSE(Indicator()->activeSelf());
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(ChecksSent(), 1u);
    EXPECT_EQ(initGameCalls, 1);
}

TEST_F(Connecting, HandedToTheGameManagerWhichHidesItOnTheAnswer) {
    GameObject* go = w.engine.world.CreateObject("HeroGameManager");
    w.engine.world.DontDestroyOnLoad(go);
    go->SetActive(false);  // its start-up does not run
    HeroGameManager* game = go->AddComponent<HeroGameManager>();
    game->BindHttp(*http);  // as start-up binds them: the answer hides what the game manager holds
    http->initGame = [this] { ++initGameCalls; };  // the scene is not entered again here
    server.SetReply(HttpTestReply::Delayed(50, 200, "{}"));
    Frame();
    ASSERT_NE(Indicator(), nullptr);
    EXPECT_EQ(game->_homeConnecting.Get(), Indicator());
    EXPECT_TRUE(Indicator()->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return initGameCalls == 1; }));
    EXPECT_FALSE(Indicator()->activeSelf());
}

TEST_F(Connecting, WithoutATelemetryServerItStaysHiddenAndAsksNobody) {
    http->base_url.clear();
    Frame();
    EXPECT_FALSE(Indicator()->activeSelf());
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(server.Requests().size(), 0u);
    EXPECT_EQ(initGameCalls, 0) << "the game was entered by the start-up, not by a check";
}

TEST_F(Connecting, AFailedCheckIsLoggedAndStepsAside) {
    LogCapture log;
    server.SetReply(HttpTestReply::Answer(500, "down"));
    Frame();
    EXPECT_TRUE(Indicator()->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return !Indicator()->activeSelf(); }));
    EXPECT_EQ(initGameCalls, 0);
    EXPECT_TRUE(log.ContainsText("网络错误:"));
    EXPECT_TRUE(log.Contains("The version check did not pass; the game goes on without it"));
}

}  // namespace
}  // namespace cb
