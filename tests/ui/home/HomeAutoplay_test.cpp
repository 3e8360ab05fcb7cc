// The built-in player on the real home scene, acting only through taps: it chooses its stage in the
// stage select's carousel (the mini map, a card or an arrow, the select button) before it presses
// start, and it buys the supports its gold pays for — no more — on the support page. Each run stops
// as the start button hands the stage to the battle, before the battle scene loads.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/HeroGameManager.h"
#include "autoplay/AutoPlayer.h"
#include "platform/app/Engine.h"
#include "ui/home/HomeStageFixture.h"

namespace cb {
namespace {

using test::HomeStageWorld;

AutoPlayer* AddPlayer(HomeStageWorld& h) {
    AutoPlayer* p = h.w.engine.world.CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
    p->UseDriver(*h.w.driver);
    p->quitWhenDone = false;
    return p;
}

// Frames until the start button has handed a stage to the battle; the stage, or none.
std::optional<int32_t> PlayUntilStart(HomeStageWorld& h, int limit = 3600) {
    const bool started = h.FramesUntil([&] { return h.game->_gameScene == GameScene::GAME_SCENE; }, limit);
    if (!started) return std::nullopt;
    return h.game->MapID;
}

struct StageCase {
    const char* name;
    std::vector<int32_t> progress;  // the record's stage entries (stage id × 100 + next wave)
    int32_t shown;                  // the index the home page starts on
    int32_t played;                 // the stage the player starts
};

class PlayerStage : public ::testing::TestWithParam<StageCase> {};

TEST_P(PlayerStage, IsChosenInTheCarouselBeforeTheStartButton) {
    const StageCase& c = GetParam();
    HomeStageWorld h;
    h.record().unlockStageStates = c.progress;
    h.record().gold = 0;  // nothing to buy on the support page
    h.game->SelectMapIndex = c.shown;
    h.ShowHome();
    ASSERT_TRUE(h.page()->CurrentStageInfo);
    const int64_t before = h.page()->CurrentStageInfo->ID;
    AddPlayer(h);
    const std::optional<int32_t> started = PlayUntilStart(h);
    ASSERT_TRUE(started) << "the player pressed start";
    EXPECT_EQ(*started, c.played);
    ASSERT_TRUE(h.page()->CurrentStageInfo);
    EXPECT_EQ(h.page()->CurrentStageInfo->ID, c.played) << "the home page shows the stage started";
    EXPECT_FALSE(h.HomeNode("Home_Main_StageSelect")->activeSelf()) << "the stage select closed";
    if (before != c.played) {
        EXPECT_EQ(h.game->SelectMapIndex, c.played - 1) << "the choice came from the select button";
    }
}

INSTANTIATE_TEST_SUITE_P(Home, PlayerStage,
                         ::testing::Values(
                             // Stages 1 and 2 won, 3 open, the home page on stage 1: two cards to the right.
                             StageCase{"NewestStageTwoCardsAway", {111, 211, 301}, 0, 3},
                             // The home page on the newest stage already: the stage select is not opened.
                             StageCase{"NewestStageShownAlready", {111, 211, 301}, 2, 3},
                             // Stage 1 won: the next card.
                             StageCase{"NewestStageNextCard", {111, 201}, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SupportCase {
    const char* name;
    int32_t exp;   // account level 1 below 100, level 2 from 100
    int32_t gold;  // before the purchases
    // Support levels the player holds when it presses start (supports 1 and 4), and the gold left.
    int32_t levelOne, levelFour, goldLeft;
};

class PlayerSupports : public ::testing::TestWithParam<SupportCase> {};

TEST_P(PlayerSupports, AreBoughtOnlyAsFarAsTheGoldPays) {
    const SupportCase& c = GetParam();
    HomeStageWorld h;
    h.record().exp = c.exp;
    h.record().gold = c.gold;
    h.ShowHome();
    AutoPlayer* p = AddPlayer(h);
    ASSERT_TRUE(PlayUntilStart(h)) << "the player pressed start";
    auto level = [&](int32_t id) {
        const int32_t* l = h.record().supportInfos.Find(id);
        return l ? *l : 0;
    };
    EXPECT_EQ(level(1), c.levelOne);
    EXPECT_EQ(level(4), c.levelFour);
    EXPECT_EQ(h.record().gold, c.goldLeft);
    EXPECT_EQ(p->supportsBought, c.levelOne + c.levelFour);
    for (int32_t id : {2, 3, 5, 6, 7}) EXPECT_EQ(level(id), 0) << "support " << id;
}

// The first level of supports 1 and 4 costs 120; the second level of support 1 needs account
// level 3, support 4 account level 2.
INSTANTIATE_TEST_SUITE_P(Home, PlayerSupports,
                         ::testing::Values(SupportCase{"OneGoldShort", 0, 119, 0, 0, 119},
                                           SupportCase{"ExactlyThePrice", 0, 120, 1, 0, 0},
                                           SupportCase{"RichButOnlyOneOpen", 0, 5000, 1, 0, 4880},
                                           SupportCase{"TwoOpenGoldForOne", 100, 239, 1, 0, 119},
                                           SupportCase{"TwoOpenGoldForBoth", 100, 240, 1, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerSupports, NoneAreBoughtWhenTheyAreSwitchedOff) {
    HomeStageWorld h;
    h.record().gold = 5000;
    h.ShowHome();
    AutoPlayer* p = AddPlayer(h);
    p->buySupports = false;
    ASSERT_TRUE(PlayUntilStart(h)) << "the player pressed start";
    EXPECT_EQ(h.record().gold, 5000);
    EXPECT_EQ(p->supportsBought, 0);
    EXPECT_EQ(h.record().supportInfos.Find(1) ? *h.record().supportInfos.Find(1) : 0, 0);
}

}  // namespace
}  // namespace cb
