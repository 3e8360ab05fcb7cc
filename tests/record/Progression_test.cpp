// The progression rules on a record kept in a real preference store, with a small set of tables.
#include "app/HeroGameManager.h"
#include "platform/log/Log.h"
#include "platform/log/RepeatedLog.h"
#include "record/RecordFixture.h"

namespace cb {
namespace {

using test::MakeData;
using test::RecordTest;

// Stage 1: waves up to 11, rewards at 3 and 5 (the second without energy). Stage 2: one reward of a
// kind the record does not keep. Stage 3 has no progress rewards.
const char* kStages = R"({"Data": [
    {"ID": 1, "MaxPhase": 11, "Progress": "3|5", "ProgressReward": "1_0_500;3_0_5|2_0_30",
     "ClearGold": "60|25", "ClearExp": "20|8"},
    {"ID": 2, "MaxPhase": 12, "Progress": "4", "ProgressReward": "1_0_900;9_0_1",
     "ClearGold": "120", "ClearExp": "x|3"},
    {"ID": 3, "MaxPhase": 15, "Progress": "", "ProgressReward": ""}]})";

// Support 1: levels 0–3, prices 100/200/300, unlocked at account levels 1/2/3. Support 2 shows
// from account level 3 on. Support 5 lacks the row of its next level.
const char* kSupports = R"({"Data": [
    {"ID": 1, "SupportID": 1, "Lv": 0, "MaxLv": 3, "Price": 100, "UnlockPlayerLv": 1, "VisiblePlayerLv": 1},
    {"ID": 2, "SupportID": 1, "Lv": 1, "MaxLv": 3, "Price": 200, "UnlockPlayerLv": 2, "VisiblePlayerLv": 1},
    {"ID": 3, "SupportID": 1, "Lv": 2, "MaxLv": 3, "Price": 300, "UnlockPlayerLv": 3, "VisiblePlayerLv": 1},
    {"ID": 4, "SupportID": 1, "Lv": 3, "MaxLv": 3, "Price": 0, "UnlockPlayerLv": 4, "VisiblePlayerLv": 1},
    {"ID": 5, "SupportID": 2, "Lv": 0, "MaxLv": 1, "Price": 50, "UnlockPlayerLv": 3, "VisiblePlayerLv": 3},
    {"ID": 6, "SupportID": 2, "Lv": 1, "MaxLv": 1, "Price": 0, "UnlockPlayerLv": 3, "VisiblePlayerLv": 3},
    {"ID": 7, "SupportID": 5, "Lv": 0, "MaxLv": 2, "Price": 10, "UnlockPlayerLv": 9, "VisiblePlayerLv": 1}]})";

// Account levels: 1 below 100 exp, 2 below 300, 3 below 600, beyond that none.
const char* kAccountLevels = R"({"Data": [{"ID": 1, "UpgradeExp": 100}, {"ID": 2, "UpgradeExp": 300},
                                          {"ID": 3, "UpgradeExp": 600}]})";

// Gives each test a freshly loaded record and the three tables above. Rule methods take the tables
// as an argument, so a test can swap in its own set without touching the record. Unlocked stages
// are kept as stage * 100 + wave, so 104 is stage 1 with progress 4; a fresh record holds just
// 100.
class ProgressionTest : public RecordTest {
protected:
    // The override hides the base SetUp, so it has to be called explicitly, and first, before the
    // record is loaded.
    void SetUp() override {
        RecordTest::SetUp();
        data = MakeData({{"Stage", kStages}, {"Support", kSupports}, {"AccountLv", kAccountLevels}});
        record = Loaded();
    }

    // The record as the next start of the game reads it.
    GameRecord Stored() {
        // After the store is reopened, the record is pointed at the current store object, so a
        // test can keep changing `record` after calling this. The returned record is a separate
        // one; later changes to `record` do not show in it.
        Reopen();
        record.SetStore(store.get());
        return Loaded();
    }

    std::unique_ptr<HeroDataManager> data;
    GameRecord record;
};

// ---------------------------------------------------------------------------------------------
// Stage progress

TEST_F(ProgressionTest, ProgressOnlyRises) {
    // The return value tells whether a new stage was unlocked, not whether progress was saved:
    // this call returns false and still raises 100 to 104.
    EXPECT_FALSE(record.SaveStageProgress(1, 4, false, *data));
    EXPECT_EQ(record.unlockStageStates, std::vector<int32_t>{104});
    // Neither a lower wave nor an equal one changes the entry. The win at wave 4 unlocks nothing
    // either, because stage 1 needs wave 11.
    EXPECT_FALSE(record.SaveStageProgress(1, 3, false, *data));
    EXPECT_FALSE(record.SaveStageProgress(1, 4, true, *data));
    EXPECT_EQ(record.unlockStageStates, std::vector<int32_t>{104});
    // A stage without an entry records nothing.
    EXPECT_FALSE(record.SaveStageProgress(2, 5, true, *data));
    EXPECT_EQ(record.unlockStageStates, std::vector<int32_t>{104});
}

