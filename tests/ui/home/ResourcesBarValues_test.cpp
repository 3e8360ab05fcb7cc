// What the home screen's resources bar shows, from a record kept in a real preference store with
// the wall clock set by the test: the level and its experience fill, energy and its countdown.
#include "ui/home/ResourcesBarValues.h"

#include "record/RecordFixture.h"
#include "record/RecordText.h"

namespace cb {
namespace {

using test::MakeData;
using test::RecordTest;

// Account levels: 1 below 100 exp, 2 below 300, 3 below 600, beyond that none.
const char* kAccountLevels = R"({"Data": [{"ID": 1, "UpgradeExp": 100}, {"ID": 2, "UpgradeExp": 300},
                                          {"ID": 3, "UpgradeExp": 600}]})";

class ResourcesBarTest : public RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        data = MakeData({{"AccountLv", kAccountLevels}});
        record = Loaded();
    }
    // The countdown start as the store holds it now (read without loading a record, which saves).
    int64_t StoredCountdownStart() {
        return record_text::DecodeInt64(store->GetString(GameRecordKeys::strengthCountDownStart))
            .value_or(-1);
    }
    std::unique_ptr<HeroDataManager> data;
    GameRecord record;
};

TEST(ResourcesBar, TheCountdownIsMinutesAndSecondsOfTwoDigits) {
    const std::pair<int64_t, const char*> cases[] = {{125, "02:05"},  {360, "06:00"},  {59, "00:59"},
                                                     {60, "01:00"},   {0, "00:00"},    {-7, "00:00"},
                                                     {5999, "99:59"}, {6000, "100:00"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(ResourcesBarValues::CountdownText(seconds), text) << seconds;
    EXPECT_EQ(ResourcesBarValues::EnergyText(25, 30), "25/30");
}

TEST_F(ResourcesBarTest, LevelAndExperienceFill) {
    struct Case {
        int32_t exp;
        const char* text;
        float fill;
    };
    const Case cases[] = {
        {0, "Lv.1", 0.0f},    {50, "Lv.1", 0.5f},          {99, "Lv.1", 0.99f}, {100, "Lv.2", 0.0f},
        {250, "Lv.2", 0.75f}, {599, "Lv.3", 299.0f / 300}, {600, "max", 1.0f},  {100000, "max", 1.0f},
    };
    for (const Case& c : cases) {
        const AccountLevelBar bar = ResourcesBarValues::LevelBar(c.exp, *data);
        EXPECT_EQ(bar.levelText, c.text) << c.exp;
        EXPECT_FLOAT_EQ(bar.fill, c.fill) << c.exp;
    }
}

TEST_F(ResourcesBarTest, EnergyOneShortWithItsCountdownRunOutFillsUpAndHidesTheCountdown) {
    record.strength = 29;
    record.strengthCountDownStart = Now() - 360;
    // The frame the unit comes shows the countdown run out; the next one hides it.
    ResourcesBarValues v = ResourcesBarValues::Tick(record, *data);
    EXPECT_EQ(v.energyText, "30/30");
    EXPECT_TRUE(v.countdownShown);
    EXPECT_EQ(v.countdownText, "00:00");
    EXPECT_EQ(record.strengthCountDownStart, Now());
    v = ResourcesBarValues::Tick(record, *data);
    EXPECT_FALSE(v.countdownShown);
    Reopen();
    EXPECT_EQ(Loaded().strength, 30) << "saved when the unit came";
    record.SetStore(store.get());
    // From then on the countdown start follows the clock, and nothing is shown.
    Advance(40);
    v = ResourcesBarValues::Tick(record, *data);
    EXPECT_FALSE(v.countdownShown);
    EXPECT_EQ(record.strengthCountDownStart, Now());
}

TEST_F(ResourcesBarTest, WhileFullTheBarWritesNothingAndAUnitEarnedIsWritten) {
    record.strength = 30;
    record.strengthCountDownStart = Now();
    ASSERT_TRUE(record.Save());
    const int64_t stored = StoredCountdownStart();
    // A minute of frames at the maximum: the countdown start follows the clock in memory only.
    for (int i = 0; i < 60; ++i) {
        Advance(1);
        ResourcesBarValues::Tick(record, *data);
    }
    EXPECT_EQ(record.strengthCountDownStart, Now());
    EXPECT_EQ(StoredCountdownStart(), stored) << "no write while nothing stored changed";
    // Spent below the maximum: the payment writes the countdown start of that moment, and a
    // countdown that runs out writes the unit.
    ASSERT_TRUE(record.PayBattleCost());
    EXPECT_EQ(StoredCountdownStart(), Now());
    Advance(360);
    ResourcesBarValues::Tick(record, *data);
    EXPECT_EQ(store->GetInt("GameRecord_strength"), 26);
    EXPECT_EQ(StoredCountdownStart(), Now());
}

TEST_F(ResourcesBarTest, EnergyExactlyTheBattleCostStartsABattleAndTheCountdownShows) {
    record.strength = 5;
    record.strengthCountDownStart = Now();
    record.exp = 0;
    record.diamond = 12;
    record.gold = 340;
    ResourcesBarValues v = ResourcesBarValues::Tick(record, *data);
    EXPECT_EQ(v.energyText, "5/30");
    EXPECT_TRUE(v.countdownShown);
    EXPECT_EQ(v.countdownText, "06:00");
    EXPECT_EQ(v.level.levelText, "Lv.1");
    EXPECT_EQ(v.level.fill, 0.0f);
    EXPECT_EQ(v.gemText, "12");
    EXPECT_EQ(v.goldText, "340");

    ASSERT_TRUE(record.CanPayBattleCost());
    ASSERT_TRUE(record.PayBattleCost());
    Advance(235);
    v = ResourcesBarValues::Tick(record, *data);
    EXPECT_EQ(v.energyText, "0/30");
    EXPECT_EQ(v.countdownText, "02:05");
    EXPECT_FALSE(record.CanPayBattleCost());
}

}  // namespace
}  // namespace cb
