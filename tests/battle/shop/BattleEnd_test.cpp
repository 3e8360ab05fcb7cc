// The end of a battle without its dialog: the result committed to the saved record, once, and the
// way back to the start scene.
#include <gtest/gtest.h>

#include "battle/level/BattleEnd.h"
#include "battle/shop/ShopBattle.h"
#include "platform/log/Log.h"

namespace cb::test {
namespace {

TEST(BattleEnd, ResultIsCommittedToTheSavedRecord) {
    struct Case {
        const char* name;
        bool isWin;
        int32_t level;  // the wave being played when the battle ended
        const char* clearGold;
        const char* clearExp;
        int32_t gold, exp;  // what the battle pays
        std::vector<int32_t> states;
        bool unlocked;
        int32_t selectMapIndex;
    };
    const Case cases[] = {
        {"defeat in wave 1", false, 1, "50|10", "20|8", 50, 20, {100}, false, 0},
        {"defeat in wave 4", false, 4, "50|10", "0|0", 80, 0, {100}, false, 0},
        {"victory after wave 10", true, 10, "60|25", "0|5", 310, 50, {111, 200}, true, -1},
    };
    for (const Case& c : cases) {
        BattleTables t = BattleTables::Content();
        {
            nlohmann::json& r = t.Row("Stage", 1);
            r["ClearGold"] = c.clearGold;
            r["ClearExp"] = c.clearExp;
        }
        BattleWorld w(ShopBattle(t));
        w.gameRecord().gold = 100;
        w.gameRecord().exp = 7;
        w.game->SelectMapIndex = 0;
        w.level->wave = c.level;
        w.levelRecord().stage = 100 + c.level;

        const BattleResult shown = BattleEnd::Compute(c.isWin);
        EXPECT_EQ(shown.level, c.level) << c.name;
        EXPECT_EQ(shown.stageId, 1) << c.name;
        EXPECT_EQ(shown.rewards.gold, c.gold) << c.name;
        EXPECT_EQ(shown.rewards.exp, c.exp) << c.name;
        EXPECT_FALSE(shown.committed) << c.name;
        EXPECT_EQ(w.gameRecord().gold, 100) << c.name;  // showing changes nothing

        const BattleResult done = BattleEnd::Commit(c.isWin);
        EXPECT_TRUE(done.committed) << c.name;
        EXPECT_EQ(done.newStageUnlocked, c.unlocked) << c.name;
        EXPECT_EQ(w.gameRecord().gold, 100 + c.gold) << c.name;
        EXPECT_EQ(w.gameRecord().exp, 7 + c.exp) << c.name;
        EXPECT_EQ(w.gameRecord().unlockStageStates, c.states) << c.name;
        EXPECT_EQ(w.game->SelectMapIndex, c.selectMapIndex) << c.name;

        // Saved: a record read back from the store has it all.
        GameRecord reloaded(w.prefs.get());
        ASSERT_TRUE(reloaded.Load());
        EXPECT_EQ(reloaded.gold, 100 + c.gold) << c.name;
        EXPECT_EQ(reloaded.exp, 7 + c.exp) << c.name;
        EXPECT_EQ(reloaded.unlockStageStates, c.states) << c.name;

        // The dialog and the autoplay player may both reach the commit: the battle pays once.
        LogCapture log;
        const BattleResult again = BattleEnd::Commit(c.isWin);
        EXPECT_EQ(again.rewards.gold, c.gold) << c.name;
        EXPECT_EQ(w.gameRecord().gold, 100 + c.gold) << c.name;
        EXPECT_EQ(w.gameRecord().exp, 7 + c.exp) << c.name;
        EXPECT_TRUE(log.ContainsText("not added again")) << c.name;
    }
}

TEST(BattleEnd, ReturnGoesHomeThroughTheStartScene) {
    BattleWorld w(ShopBattle());
    w.engine.scenes.SetSource([](const std::string& name) -> std::optional<std::string> {
        if (name == "StartScene")
            return std::string(R"({ "name": "StartScene", "objects": [ { "name": "Main" } ] })");
        return std::nullopt;
    });
    w.game->OK = true;  // start-up has run: StartGame enters the current scene
    w.game->_gameScene = GameScene::GAME_SCENE;
    w.gameRecord().unlockStageStates = {110, 200};
    w.level->wave = 10;
    w.levelRecord().stage = 110;
    w.levelRecord().gold = 40;
    w.levelRecord().goldStore = 9;

    LogCapture log;
    const BattleResult result = BattleEnd::Finish(true);
    EXPECT_TRUE(result.committed);
    EXPECT_EQ(w.levelRecord().stage, 0);
    EXPECT_EQ(w.levelRecord().gold, 0);
    EXPECT_EQ(w.levelRecord().goldStore, 0);
    EXPECT_EQ(w.game->_gameScene, GameScene::START_SCENE);
    EXPECT_NE(HeroLevelManager::Instance(), nullptr);  // the scene changes at the end of the frame

    w.engine.Frame(1.0 / 60);
    EXPECT_EQ(w.engine.scenes.activeScene(), "StartScene");
    EXPECT_EQ(HeroLevelManager::Instance(), nullptr);
    EXPECT_EQ(HeroBattleShop::Instance(), nullptr);
    ASSERT_EQ(HeroGameManager::Instance(), w.game);
    EXPECT_TRUE(log.Contains("Entered scene StartScene"));
    // The victory asked the home screen for the newest stage.
    EXPECT_EQ(w.game->MapID, 2);
    EXPECT_EQ(w.game->SelectMapIndex, 1);
}

}  // namespace
}  // namespace cb::test