TEST_F(ProgressionTest, AVictoryAtTheLastWaveUnlocksTheNextStageOnce) {
    int choiceResets = 0;
    record.onStageChoiceReset = [&] { ++choiceResets; };

    // The two failing attempts run on copies, so that each starts from 100 and the final attempt
    // on `record` does too.
    GameRecord lost = record;
    // The last wave alone is not enough: progress rises to 111, but a defeat opens no stage.
    EXPECT_FALSE(lost.SaveStageProgress(1, 11, false, *data));
    EXPECT_EQ(lost.unlockStageStates, std::vector<int32_t>{111});
    EXPECT_EQ(choiceResets, 0);

    GameRecord shortWin = record;
    // A victory alone is not enough either, since wave 10 is below the MaxPhase of 11.
    EXPECT_FALSE(shortWin.SaveStageProgress(1, 10, true, *data));
    EXPECT_EQ(shortWin.unlockStageStates, std::vector<int32_t>{110});
    EXPECT_EQ(choiceResets, 0);

    // With both conditions met, stage 2 is appended as 200, which is stage 2 at wave 0, and the
    // choice callback fires.
    EXPECT_TRUE(record.SaveStageProgress(1, 11, true, *data));
    EXPECT_EQ(record.unlockStageStates, (std::vector<int32_t>{111, 200}));
    EXPECT_EQ(choiceResets, 1);

    // Progress may go past MaxPhase, here to 12. The entry for stage 2 keeps the unlock from
    // happening a second time.
    EXPECT_FALSE(record.SaveStageProgress(1, 12, true, *data));  // stage 2 is there already
    EXPECT_EQ(record.unlockStageStates, (std::vector<int32_t>{112, 200}));
    EXPECT_EQ(choiceResets, 1);
}

TEST_F(ProgressionTest, TheLastStageHasNothingToUnlockAndNoGameManagerIsNeeded) {
    record.unlockStageStates = {116, 216, 300};
    // Guards the premise of the test: with a game manager present, the calls below would not show
    // that the record works without one.
    ASSERT_EQ(HeroGameManager::Instance(), nullptr);
    // Wave 16 is past the MaxPhase of 15 and the battle is won, but the table has no stage 4, so
    // only the progress changes, from 300 to 316.
    EXPECT_FALSE(record.SaveStageProgress(3, 16, true, *data));
    EXPECT_EQ(record.unlockStageStates, (std::vector<int32_t>{116, 216, 316}));
    // Without a game manager an unlock still works.
    record.unlockStageStates = {100};
    EXPECT_TRUE(record.SaveStageProgress(1, 12, true, *data));
    EXPECT_EQ(record.unlockStageStates, (std::vector<int32_t>{112, 200}));
}

TEST_F(ProgressionTest, AStageAddedAfterTheLastOneWasWonOpensWithTheNextVictory) {
    // Stage 1 was won when it was the last stage; a later version adds stage 2.
    record.unlockStageStates = {112};
    // Wave 12 does not raise the stored 112, so the unlock check must not depend on progress
    // having risen. Otherwise such a player could not open stage 2 by winning again at that wave.
    EXPECT_TRUE(record.SaveStageProgress(1, 12, true, *data));
    EXPECT_EQ(record.unlockStageStates, (std::vector<int32_t>{112, 200}));
}

TEST_F(ProgressionTest, ProgressThatCannotBeEncodedIsRefused) {
    LogCapture log;
    // The wave has two decimal digits in the encoding. Wave 100 of stage 1 would give 200, which
    // reads as stage 2 at wave 0, and wave -1 would give 99, which belongs to stage 0.
    for (int32_t wave : {100, -1, 150}) {
        EXPECT_FALSE(record.SaveStageProgress(1, wave, true, *data)) << wave;
    }
    // Here the wave is fine, but the stage times 100 does not fit into an int32.
    EXPECT_FALSE(record.SaveStageProgress(std::numeric_limits<int32_t>::max(), 5, true, *data));
    EXPECT_EQ(record.unlockStageStates, std::vector<int32_t>{100});
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 4u);
    // 99 is the highest wave that can be encoded. It is also at or above MaxPhase, so the victory
    // opens stage 2 as usual.
    EXPECT_TRUE(record.SaveStageProgress(1, 99, true, *data));
    EXPECT_EQ(record.unlockStageStates, (std::vector<int32_t>{199, 200}));
}

