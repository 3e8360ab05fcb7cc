// The in-battle record: the stage and wave, battle gold and the gold store.
#include "record/LevelRecord.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/log/Log.h"

namespace cb {
namespace {

TEST(LevelRecord, ABattleStartsFromNothingAtItsFirstWave) {
    LevelRecord r;
    r.stage = 407;
    r.gold = 55;
    r.goldStore = 66;
    r.StartBattle(3);
    EXPECT_EQ(r.stage, 301);
    EXPECT_EQ(r.StageID(), 3);
    EXPECT_EQ(r.Wave(), 1);
    EXPECT_EQ(r.gold, 0);
    EXPECT_EQ(r.goldStore, 0);
    r.NextWave();
    EXPECT_EQ(r.stage, 302);

    r.gold = 5;
    r.goldStore = 6;
    r.Clear();
    EXPECT_EQ(r.stage, 0);
    EXPECT_EQ(r.gold, 0);
    EXPECT_EQ(r.goldStore, 0);
}

TEST(LevelRecord, TheWaveNeverSpillsIntoTheStageId) {
    LevelRecord r;
    r.stage = 199;
    LogCapture log;
    r.NextWave();
    EXPECT_EQ(r.stage, 199);
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
}

TEST(LevelRecord, BattleGoldAndTheGoldStore) {
    LevelRecord r;
    r.AddGold(30);
    EXPECT_FALSE(r.SpendGold(31));
    EXPECT_FALSE(r.SpendGold(-5));
    EXPECT_EQ(r.gold, 30);
    EXPECT_TRUE(r.SpendGold(30));
    EXPECT_EQ(r.gold, 0);

    // The store stops at MAX_DROP_ITEM_COLLECTION_CNT (20000 by default).
    r.AddGoldStore(19990);
    r.AddGoldStore(25);
    EXPECT_EQ(r.goldStore, 20000);
    r.gold = 7;
    EXPECT_EQ(r.TakeGoldStore(), 20000);
    EXPECT_EQ(r.gold, 20007);
    EXPECT_EQ(r.goldStore, 0);
    EXPECT_EQ(r.TakeGoldStore(), 0);

    // At the int32 limit the part that does not fit stays in the store.
    r.gold = std::numeric_limits<int32_t>::max() - 10;
    r.goldStore = 25;
    EXPECT_EQ(r.TakeGoldStore(), 10);
    EXPECT_EQ(r.gold, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(r.goldStore, 15);
}

}  // namespace
}  // namespace cb
