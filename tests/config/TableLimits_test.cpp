// Values that the game keeps in narrower types, counts and times are checked when the tables load:
// a value out of range stops start-up with one error naming the table, the row and the field,
// instead of hanging a battle or being cut to 32 bits later.
#include <gtest/gtest.h>

#include "config/HeroDataManager.h"
#include "config/TableFixture.h"
#include "platform/log/Log.h"

namespace cb {
namespace {

using test::TableSet;

// Each case puts one faulty table into an otherwise empty set, so the error can come only from
// that table.
TEST(TableLimits, ValuesOutOfRangeStopTheLoadNamingTableRowAndField) {
    struct Case {
        const char* table;
        const char* text;
        // The full expected text of initError; the log line carries the same text after the prefix
        // "config: ".
        const char* message;
    };
    // Rows are counted from 0, so "row 1 (ID 2)" is the second row. Lists are checked entry by
    // entry and the first bad one is reported: "a|b" names only "a". Several values would look
    // harmless once cut to 32 bits: 1099511627776 is 2^40 and would become 0, and 4294967297 would
    // become 1. The -2 for IntervalTime lies just below its lower limit of -1.
    const Case cases[] = {
        {"MonsterGroup",
         R"({"Data": [{"ID": 1, "Monster": "3_1"}, {"ID": 2, "Monster": "3_1|4_2000000000"}]})",
         "table MonsterGroup, row 1 (ID 2): field Monster: the count 2000000000 in \"4_2000000000\" is not "
         "within 0 to 1000"},
        {"MonsterGroup", R"({"Data": [{"ID": 1, "Monster": "3_1|x"}]})",
         "table MonsterGroup, row 0 (ID 1): field Monster: \"x\" is not a monster id and a count joined by "
         "\"_\""},
        {"MonsterGroup", R"({"Data": [{"ID": 1, "Monster": "3_1", "StartTime": 1099511627776}]})",
         "table MonsterGroup, row 0 (ID 1): field StartTime: 1099511627776 is not within 0 to 86400000"},
        {"MonsterGroup", R"({"Data": [{"ID": 1, "Monster": "3_1", "IntervalTime": -2}]})",
         "table MonsterGroup, row 0 (ID 1): field IntervalTime: -2 is not within -1 to 86400000"},
        {"Stage", R"({"Data": [{"ID": 1, "BattleTime": "a|b"}]})",
         "table Stage, row 0 (ID 1): field BattleTime: \"a\" is not a number"},
        {"Stage", R"({"Data": [{"ID": 1, "BattleTime": "30000|99999999999"}]})",
         "table Stage, row 0 (ID 1): field BattleTime: 99999999999 is not within 1 to 86400000"},
        {"Stage", R"({"Data": [{"ID": 1, "BattleTime": "30000", "MaxPhase": 100}]})",
         "table Stage, row 0 (ID 1): field MaxPhase: 100 is not within 0 to 99"},
        {"Player", R"({"Data": [{"ID": 1, "RoleID": 1, "Hp": 9223372036854775807}]})",
         "table Player, row 0 (ID 1): field Hp: 9223372036854775807 is not within -2147483648 to 2147483647"},
        {"Monster", R"({"Data": [{"ID": 1, "MonsterID": 4294967297}]})",
         "table Monster, row 0 (ID 1): field MonsterID: 4294967297 is not within -2147483648 to 2147483647"},
        {"Buff", R"({"Data": [{"ID": 1, "Time": -9223372036854775808}]})",
         "table Buff, row 0 (ID 1): field Time: -9223372036854775808 is not within -2147483648 to "
         "2147483647"},
        {"Weapon_Launcher", R"({"Data": [{"ID": 1, "ProjectileNum": 5000000}]})",
         "table Weapon_Launcher, row 0 (ID 1): field ProjectileNum: 5000000 is not within 0 to 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        TableSet set;
        set.Set(c.table, c.text);
        // A new manager for each case keeps an error left by the previous one out of the checks.
        HeroDataManager data;
        LogCapture log;
        EXPECT_FALSE(data.Init(set.Provider()));
        EXPECT_FALSE(data.OK);
        // An exact comparison, so changing the wording of a load error means changing the table
        // above as well.
        EXPECT_EQ(data.initError, c.message);
        EXPECT_TRUE(log.Contains(std::string("config: ") + c.message));
    }
}

TEST(TableLimits, TheShippedTablesAreWithinTheirLimits) {
    HeroDataManager data;
    LogCapture log;
    // Runs the same checks over the real content, so an edit to a shipped table that breaks a
    // limit fails here, with initError printed to name the row and field.
    EXPECT_TRUE(data.Init(FolderTableProvider(std::string(CB_SOURCE_DIR) + "/content/tables")))
        << data.initError;
}

}  // namespace
}  // namespace cb