TEST_F(ProgressionTest, BattleRewardsCountTheWavesPlayed) {
    const Stage& stage1 = *data->GetLevelConfig(1);
    struct Case {
        int32_t level;
        bool win;
        int32_t gold, exp;
    };
    // The first number of ClearGold and ClearExp is the base, the second is paid per wave. A
    // victory counts the current wave, a defeat only those before it: at wave 3 that is 60 + 25 *
    // 3 = 135 gold against 60 + 25 * 2 = 110. A defeat at wave 0 would count -1 waves and is held
    // at 0.
    const Case cases[] = {{3, true, 60 + 25 * 3, 20 + 8 * 3},
                          {3, false, 60 + 25 * 2, 20 + 8 * 2},
                          {1, false, 60, 20},
                          {0, false, 60, 20}};  // never negative waves
    for (const Case& c : cases) {
        BattleRewards r = GameRecord::ComputeBattleRewards(stage1, c.level, c.win);
        EXPECT_EQ(r.gold, c.gold) << c.level << c.win;
        EXPECT_EQ(r.exp, c.exp) << c.level << c.win;
    }
    // Stage 2: no per-wave gold; a broken base counts as 0 and says so.
    LogCapture log;
    // ClearGold "120" has no second number, so four waves add nothing. ClearExp "x|3" loses only
    // its base and still pays 3 * 4 = 12.
    BattleRewards r = GameRecord::ComputeBattleRewards(*data->GetLevelConfig(2), 4, true);
    EXPECT_EQ(r.gold, 120);
    EXPECT_EQ(r.exp, 12);
    EXPECT_TRUE(log.ContainsText("ClearExp"));
}

TEST_F(ProgressionTest, CommittingABattleResult) {
    int choiceResets = 0;
    record.onStageChoiceReset = [&] { ++choiceResets; };
    // Starting above zero shows that rewards are added to the balance: 10 + 100 + 200 = 310.
    record.gold = 10;
    // A defeat: the rewards, no progress, the stage choice kept.
    EXPECT_FALSE(record.CommitBattleResult({100, 30}, false, 1, 4, *data));
    EXPECT_EQ(choiceResets, 0);
    // A victory after wave 11: progress 12, stage 2 opens, the newest stage will be selected.
    EXPECT_TRUE(record.CommitBattleResult({200, 50}, true, 1, 11, *data));
    // Only the fact of a reset matters here, so the test accepts more than one call for a single
    // commit.
    EXPECT_GE(choiceResets, 1);

    GameRecord stored = Stored();
    EXPECT_EQ(stored.gold, 310);
    EXPECT_EQ(stored.exp, 80);
    EXPECT_EQ(stored.unlockStageStates, (std::vector<int32_t>{112, 200}));
}

// ---------------------------------------------------------------------------------------------
// Progress rewards

TEST_F(ProgressionTest, ProgressRewardsAreOfferedInTableOrder) {
    // A key is the stage and the progress point joined by an underscore. `rewards` receives three
    // keys: the one before the first unclaimed key, that key itself and the one after it, with an
    // empty text where there is no neighbour. `items` receives the reward of the middle key, split
    // at the semicolons. The result is 0 when the middle key can be claimed, -1 when it is not
    // reached yet and 1 when nothing is left to claim.
    std::vector<std::string> rewards, items;
    using Texts = std::vector<std::string>;

    // Stage 1 at wave 4: the first point (3) can be claimed.
    record.unlockStageStates = {104};
    EXPECT_EQ(record.CanGetProgressRewards(rewards, items, *data), 0);
    EXPECT_EQ(rewards, (Texts{"", "1_3", "1_5"}));
    EXPECT_EQ(items, (Texts{"1_0_500", "3_0_5"}));

    // Claiming moves the window on by one key, and it crosses from stage 1 to stage 2. The null
    // pointer means that the reward text is not wanted.
    ASSERT_TRUE(record.ClaimProgressReward("1_3", *data, nullptr));
    EXPECT_EQ(record.CanGetProgressRewards(rewards, items, *data), -1);  // 5 not reached at progress 4
    EXPECT_EQ(rewards, (Texts{"1_3", "1_5", "2_4"}));
    EXPECT_EQ(items, (Texts{"2_0_30"}));
    record.unlockStageStates = {105};
    // Progress has to be above the point, not equal to it: 105 does not release point 5, but 106
    // does. This fits the commit of a battle, where a victory at wave 11 stores progress 12.
    EXPECT_EQ(record.CanGetProgressRewards(rewards, items, *data), -1);
    record.unlockStageStates = {106};
    EXPECT_EQ(record.CanGetProgressRewards(rewards, items, *data), 0);

    // The last key: its stage is not unlocked yet.
    record.ComplateProgressReward("1_5");
    // The previous call only marked the key as claimed. With no entry for stage 2 the next key is
    // still shown, so the player can see what comes, but the result is -1.
    EXPECT_EQ(record.CanGetProgressRewards(rewards, items, *data), -1);
    EXPECT_EQ(rewards, (Texts{"1_5", "2_4", ""}));
    EXPECT_EQ(items, (Texts{"1_0_900", "9_0_1"}));
    // Progress 5 in stage 2 is above its point 4. The item of kind 9 is offered as it stands in
    // the table, even though the record does not keep that kind.
    record.unlockStageStates = {112, 205};
    EXPECT_EQ(record.CanGetProgressRewards(rewards, items, *data), 0);

    // Every key claimed: the last two, and 1.
    record.ComplateProgressReward("2_4");
    EXPECT_EQ(record.CanGetProgressRewards(rewards, items, *data), 1);
    EXPECT_EQ(rewards, (Texts{"1_5", "2_4", ""}));
    EXPECT_EQ(Stored().progressRewardsGeted, (Texts{"1_3", "1_5", "2_4"}));
}

