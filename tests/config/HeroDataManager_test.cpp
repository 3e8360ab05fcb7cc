/*
 * Checks HeroDataManager against small JSON tables held in memory. Each test fills a TableSet,
 * hands its provider to Init and then queries the manager for texts, rows, spawn groups or shop
 * pools. The answers depend on state set beforehand: the tables from Init, the language from
 * SetSystemLanguage and the stage from the CurrentMapId callback. Two tests do without the
 * fixture, because they look at the manager before Init or after a failed one.
 */
#include "config/HeroDataManager.h"

#include "config/TableFixture.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

namespace cb {
namespace {

using test::TableSet;

// gtest builds a new fixture object for each test, so each one starts with a manager not yet
// initialised. That matters because Init ignores further tables once it has succeeded.
class HeroDataManagerTest : public ::testing::Test {
protected:
    void Load(const TableSet& set) { ASSERT_TRUE(data.Init(set.Provider())); }
    HeroDataManager data;
};

TEST_F(HeroDataManagerTest, TextFillingRules) {
    TableSet set;
    set.Set("Language", R"({"Data": [{"ID": 7, "EN": "A%sB", "ZH": "甲%s乙"},
                                     {"ID": 8, "EN": "%s of %s", "ZH": "%s/%s"},
                                     {"ID": 9, "EN": "plain", "ZH": "纯"}]})");
    Load(set);
    using L = std::vector<std::string>;
    EXPECT_EQ(data.GetCurText(7), "A%sB");  // no list: marker stays
    EXPECT_EQ(data.GetCurText(7, L{"X"}), "AXB");
    EXPECT_EQ(data.GetCurText(7, L{}), "AB");                 // empty list: marker disappears
    EXPECT_EQ(data.GetCurText(7, L{"X", "Y"}), "AXBY");       // one more entry is appended
    EXPECT_EQ(data.GetCurText(7, L{"X", "Y", "Z"}), "AXBY");  // further entries are dropped
    // The only entry fills the first marker and the second is removed, so the text ends in a
    // space.
    EXPECT_EQ(data.GetCurText(8, L{"3"}), "3 of ");
    EXPECT_EQ(data.GetCurText(9, L{"!"}), "plain!");
    EXPECT_EQ(data.GetCurText(123), "123");  // no row: the id in decimal
    EXPECT_EQ(data.GetCurText(-5, L{"x"}), "-5x");
}

TEST_F(HeroDataManagerTest, LanguageChoiceAndDictionaryRules) {
    TableSet set;
    // A later row with the same id replaces an earlier one; only the low 32 bits of ID count.
    set.Set("Language", R"({"Data": [{"ID": 100, "EN": "old", "ZH": "旧"},
                                     {"ID": 100, "EN": "Stage %s", "ZH": "第%s关"},
                                     {"ID": 4294967397, "EN": "high", "ZH": "高"}]})");
    Load(set);
    EXPECT_EQ(data.GetCurText(100, {"2"}), "Stage 2");
    EXPECT_EQ(data.GetCurText(101), "high");  // 4294967397 = 2^32 + 101
    for (const char* name : {"ChineseSimplified", "ChineseTraditional", "zh"}) {
        data.SetSystemLanguage(name);
        EXPECT_EQ(data.GetCurText(100, {"2"}), "第2关") << name;
    }
    // Names outside the set above fall back to EN, including Chinese without a suffix and the
    // empty string. English comes first, so it also proves the switch back from ZH.
    for (const char* name : {"English", "French", "Chinese", "en", ""}) {
        data.SetSystemLanguage(name);
        EXPECT_EQ(data.GetCurText(100, {"2"}), "Stage 2") << name;
    }
}

