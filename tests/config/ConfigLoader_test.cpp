/*
 * Checks how ConfigLoader turns table texts into typed rows and what it reports when a text is
 * absent or wrong. Most tests start from a TableSet whose texts the loader accepts, replace or
 * remove one table, and pass its Provider to Init, which asks for tables by name. They then read
 * the rows from the loader's members, or the failure from FailedTable, LastError and the log. A
 * LogCapture is created before the Init whose messages it should hold. The last two tests work
 * without a loader, on the folder provider and on the JSON conversions of a table.
 */
#include "config/ConfigLoader.h"

#include "config/TableFixture.h"
#include "platform/log/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace cb {
namespace {

using test::TableSet;

TEST(ConfigLoader, ReadsTablesInTheFixedOrder) {
    std::vector<std::string> asked;
    TableSet set;
    auto inner = set.Provider();
    ConfigLoader loader;
    // Wraps the provider to note each name before passing the call on, so `asked` holds the order
    // of the requests themselves.
    ASSERT_TRUE(loader.Init([&](const std::string& name) {
        asked.push_back(name);
        return inner(name);
    }));
    // The names are in plain byte order, which puts WeaponSlot before Weapon_Bullet because 'S'
    // sorts below '_'. Comparing whole lists also catches a table asked for twice or left out.
    std::vector<std::string> expected = {"AccountLv",
                                         "BattleDrop",
                                         "BattleReward",
                                         "Buff",
                                         "Etc",
                                         "FightingStyle",
                                         "Language",
                                         "Monster",
                                         "MonsterGroup",
                                         "Passive",
                                         "Player",
                                         "Stage",
                                         "Support",
                                         "Weapon",
                                         "WeaponSlot",
                                         "Weapon_Bullet",
                                         "Weapon_Launcher",
                                         "Weapon_Passive_Upgrade"};
    EXPECT_EQ(asked, expected);
    EXPECT_TRUE(loader.LastError().empty());
}

TEST(ConfigLoader, MissingKeysGiveDefaultsAndUnknownKeysAreIgnored) {
    TableSet set;
    // The first row lacks ID and the second lacks WeaponID, so each shows defaults beside values
    // that were read. Extra is nested to show that an unknown key may hold anything.
    set.Set("Weapon", R"({"Data": [{"WeaponID": 10300, "Colour": "red", "Extra": {"a": [1, 2]}},
                                  {"ID": 2, "Icon": "Icon_Weapon_X", "Name": null}]})");
    ConfigLoader loader;
    ASSERT_TRUE(loader.Init(set.Provider()));
    ASSERT_EQ(loader.m_WeaponData.Data.size(), 2u);
    const Weapon& a = loader.m_WeaponData.Data[0];
    EXPECT_EQ(a.WeaponID, 10300);
    EXPECT_EQ(a.ID, 0);
    EXPECT_EQ(a.Price, 0);
    EXPECT_EQ(a.Icon, "");
    EXPECT_EQ(a.Upgrade, "");
    const Weapon& b = loader.m_WeaponData.Data[1];
    EXPECT_EQ(b.ID, 2);
    EXPECT_EQ(b.Icon, "Icon_Weapon_X");
    EXPECT_EQ(b.Name, 0);  // null reads as missing
}

TEST(ConfigLoader, SixtyFourBitIntegersAreExact) {
    TableSet set;
    // The first row holds both ends of the signed 64-bit range. 9007199254740993 is 2^53 + 1,
    // which a detour through double would turn into 9007199254740992.
    set.Set("Buff", R"({"Data": [{"ID": 9223372036854775807, "Time": -9223372036854775808},
                                {"ID": 9007199254740993, "Time": -1}]})");
    ConfigLoader loader;
    ASSERT_TRUE(loader.Init(set.Provider()));
    ASSERT_EQ(loader.m_BuffData.Data.size(), 2u);
    EXPECT_EQ(loader.m_BuffData.Data[0].ID, INT64_MAX);
    EXPECT_EQ(loader.m_BuffData.Data[0].Time, INT64_MIN);
    EXPECT_EQ(loader.m_BuffData.Data[1].ID, 9007199254740993LL);  // beyond a double's exact range
    EXPECT_EQ(loader.m_BuffData.Data[1].Time, -1);
}