TEST_F(ProgressionTest, ProgressRewardsWithFewKeysInTheTables) {
    std::vector<std::string> rewards, items;
    using Texts = std::vector<std::string>;
    // With no stages at all the result is the same as when everything is claimed, and the outputs
    // are still set to three empty keys and no items.
    auto none = MakeData({});
    EXPECT_EQ(record.CanGetProgressRewards(rewards, items, *none), 1);
    EXPECT_EQ(rewards, (Texts{"", "", ""}));
    EXPECT_TRUE(items.empty());

    auto one = MakeData(
        {{"Stage", R"({"Data": [{"ID": 1, "MaxPhase": 5, "Progress": "2", "ProgressReward": ""}]})"}});
    // Progress 3 is above the only point, 2, so the key can be claimed. A single key sits in the
    // middle slot and stays there after the claim.
    record.unlockStageStates = {103};
    EXPECT_EQ(record.CanGetProgressRewards(rewards, items, *one), 0);
    EXPECT_EQ(rewards, (Texts{"", "1_2", ""}));
    EXPECT_TRUE(items.empty());  // a point without a reward text
    // The starting value proves that a successful claim overwrites the text even when the reward
    // is empty.
    std::string text = "unset";
    ASSERT_TRUE(record.ClaimProgressReward("1_2", *one, &text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(record.CanGetProgressRewards(rewards, items, *one), 1);
    EXPECT_EQ(rewards, (Texts{"", "1_2", ""}));
}

TEST_F(ProgressionTest, ClaimingAProgressRewardGrantsItOnce) {
    // Progress 6 is above both points of stage 1, so each of them can be claimed below.
    record.unlockStageStates = {106};
    // Strength starts at the default maximum of 30, so the 5 units from the reward must lift it to
    // 35 without being cut.
    record.strength = 30;
    std::string text;
    ASSERT_TRUE(record.ClaimProgressReward("1_3", *data, &text));
    EXPECT_EQ(text, "1_0_500;3_0_5");
    EXPECT_EQ(record.gold, 500);
    EXPECT_EQ(record.strength, 35);  // beyond the maximum

    LogCapture log;
    // Each refusal logs one warning and grants nothing. The last key fails on its form, as it uses
    // a hyphen where the underscore belongs.
    EXPECT_FALSE(record.ClaimProgressReward("1_3", *data, &text));  // claimed already
    EXPECT_FALSE(record.ClaimProgressReward("2_4", *data, &text));  // stage 2 not unlocked
    EXPECT_FALSE(record.ClaimProgressReward("1_4", *data, &text));  // not a point of stage 1
    EXPECT_FALSE(record.ClaimProgressReward("7_3", *data, &text));  // no such stage
    EXPECT_FALSE(record.ClaimProgressReward("1-3", *data, &text));
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 5u);
    EXPECT_EQ(record.gold, 500);

    // The failed claims leave the record usable. The second reward is 30 diamonds, so gold stays
    // at 500.
    ASSERT_TRUE(record.ClaimProgressReward("1_5", *data, &text));
    GameRecord stored = Stored();
    EXPECT_EQ(stored.gold, 500);
    EXPECT_EQ(stored.diamond, 30);
    EXPECT_EQ(stored.strength, 35);
    EXPECT_EQ(stored.progressRewardsGeted, (std::vector<std::string>{"1_3", "1_5"}));
}

TEST_F(ProgressionTest, AMalformedRewardInTheTablesGrantsNothingAndStaysClaimable) {
    auto broken = MakeData(
        {{"Stage", R"({"Data": [{"ID": 1, "MaxPhase": 5, "Progress": "2", "ProgressReward": "1_0"}]})"}});
    // Point 2 is reached, so the refusal below can only come from the reward text, whose item
    // "1_0" lacks its amount. The key must not be marked as claimed, or the reward would be lost
    // once the table is corrected.
    record.unlockStageStates = {103};
    LogCapture log;
    EXPECT_FALSE(record.ClaimProgressReward("1_2", *broken, nullptr));
    EXPECT_TRUE(log.ContainsText("not well formed"));
    EXPECT_TRUE(record.progressRewardsGeted.empty());
    EXPECT_EQ(record.gold, 0);
}

TEST_F(ProgressionTest, ABadProgressPointIsSkippedAndLoggedTheOthersKeepTheirRewards) {
    // Each case gives the Progress text, the piece expected in the log, the window of keys, the
    // key to claim and the gold it must pay.
    struct Case {
        const char* progress;
        const char* bad;
        std::vector<std::string> offered;  // the three keys around the first unclaimed one
        const char* claim;
        int64_t gold;
    };
    using Texts = std::vector<std::string>;
    // Points and rewards are paired by position, so a bad piece has to leave a gap instead of
    // moving the later ones up. In "2|x|4" the point 4 is third and pays 400; if the gap closed it
    // would pay 200. An empty piece counts as bad, and so does a number with trailing characters
    // such as "4y".
    for (const Case& c : {Case{"2|x|4", "x", Texts{"", "1_2", "1_4"}, "1_4", 400},
                          Case{"|3|4", "", Texts{"", "1_3", "1_4"}, "1_3", 200},
                          Case{"2|3|4y", "4y", Texts{"", "1_2", "1_3"}, "1_3", 200}}) {
        auto stages =
            MakeData({{"Stage", std::string(R"({"Data": [{"ID": 1, "MaxPhase": 5, "Progress": ")") +
                                    c.progress + R"(", "ProgressReward": "1_0_100|1_0_200|1_0_400"}]})"}});
        GameRecord r = Loaded();
        r.gold = 0;
        r.progressRewardsGeted.clear();  // the cases share one store
        // Progress 5 is above every valid point in the cases, so keys can be claimed out of order:
        // the first case claims 1_4 while 1_2 is still open.
        r.unlockStageStates = {105};
        RepeatedLog::Flush();
        LogCapture log;
        std::vector<std::string> rewards, items;
        EXPECT_EQ(r.CanGetProgressRewards(rewards, items, *stages), 0) << c.progress;
        EXPECT_EQ(rewards, c.offered) << c.progress;
        EXPECT_TRUE(log.Contains(std::string("config: table Stage, ID 1, field Progress: piece \"") + c.bad +
                                 "\" is not a whole number; that position is empty"))
            << c.progress;
        ASSERT_TRUE(r.ClaimProgressReward(c.claim, *stages, nullptr)) << c.progress;
        EXPECT_EQ(r.gold, c.gold) << c.progress << ": the point keeps the reward at its position";
        RepeatedLog::Flush();
    }
}