TEST(HeroDataManagerBeforeInit, TextsAreIdsAndLookupsFindNothing) {
    HeroDataManager data;
    EXPECT_FALSE(data.OK);
    EXPECT_EQ(data.GetCurText(990112), "990112");
    EXPECT_EQ(data.GetCurText(5, {"x"}), "5x");
    EXPECT_EQ(data.GetLevelConfig(1), nullptr);
    // A non-null starting value, never dereferenced, so the null check below shows that the call
    // itself clears pre.
    const AccountLv* pre = reinterpret_cast<const AccountLv*>(&data);
    EXPECT_EQ(data.GetAccountLv(0, pre), nullptr);
    EXPECT_EQ(pre, nullptr);
}

TEST_F(HeroDataManagerTest, AccountLevels) {
    TableSet set;
    set.Set("AccountLv", R"({"Data": [{"ID": 1, "UpgradeExp": 100}, {"ID": 2, "UpgradeExp": 300},
                                      {"ID": 3, "UpgradeExp": 600}]})");
    Load(set);
    struct Case {
        int32_t exp;
        int64_t level;  // 0: no row
        int64_t pre;    // 0: no previous row
    };
    // The row returned is the first whose UpgradeExp is above exp: at 99 that is row 1, at 100 it
    // is row 2 with row 1 as previous. From 600 on no threshold is higher, so no row comes back,
    // and the previous row expected is 2, not 3.
    const Case cases[] = {{0, 1, 0},   {99, 1, 0},     {100, 2, 1}, {599, 3, 2},
                          {600, 0, 2}, {100000, 0, 2}, {-1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exp);
        const AccountLv* pre = nullptr;
        const AccountLv* row = data.GetAccountLv(c.exp, pre);
        EXPECT_EQ(row ? row->ID : 0, c.level);
        EXPECT_EQ(pre ? pre->ID : 0, c.pre);
    }
}

// Unlike Language, these tables keep the first of two rows with the same key. Where the key is a
// field other than ID, the rows give the two fields different values, so a lookup by the wrong one
// fails here.
TEST_F(HeroDataManagerTest, FirstRowWinsAndKeysAreTheSpecifiedFields) {
    TableSet set;
    set.Set("Stage", R"({"Data": [{"ID": 1, "Prefab": "first"}, {"ID": 1, "Prefab": "second"}]})");
    set.Set("Monster", R"({"Data": [{"ID": 5, "MonsterID": 1, "Prefab": "Dummy"},
                                    {"ID": 1, "MonsterID": 2, "Prefab": "Crawler"}]})");
    // Support is keyed by SupportID and Lv together. The pair 7 and 3 occurs with prices 40 and 1,
    // and 40 is expected because it comes first.
    set.Set("Support",
            R"({"Data": [{"SupportID": 7, "Lv": 0, "Price": 10}, {"SupportID": 7, "Lv": 3, "Price": 40},
                                    {"SupportID": 8, "Lv": 3, "Price": 99}, {"SupportID": 7, "Lv": 3, "Price": 1}]})");
    set.Set("Weapon", R"({"Data": [{"ID": 1, "WeaponID": 10300}]})");
    set.Set("Weapon_Launcher", R"({"Data": [{"ID": 10300, "LauncherID": 20}]})");
    set.Set("Weapon_Bullet", R"({"Data": [{"ID": 10300, "BulletID": 30}]})");
    set.Set("Player", R"({"Data": [{"ID": 9, "RoleID": 1}]})");
    set.Set("Passive", R"({"Data": [{"ID": 1, "PassiveID": 801}]})");
    // 4294967297 is 2^32 + 1; cut to 32 bits it would be 1, and the lookup of 1 below would then
    // find it.
    set.Set("Buff", R"({"Data": [{"ID": 4294967297}]})");
    Load(set);
    ASSERT_NE(data.GetLevelConfig(1), nullptr);
    EXPECT_EQ(data.GetLevelConfig(1)->Prefab, "first");
    EXPECT_EQ(data.GetMonsterConfig(1)->Prefab, "Dummy");  // by MonsterID, not ID
    EXPECT_EQ(data.GetMonsterConfig(2)->Prefab, "Crawler");
    EXPECT_EQ(data.GetMonsterConfig(5), nullptr);
    EXPECT_EQ(data.GetSupport(7, 3)->Price, 40);
    EXPECT_EQ(data.GetSupport(7, 0)->Price, 10);
    EXPECT_EQ(data.GetSupport(7, 2), nullptr);
    EXPECT_EQ(data.GetSupport(8, 0), nullptr);
    EXPECT_NE(data.GetWeaponBaseData(10300), nullptr);
    EXPECT_EQ(data.GetWeaponBaseData(1), nullptr);
    EXPECT_NE(data.GetWeapon_LauncherData(20), nullptr);
    EXPECT_EQ(data.GetWeapon_LauncherData(10300), nullptr);
    EXPECT_NE(data.GetWeapon_BulletData(30), nullptr);
    EXPECT_NE(data.GetPlayerBaseData(1), nullptr);
    EXPECT_EQ(data.GetPlayerBaseData(9), nullptr);
    EXPECT_NE(data.GetPassiveData(801), nullptr);
    EXPECT_EQ(data.GetPassiveData(1), nullptr);
    EXPECT_NE(data.GetBuffConfig(4294967297LL), nullptr);  // 64-bit key, not truncated
    EXPECT_EQ(data.GetBuffConfig(1), nullptr);
}

