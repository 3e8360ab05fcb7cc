#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/ComponentTypes.h"
#include "app/HeroGameManager.h"
#include "battle/level/HeroLevelManager.h"
#include "config/HeroDataManager.h"
#include "config/ResourceManager.h"
#include "platform/app/Engine.h"
#include "platform/app/Settings.h"
#include "platform/log/Log.h"
#include "services/HttpManager.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace cb {
namespace {

class GameManagerTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterGameComponentTypes();
        root = engine.world.CreateBuildingObject("GameManager");
        engine.world.DontDestroyOnLoad(root);
        root->AddComponent<Const>();
        root->AddComponent<ResourceManager>()->Configure(CB_ARCHIVE_PATH, data.Path().string(), Settings{});
        dm = root->AddComponent<HeroDataManager>();
        dm->dataFolder = data.Path().string();
        http = root->AddComponent<HttpManager>();
        http->base_url = server.Url("/");
        http->dataFolder = data.Path();
        gm = root->AddComponent<HeroGameManager>();
        gm->onStartupFailed = [this](const std::string& what) { failure = what; };
    }
    void Start() { engine.world.FinishBuilding(root); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60);
    }
    // Requests only move while frames run (the client is polled on the frame loop): run frames until
    // the server has seen `count` requests titled `title`, giving up after a few seconds.
    void FramesUntilSent(const std::string& title, size_t count) {
        for (int i = 0; i < 5000 && Sent(title) < count; ++i) {
            engine.Frame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Runs frames until every request started so far has reached the server and been answered,
    // so a count taken afterwards misses none still in flight.
    void FramesUntilNothingInFlight() {
        for (int i = 0; i < 5000 && http->PendingCount() > 0; ++i) {
            engine.Frame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(http->PendingCount(), 0u) << "requests never finished";
    }
    size_t Sent(const std::string& title) {
        size_t n = 0;
        for (auto& r : server.Requests())
            if (test::PercentDecode(r.target).find(title) != std::string::npos) ++n;
        return n;
    }

    test::TempDir data;
    test::HttpTestServer server;
    Engine engine;
    GameObject* root = nullptr;
    HeroDataManager* dm = nullptr;
    HttpManager* http = nullptr;
    HeroGameManager* gm = nullptr;
    std::string failure;
};

TEST_F(GameManagerTest, FirstRunGoesStraightIntoTheBattleAndSavesTheGameCountFirst) {
    Start();
    EXPECT_FALSE(gm->OK);
    Frames(5);
    ASSERT_TRUE(gm->OK) << failure;
    EXPECT_EQ(gm->_gameScene, GameScene::GAME_SCENE);
    EXPECT_EQ(gm->HeroID, 1);
    EXPECT_EQ(gm->MapID, 1);
    EXPECT_EQ(gm->SelectMapIndex, 0) << "empty stage list";
    EXPECT_EQ(dm->m_gameData.gameCount, 1);
    // Saved at once: a second record on the same store reads 1.
    auto store = PreferenceStore::Open((data.Path() / "prefs.db").string(), nullptr);
    EXPECT_EQ(store->GetInt(GameRecordKeys::gameCount), 1);
    FramesUntilSent("Login", 1);
    EXPECT_EQ(Sent("Login"), 1u);
}

TEST_F(GameManagerTest, TheEnteredBattleAnswersTheCurrentStageLookups) {
    gm->launchStage = 2;
    Start();
    HeroLevelManager* level = nullptr;
    for (int i = 0; i < 600; ++i) {
        Frames(1);
        level = HeroLevelManager::Instance();
        if (level && level->CurrentLevelState == LevelStates::Prepare) break;
    }
    ASSERT_NE(level, nullptr) << failure;
    ASSERT_EQ(level->CurrentLevelState, LevelStates::Prepare) << failure;
    EXPECT_EQ(level->CurrentLevelId, 2);
    // The stage row and its spawn schedule, as the battle's parts look them up.
    const Stage* stage = dm->GetCurrentLevelConfig();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->ID, 2);
    EXPECT_EQ(level->CurrentLevelName, stage->Prefab);
    const std::vector<MonsterGroup> groups = dm->GetLevelRefreshConfig();
    ASSERT_FALSE(groups.empty());
    for (const MonsterGroup& g : groups) EXPECT_EQ(g.MapID, 2) << g.ID;
    // They follow the stage the game manager holds (the home screen's choice).
    gm->MapID = 3;
    ASSERT_NE(dm->GetCurrentLevelConfig(), nullptr);
    EXPECT_EQ(dm->GetCurrentLevelConfig()->ID, 3);
    EXPECT_EQ(dm->GetLevelRefreshConfig().front().MapID, 3);
}

TEST_F(GameManagerTest, ThePlayerRecordResetsTheStageChoiceThroughTheGameManager) {
    Start();
    Frames(5);
    ASSERT_TRUE(gm->OK);
    gm->InitGame();
    ASSERT_TRUE(dm->m_gameData.onStageChoiceReset) << "entering a scene binds the record's reset";
    gm->SelectMapIndex = 1;
    dm->m_gameData.onStageChoiceReset();
    EXPECT_EQ(gm->SelectMapIndex, -1) << "the next home screen starts from the newest stage";
}

TEST_F(GameManagerTest, StageChoiceFollowsTheUnlockedListAndRestartsDoNotLoadAgain) {
    // The home screen's version check, whose answer sends a Login of its own, counts as done for
    // this run (the connecting indicator's tests cover it).
    http->versionCheckStarted = true;
    Start();
    Frames(5);
    ASSERT_TRUE(gm->OK);
    dm->m_gameData.unlockStageStates = {110, 205, 305};
    gm->SelectMapIndex = -1;
    gm->_gameScene = GameScene::START_SCENE;
    gm->InitGame();
    EXPECT_EQ(gm->MapID, 3);
    EXPECT_EQ(gm->SelectMapIndex, 2);
    gm->SelectMapIndex = 1;
    gm->InitGame();
    EXPECT_EQ(gm->MapID, 2);

    // A player who has played but has no stage entry (an emptied list): the first stage.
    dm->m_gameData.unlockStageStates.clear();
    for (int32_t stale : {-1, 2}) {
        SCOPED_TRACE(testing::Message() << "stage choice " << stale);
        gm->MapID = 7;
        gm->SelectMapIndex = stale;
        gm->InitGame();
        EXPECT_EQ(gm->MapID, 1);
        EXPECT_EQ(gm->SelectMapIndex, 0);
    }
    dm->m_gameData.unlockStageStates = {110, 205, 305};

    LogCapture log;
    gm->StartGame();  // after a scene load: no second archive copy, no second login
    Frames(3);
    EXPECT_FALSE(log.ContainsText("unfinished copies of the archive"));
    FramesUntilSent("Login", 1);
    Frames(2);
    FramesUntilNothingInFlight();
    EXPECT_EQ(Sent("Login"), 1u);
}

TEST_F(GameManagerTest, HeartbeatFollowsTheGameClock) {
    Start();
    Frames(5);
    ASSERT_TRUE(gm->OK);
    engine.clock.SetTimeScale(0);
    Frames(60 * 70);
    FramesUntilNothingInFlight();
    EXPECT_EQ(Sent("HeartBeat"), 0u) << "a paused clock sends nothing";
    engine.clock.SetTimeScale(1);
    Frames(60 * 60);
    FramesUntilSent("HeartBeat", 1);
    FramesUntilNothingInFlight();
    EXPECT_EQ(Sent("HeartBeat"), 1u);
}

TEST_F(GameManagerTest, AdsGrantAtOnce) {
    EXPECT_TRUE(gm->AdReady()) << "even before start-up";
    for (const char* channel : {"Collect Box", "LockShop", "Recommend"}) {
        bool granted = false;
        gm->PlayAd([&] { granted = true; }, channel);
        EXPECT_TRUE(granted) << channel;
    }
}

TEST(GameManagerStartup, AnUnreadableArchiveEndsStartUpInsteadOfWaiting) {
    test::TempDir data;
    Engine engine;
    RegisterGameComponentTypes();
    GameObject* root = engine.world.CreateBuildingObject("GameManager");
    root->AddComponent<ResourceManager>()->Configure(data.File("none.pakvoab"), data.Path().string(),
                                                     Settings{});
    root->AddComponent<HeroDataManager>();
    auto* gm = root->AddComponent<HeroGameManager>();
    std::string failure;
    gm->onStartupFailed = [&](const std::string& what) { failure = what; };
    engine.world.FinishBuilding(root);
    for (int i = 0; i < 10 && failure.empty(); ++i) engine.Frame(1.0 / 60);
    EXPECT_NE(failure.find("none.pakvoab"), std::string::npos) << failure;
    EXPECT_FALSE(gm->OK);
}

}  // namespace
}  // namespace cb