TEST_F(ProgressionTest, RewardTexts) {
    // Kind 1 raises gold, 2 diamonds and 3 strength, here from 28 to 33 and so past the maximum.
    // The kinds 100 and 9 change none of these and do not make the text fail. An empty text also
    // succeeds and grants nothing.
    record.strength = 28;
    EXPECT_TRUE(record.ApplyReward("1_0_500;2_0_30;3_0_5;100_0_77;9_4_1"));
    EXPECT_EQ(record.gold, 500);
    EXPECT_EQ(record.diamond, 30);
    EXPECT_EQ(record.strength, 33);
    EXPECT_TRUE(record.ApplyReward(""));

    // A text that is not well formed grants none of its items.
    LogCapture log;
    // The first text begins with a valid item, yet gold stays at 500, so the whole text has to be
    // checked before anything is granted. A trailing semicolon also makes a text malformed,
    // because it leaves an empty last item.
    for (const char* text : {"1_0_500;2_0", "1_0_x", "1_0_5;", "1;2;3"}) {
        EXPECT_FALSE(record.ApplyReward(text)) << text;
    }
    EXPECT_EQ(record.gold, 500);
    EXPECT_EQ(record.diamond, 30);

    // Sums stop at the int32 limit.
    EXPECT_TRUE(record.ApplyReward("1_0_9999999999"));
    EXPECT_EQ(record.gold, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(Stored().gold, std::numeric_limits<int32_t>::max());
}

TEST_F(ProgressionTest, ClaimedKeysThatBreakTheEncodingAreRefused) {
    LogCapture log;
    // A claimed key must be exactly two whole numbers joined by one underscore. Each of these
    // breaks that rule, and each is logged once.
    for (const char* key : {"1_3|", "1", "", "a_b", "1_3_5"}) record.ComplateProgressReward(key);
    EXPECT_TRUE(record.progressRewardsGeted.empty());
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 5u);
}

// ---------------------------------------------------------------------------------------------
// Guides