TEST_F(HeroDataManagerTest, CurrentStageAndItsSpawnGroupsFollowTheMapIdSource) {
    TableSet set;
    set.Set("Stage", R"({"Data": [{"ID": 1, "Prefab": "Level_1"}, {"ID": 2, "Prefab": "Level_2"}]})");
    // Rows 1, 3 and 4 belong to map 2. They must come back in table order, so wave 2 of row 3
    // stands before wave 1 of row 4.
    set.Set("MonsterGroup", R"({"Data": [{"ID": 1, "MapID": 2, "Wave": 1}, {"ID": 2, "MapID": 1, "Wave": 1},
                                         {"ID": 3, "MapID": 2, "Wave": 2}, {"ID": 4, "MapID": 2, "Wave": 1}]})");
    Load(set);
    EXPECT_EQ(data.GetCurrentLevelConfig(), nullptr);
    EXPECT_TRUE(data.GetLevelRefreshConfig().empty());
    int32_t mapId = 2;
    // The callback holds mapId by reference and is asked again on later calls, so changing the
    // variable below is enough to change the stage.
    data.CurrentMapId = [&] { return mapId; };
    EXPECT_EQ(data.GetCurrentLevelConfig()->Prefab, "Level_2");
    std::vector<MonsterGroup> groups = data.GetLevelRefreshConfig();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].ID, 1);
    EXPECT_EQ(groups[1].ID, 3);
    EXPECT_EQ(groups[2].ID, 4);
    groups[0].Wave = 99;  // a new list: the table is untouched
    EXPECT_EQ(data.GetLevelRefreshConfig()[0].Wave, 1);
    mapId = 3;
    EXPECT_EQ(data.GetCurrentLevelConfig(), nullptr);
    EXPECT_TRUE(data.GetLevelRefreshConfig().empty());
}