// Breaks one table per case and checks the wording. Rows are counted from 0, and the ID is added
// when the row has one: the second Stage row is "row 1 (ID 2)", while the Weapon row, which has
// just a WeaponID, is "row 0".
TEST(ConfigLoader, WrongValueTypesFailTheTableNamingRowAndField) {
    struct Case {
        const char* table;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"Stage", R"({"Data": [{"ID": 1}, {"ID": 2, "MaxPhase": "10"}]})",
         "config: table Stage, row 1 (ID 2): field MaxPhase: expected an integer, found string \"10\""},
        {"Weapon", R"({"Data": [{"WeaponID": 1, "Icon": 5}]})",
         "config: table Weapon, row 0: field Icon: expected a text, found number 5"},
        {"Buff", R"({"Data": [{"ID": 3, "Time": 1.5}]})",
         "config: table Buff, row 0 (ID 3): field Time: expected an integer, found the number 1.5, which is "
         "not a 64-bit integer"},
        {"Monster", R"({"Data": [{"ID": 1, "Hp": 18446744073709551615}]})",
         "config: table Monster, row 0 (ID 1): field Hp: the number 18446744073709551615 does not fit a "
         "signed 64-bit integer"},
        {"Passive", R"({"Data": [[1, 2]]})",
         "config: table Passive, row 0: the row is not a JSON object but array"},
        {"Etc", R"({"Data": [{"ID": 1, "Value": true}]})",
         "config: table Etc, row 0 (ID 1): field Value: expected a text, found boolean true"},
        {"Language", R"({"Rows": []})", "config: table Language: no \"Data\" array"},
        {"AccountLv", R"([1, 2])", "config: table AccountLv: the text is not a JSON object"},
        {"Player", R"({"Data": [{"ID": 1,)", "config: table Player is not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        TableSet set;
        set.Set(c.table, c.text);
        LogCapture log;
        ConfigLoader loader;
        EXPECT_FALSE(loader.Init(set.Provider()));
        EXPECT_EQ(loader.FailedTable(), c.table);
        EXPECT_TRUE(log.Contains(c.message))
            << "log holds: " << (log.Lines().empty() ? "" : log.Lines()[0].message);
        // One fault must give one error entry, without follow-up messages from tables behind it.
        EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
    }
}

TEST(ConfigLoader, MissingTableIsNamedAndLaterTablesAreNotRead) {
    TableSet set;
    set.Remove("MonsterGroup");
    // Stage comes after MonsterGroup in the reading order. It gets a row so that an empty
    // m_StageData proves it was not read; with an empty table the check would hold either way.
    set.Set("Stage", R"({"Data": [{"ID": 1}]})");
    LogCapture log;
    ConfigLoader loader;
    EXPECT_FALSE(loader.Init(set.Provider()));
    EXPECT_EQ(loader.FailedTable(), "MonsterGroup");
    EXPECT_EQ(loader.LastError(), "table MonsterGroup is missing");
    EXPECT_TRUE(log.Contains("config: table MonsterGroup is missing"));
    EXPECT_TRUE(loader.m_StageData.Data.empty());
}

TEST(ConfigLoader, ASecondInitStartsFromScratch) {
    TableSet good;
    good.Set("Etc", R"({"Data": [{"ID": 1, "Value": "10300"}]})");
    ConfigLoader loader;
    ASSERT_TRUE(loader.Init(good.Provider()));
    ASSERT_EQ(loader.m_EtcData.Data.size(), 1u);
    TableSet bad;
    bad.Set("Weapon", "not json");
    LogCapture log;
    EXPECT_FALSE(loader.Init(bad.Provider()));
    // Etc is read before the broken Weapon table, and the second set has no row for it, so the row
    // of the first load must be gone even though Init failed.
    EXPECT_TRUE(loader.m_EtcData.Data.empty());
    ASSERT_TRUE(loader.Init(good.Provider()));
    EXPECT_TRUE(loader.LastError().empty());
    EXPECT_EQ(loader.m_EtcData.Data.size(), 1u);
}

TEST(ConfigLoader, FolderProviderReadsJsonFilesAndRefusesPathsOutsideTheFolder) {
    test::TempDir dir;
    test::WriteFile(dir.Path() / "tables" / "Etc.json", R"({"Data": [{"ID": 3, "Value": "5001|0"}]})");
    test::WriteFile(dir.Path() / "secret.json", R"({"Data": []})");
    TableTextProvider provider = FolderTableProvider((dir.Path() / "tables").string());
    auto etc = provider("Etc");
    ASSERT_TRUE(etc.has_value());
    EXPECT_NE(etc->find("5001|0"), std::string::npos);
    EXPECT_FALSE(provider("Stage").has_value());
    // "../secret" plus ".json" would lead to a file that exists, so the empty result shows a
    // refusal and not just a missing file.
    EXPECT_FALSE(provider("../secret").has_value());
    EXPECT_FALSE(provider("").has_value());
}

TEST(ConfigRows, WrapperConversionsRoundTripEveryField) {
    WeaponSlotData table;
    WeaponSlot row;
    row.ID = 6001;
    row.TriggerType = 1;
    row.TriggerValue_3 = "0_1000_14000";
    row.Icon = "Icon_Slot_Hit";
    table.Data.push_back(row);
    nlohmann::json j = table;
    // The row never set HookSlotBlock, so its presence shows that fields with default values are
    // written too.
    ASSERT_TRUE(j["Data"][0].contains("HookSlotBlock"));
    WeaponSlotData back = j.get<WeaponSlotData>();
    ASSERT_EQ(back.Data.size(), 1u);
    EXPECT_EQ(back.Data[0].ID, 6001);
    EXPECT_EQ(back.Data[0].TriggerType, 1);
    EXPECT_EQ(back.Data[0].TriggerValue_3, "0_1000_14000");
    EXPECT_EQ(back.Data[0].Icon, "Icon_Slot_Hit");
    // A wrong type must surface as std::invalid_argument, which the JSON library's own exceptions
    // do not derive from.
    EXPECT_THROW(nlohmann::json::parse(R"({"Data": [{"ID": "x"}]})").get<WeaponSlotData>(),
                 std::invalid_argument);
}

}  // namespace
}  // namespace cb