TEST_F(ProgressionTest, GuideSteps) {
    // Asking about a step that was never seen adds it with the value 0 and saves it, so this query
    // is also a write.
    EXPECT_FALSE(record.QueryGuideComplated(GuideEnum::EQUIP));
    EXPECT_EQ(Stored().guideRecord.Find(GuideEnum::EQUIP) != nullptr, true);
    EXPECT_EQ(*record.guideRecord.Find(GuideEnum::EQUIP), 0);

    // Completion sets the value to 1, but only for a step that an earlier query has added. The
    // query above is therefore needed first.
    record.GuideComplated(GuideEnum::EQUIP);
    EXPECT_TRUE(record.QueryGuideComplated(GuideEnum::EQUIP));
    // A step never seen is not completed by GuideComplated.
    record.GuideComplated(GuideEnum::BUY_SLOT);
    EXPECT_FALSE(record.guideRecord.Contains(GuideEnum::BUY_SLOT));

    GameRecord stored = Stored();
    EXPECT_TRUE(stored.QueryGuideComplated(GuideEnum::EQUIP));
    // This query adds CHANGE_SLOT through the reloaded record and saves it to the reopened store.
    // That is where "3|0," in the text below comes from; without this line only "2|1," would be
    // there.
    EXPECT_FALSE(stored.QueryGuideComplated(GuideEnum::CHANGE_SLOT));
    EXPECT_EQ(store->GetString("GameRecord_guide"), "2|1,3|0,");
}

// ---------------------------------------------------------------------------------------------
// Account level and supports

TEST_F(ProgressionTest, AccountLevelFromExperience) {
    // UpgradeExp is the first value that no longer belongs to the level: 99 is level 1, 100 is
    // level 2. From 600 on no row matches and the result is 100000, which is above every
    // UnlockPlayerLv in these tables.
    const std::pair<int32_t, int32_t> cases[] = {{0, 1},   {99, 1},       {100, 2},
                                                 {599, 3}, {600, 100000}, {5000, 100000}};
    for (auto [exp, level] : cases) {
        record.exp = exp;
        EXPECT_EQ(record.GetCurrentAccountLevel(*data), level) << exp;
    }
}

TEST_F(ProgressionTest, SupportLevels) {
    // Reading the level of an unseen support adds it at level 0 and saves it, which also provides
    // the entry that upgrading needs.
    EXPECT_EQ(record.GetSupportLevel(1), 0);
    EXPECT_TRUE(Stored().supportInfos.Contains(1));

    // Upgrading needs an entry and a row for the next level.
    record.UpgradeSupport(2, *data);
    EXPECT_FALSE(record.supportInfos.Contains(2));
    // Three of the five calls raise the level, from 0 to 3; the other two find no row for level 4.
    // No gold or account level is needed here, since those conditions belong to BuySupport.
    for (int i = 0; i < 5; ++i) record.UpgradeSupport(1, *data);
    EXPECT_EQ(record.GetSupportLevel(1), 3);  // MaxLv 3: the table ends there
    EXPECT_EQ(*Stored().supportInfos.Find(1), 3);
}

TEST_F(ProgressionTest, TheSupportMarkShowsOnlyWhenAnUpgradeCanBeBought) {
    struct Case {
        const char* name;
        int32_t exp;
        int32_t gold;
        int32_t level1;  // support 1's level; support 2 stays at 0
        int32_t level2;
        bool expected;
    };
    // The row of the current level decides both the price and the account level needed. At level 2
    // the price is 300, so 250 gold is too little although the rows for levels 0 and 1 cost less.
    // Support 5 never sets the mark here, as it needs account level 9 and the cases reach 3 at
    // most.
    const Case cases[] = {
        {"level 0, price 100 affordable", 0, 100, 0, 0, true},
        {"level 0, one gold short", 0, 99, 0, 0, false},
        {"level 1 needs account level 2", 0, 1000, 1, 0, false},
        {"level 1 at account level 2", 100, 200, 1, 0, true},
        {"level 2 costs 300: the cheaper rows of lower levels do not count", 300, 250, 2, 1, false},
        {"support 1 at its maximum", 300, 1000, 3, 1, false},
        {"support 2 visible and unlocked at account level 3", 300, 50, 3, 0, true},
        {"support 2 at its maximum too", 300, 1000, 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything a purchase can change is set again in each round, because the rounds share
        // one record.
        record.exp = c.exp;
        record.gold = c.gold;
        record.supportInfos.Set(1, c.level1);
        record.supportInfos.Set(2, c.level2);
        // The mark is checked before buying, since a purchase changes gold and level. Both must
        // agree: the mark shows exactly when one of the two supports can be bought.
        EXPECT_EQ(record.CanUpgradeSupport(*data), c.expected);
        EXPECT_EQ(record.BuySupport(1, *data) || record.BuySupport(2, *data), c.expected);
    }
}

TEST_F(ProgressionTest, AHiddenSupportIsNotMarkedEvenWhenUnlockedAndAffordable) {
    // Support 3 is unlocked from account level 1 but shows only from level 3.
    data = MakeData({{"Stage", kStages},
                     {"Support", R"({"Data": [
        {"ID": 1, "SupportID": 3, "Lv": 0, "MaxLv": 1, "Price": 10, "UnlockPlayerLv": 1, "VisiblePlayerLv": 3},
        {"ID": 2, "SupportID": 3, "Lv": 1, "MaxLv": 1, "Price": 0, "UnlockPlayerLv": 1, "VisiblePlayerLv": 3}]})"},
                     {"AccountLv", kAccountLevels}});
    struct Case {
        int32_t exp;  // account level 1, 2, 3
        bool expected;
    };
    // The experience values give account levels 1, 2 and 3. Gold and the unlock level would allow
    // a purchase each time, so only visibility decides, and BuySupport has to respect it as well.
    for (const Case& c : {Case{0, false}, Case{100, false}, Case{300, true}}) {
        SCOPED_TRACE(testing::Message() << "exp " << c.exp);
        record.exp = c.exp;
        record.gold = 1000;
        record.supportInfos.Set(3, 0);
        EXPECT_EQ(record.CanUpgradeSupport(*data), c.expected);
        EXPECT_EQ(record.BuySupport(3, *data), c.expected);
    }
}