TEST_F(HeroDataManagerTest, BattleShopPoolsAddClearedStagesUnlocks) {
    TableSet set;
    // Base pools: row 1 for weapons, 2 for passives, 3 for slots. A 0 entry is skipped, and the
    // second row with ID 1 is ignored because the first wins.
    set.Set("Etc", R"({"Data": [{"ID": 1, "Value": "10100|0|10300"}, {"ID": 2, "Value": "801"},
                                {"ID": 3, "Value": "5001|6001"}, {"ID": 1, "Value": "999"}]})");
    set.Set("Stage", R"({"Data": [
        {"ID": 1, "MaxPhase": 10, "UnlockWeapon": "11100|0", "UnlockPassive": "807", "UnlockSlot": "8001"},
        {"ID": 2, "MaxPhase": 12, "UnlockWeapon": "11200", "UnlockPassive": "0", "UnlockSlot": "0"}]})");
    Load(set);
    EXPECT_EQ(data.GetBattleShopWeapons({}), (std::vector<int32_t>{10100, 10300}));
    // The numbers passed in read as stage * 100 + phase. 109 is stage 1 at phase 9, one short of
    // its MaxPhase 10; 110 reaches it and unlocks 11100, while 200 is stage 2 at phase 0.
    EXPECT_EQ(data.GetBattleShopWeapons({109}), (std::vector<int32_t>{10100, 10300}));  // not cleared yet
    EXPECT_EQ(data.GetBattleShopWeapons({110, 200}), (std::vector<int32_t>{10100, 10300, 11100}));
    // 111 and 213 lie past MaxPhase and still count as cleared. Unlocks follow the order of the
    // argument, after the base pool.
    EXPECT_EQ(data.GetBattleShopWeapons({111, 213, 111}),
              (std::vector<int32_t>{10100, 10300, 11100, 11200, 11100}));  // repeats stay
    EXPECT_EQ(data.GetBattleShopPassives({111, 213}), (std::vector<int32_t>{801, 807}));
    // Stage 9 has no row, so 905 adds nothing.
    EXPECT_EQ(data.GetBattleShopSlots({111, 213, 905}), (std::vector<int32_t>{5001, 6001, 8001}));
}

TEST_F(HeroDataManagerTest, BrokenPoolTextIsLoggedAndStopsThePool) {
    TableSet set;
    set.Set("Etc", R"({"Data": [{"ID": 1, "Value": "10100"}, {"ID": 3, "Value": "5001|x"}]})");
    set.Set("Stage", R"({"Data": [{"ID": 1, "MaxPhase": 1, "UnlockWeapon": "11100|oops"}]})");
    Load(set);
    LogCapture log;
    // 101 clears stage 1, but its unlock text is rejected as a whole: even the valid 11100 is left
    // out, while the base pool gathered before it stays.
    EXPECT_EQ(data.GetBattleShopWeapons({101}), (std::vector<int32_t>{10100}));
    EXPECT_TRUE(
        log.Contains("config: table Stage, ID 1, field UnlockWeapon: \"11100|oops\" is not an id list"));
    EXPECT_TRUE(data.GetBattleShopSlots({}).empty());
    EXPECT_TRUE(log.Contains("config: table Etc, ID 3, field Value: \"5001|x\" is not an id list"));
    EXPECT_TRUE(data.GetBattleShopPassives({}).empty());
    EXPECT_TRUE(log.Contains("config: no Etc row 2: the battle shop has no base pool"));
}

TEST(HeroDataManagerInit, FailureLeavesOkFalseAndASecondInitCanSucceed) {
    TableSet bad;
    // For a removed table the provider returns nullopt, which is not the same as the empty table a
    // TableSet starts with: an empty one loads, a missing one fails Init.
    bad.Remove("Stage");
    HeroDataManager data;
    LogCapture log;
    EXPECT_FALSE(data.Init(bad.Provider()));
    EXPECT_FALSE(data.OK);
    EXPECT_TRUE(log.Contains("config: table Stage is missing"));
    TableSet good;
    good.Set("Stage", R"({"Data": [{"ID": 1}]})");
    EXPECT_TRUE(data.Init(good.Provider()));
    EXPECT_TRUE(data.OK);
    EXPECT_NE(data.GetLevelConfig(1), nullptr);
    // Once OK, Init does nothing: the tables are read once per run.
    TableSet other;
    // This set has an empty Stage table. Had Init read it, the lookup of row 1 below would return
    // null.
    EXPECT_TRUE(data.Init(other.Provider()));
    EXPECT_NE(data.GetLevelConfig(1), nullptr);
}

}  // namespace
}  // namespace cb