TEST_F(ProgressionTest, TheSupportMarkAddsUnseenSupportsAtLevelZero) {
    EXPECT_TRUE(record.supportInfos.empty());
    record.gold = 0;
    // Without gold nothing can be upgraded, but the check still adds and saves every support in
    // the table. That includes support 2, which is not visible at account level 1.
    EXPECT_FALSE(record.CanUpgradeSupport(*data));
    GameRecord stored = Stored();
    std::vector<int32_t> ids;
    for (const auto& [id, level] : stored.supportInfos) {
        ids.push_back(id);
        EXPECT_EQ(level, 0);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 5}));  // table order
}

TEST_F(ProgressionTest, BuyingASupportTakesThePriceOnlyWhenTheLevelRises) {
    // The two purchases cost 100 and 200: 350 falls to 250 and then to 50. The refused attempt
    // between them takes nothing.
    record.gold = 350;
    ASSERT_TRUE(record.BuySupport(1, *data));
    EXPECT_EQ(record.gold, 250);
    EXPECT_EQ(*record.supportInfos.Find(1), 1);
    EXPECT_FALSE(record.BuySupport(1, *data));  // level 1 needs account level 2
    record.exp = 100;
    ASSERT_TRUE(record.BuySupport(1, *data));
    EXPECT_EQ(record.gold, 50);

    // Support 5 has no row for level 1: nothing is taken.
    record.exp = 5000;
    record.gold = 1000;
    EXPECT_FALSE(record.BuySupport(5, *data));
    EXPECT_EQ(record.gold, 1000);
    // The refused purchase still leaves an entry for support 5 at level 0, which is why the
    // pointer can be read here.
    EXPECT_EQ(*record.supportInfos.Find(5), 0);

    GameRecord stored = Stored();
    EXPECT_EQ(*stored.supportInfos.Find(1), 2);
    EXPECT_EQ(stored.gold, 1000);
}

// ---------------------------------------------------------------------------------------------
// Gold, diamonds, experience, fight style

TEST_F(ProgressionTest, CurrenciesAndFightStyleAreSavedAtOnce) {
    record.AddGold(120);
    record.AddDiamond(7);
    record.AddExp(40);
    EXPECT_FALSE(record.SpendGold(121));
    // A negative price is refused, because subtracting it would add gold.
    EXPECT_FALSE(record.SpendGold(-1));
    EXPECT_TRUE(record.SpendGold(20));
    record.SetFightStyle(3);
    GameRecord stored = Stored();
    EXPECT_EQ(stored.gold, 100);
    EXPECT_EQ(stored.diamond, 7);
    EXPECT_EQ(stored.exp, 40);
    EXPECT_EQ(stored.styleId, 3);

    // AddGold accepts negative amounts and may go below zero. The sum stops at the lower int32
    // limit instead of wrapping around to a positive balance.
    record.AddGold(-std::numeric_limits<int64_t>::max());
    EXPECT_EQ(record.gold, std::numeric_limits<int32_t>::min());
}

// ---------------------------------------------------------------------------------------------
// Energy on the home screen

TEST_F(ProgressionTest, PayingForABattle) {
    // A battle costs 5 by default, so this is exactly enough for one; the second payment is
    // refused and strength does not go negative.
    record.strength = 5;
    ASSERT_TRUE(record.CanPayBattleCost());
    ASSERT_TRUE(record.PayBattleCost());
    EXPECT_EQ(record.strength, 0);
    EXPECT_FALSE(record.CanPayBattleCost());
    EXPECT_FALSE(record.PayBattleCost());
    EXPECT_EQ(Stored().strength, 0);
}

TEST_F(ProgressionTest, PayingFromFullStartsTheCountdownNow) {
    ASSERT_EQ(record.strength, 30);
    // If paying kept this old start, the next update would count 100010 / 360 = 277 whole
    // intervals and refill the energy at once. The countdown has to begin with the payment.
    record.strengthCountDownStart = Now() - 100000;  // full for a long time, the tick never ran
    Advance(10);
    ASSERT_TRUE(record.PayBattleCost());
    EXPECT_EQ(record.strengthCountDownStart, Now());
    EXPECT_EQ(record.UpdateStrength(), std::optional<int64_t>(360));
    EXPECT_EQ(record.strength, 25);
}

TEST_F(ProgressionTest, TheCountdownTicksOneUnitPerIntervalUpToTheMaximum) {
    record.strength = 28;
    record.strengthCountDownStart = Now();
    // The result is the number of seconds until the next unit: 360 at the start and 360 - 235 =
    // 125 after the first advance. The call that pays a unit returns 0, and the one after it shows
    // the new countdown.
    EXPECT_EQ(record.UpdateStrength(), std::optional<int64_t>(360));
    Advance(235);
    EXPECT_EQ(record.UpdateStrength(), std::optional<int64_t>(125));
    Advance(125);
    EXPECT_EQ(record.UpdateStrength(), std::optional<int64_t>(0));
    EXPECT_EQ(record.strength, 29);
    EXPECT_EQ(record.strengthCountDownStart, Now());
    EXPECT_EQ(Stored().strength, 29);

    // 29 of 30 with the countdown expired: 30, and the countdown restarts from now.
    Advance(400);
    // One interval fits into 400 seconds and fills the record to 30. The 40 seconds left over are
    // dropped, because nothing is being waited for at the maximum.
    EXPECT_EQ(record.UpdateStrength(), std::optional<int64_t>(0));
    EXPECT_EQ(record.strength, 30);
    EXPECT_EQ(record.strengthCountDownStart, Now());
    // Full: no countdown, and its start follows the clock.
    Advance(50);
    // An empty result means that no countdown runs, unlike 0, which means that a unit has just
    // been paid.
    EXPECT_EQ(record.UpdateStrength(), std::nullopt);
    EXPECT_EQ(record.strengthCountDownStart, Now());
}

TEST_F(ProgressionTest, ALongStallPaysEveryIntervalAndCarriesTheRest) {
    record.strength = 10;
    record.strengthCountDownStart = Now();
    Advance(1000);
    // 1000 seconds hold two intervals of 360 with 280 left, so strength rises from 10 to 12. The
    // start is set 280 seconds back to keep that remainder, and the next call returns 360 - 280 =
    // 80.
    EXPECT_EQ(record.UpdateStrength(), std::optional<int64_t>(0));
    EXPECT_EQ(record.strength, 12);
    EXPECT_EQ(record.strengthCountDownStart, Now() - 280);
    EXPECT_EQ(record.UpdateStrength(), std::optional<int64_t>(80));
    EXPECT_EQ(record.strength, 12);
}

TEST_F(ProgressionTest, TheCountdownRestartsWhenTheClockGoesBack) {
    record.strength = 10;
    record.strengthCountDownStart = Now() + 86400;  // saved by a clock a day ahead
    // A start in the future would otherwise hold back energy for a day longer. The countdown
    // begins again from now, pays nothing for the jump, and the corrected start is saved.
    EXPECT_EQ(record.UpdateStrength(), std::optional<int64_t>(360));
    EXPECT_EQ(record.strength, 10);
    EXPECT_EQ(record.strengthCountDownStart, Now());
    EXPECT_EQ(Stored().strengthCountDownStart, Now());
}

TEST_F(ProgressionTest, EnergyFollowsTheConstantsInForce) {
    HeroGameManager gm;
    Const constants;
    constants.GET_STRENGTH_SEC = 60;
    constants.MAX_STRENGTH_COUNT = 12;
    constants.BATTLE_COST_STRENGTH = 4;
    // The record takes its limits from the game manager's constants, so these values replace the
    // defaults of 360 seconds, 30 units and a cost of 5 used in the tests above.
    gm._const = Ref<Const>(&constants);

    record.strength = 3;
    record.strengthCountDownStart = Now();
    EXPECT_FALSE(record.CanPayBattleCost());
    // 150 seconds are two intervals of 60 with 30 left, so strength goes from 3 to 5 and the next
    // call returns 30. Paying 4 then leaves 1.
    Advance(150);
    EXPECT_EQ(record.UpdateStrength(), std::optional<int64_t>(0));
    EXPECT_EQ(record.strength, 5);
    EXPECT_EQ(record.UpdateStrength(), std::optional<int64_t>(30));
    ASSERT_TRUE(record.PayBattleCost());
    EXPECT_EQ(record.strength, 1);

    // Start-up uses them too: the default for a missing strength is the maximum.
    ASSERT_TRUE(store->DeleteKey("GameRecord_strength"));
    EXPECT_EQ(Loaded().strength, 12);
}

}  // namespace
}  // namespace cb
