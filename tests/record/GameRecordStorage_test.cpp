// The player record in a real preference store: defaults, round trips, the save transaction,
// broken stored texts and the energy catch-up at start-up.
#include <sqlite3.h>

#include <functional>
#include <variant>

#include "platform/log/Log.h"
#include "record/RecordFixture.h"

namespace cb {
namespace {

using test::RecordTest;
namespace K = GameRecordKeys;

// The eleven keys in the order the record is saved.
const std::vector<std::string> kKeysInSaveOrder = {"GameRecord_gameCount",
                                                   "GameRecord_exp",
                                                   "GameRecord_strength",
                                                   "GameRecord_diamond",
                                                   "GameRecord_gold",
                                                   "GameRecord_fightStyle",
                                                   "GameRecord_strengthCountDownStart",
                                                   "GameRecord_unlockStageStates",
                                                   "GameRecord_supportInfo",
                                                   "GameRecord_guide",
                                                   "GameRecord_progressRewardGeted"};

// Runs SQL on the store's file through a connection of its own.
void ExecOnFile(const std::string& path, const std::string& sql) {
    // Works past the store, so tests can add triggers the store knows nothing about. The store
    // must not be inside a write transaction at that moment, or SQLite refuses the change as
    // locked.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    // SQLite allocates the message and leaves it null on success. The text is copied before it is
    // freed, so it can still be shown by the ASSERT at the end.
    std::string error = message ? message : "";
    sqlite3_free(message);
    // Closed before the result is checked, because a failed ASSERT returns at once and would leave
    // the connection open.
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << error;
}

// Returns the first column of each row as text. Failures are reported with EXPECT because gtest's
// ASSERT works only in functions returning void.
std::vector<std::string> QueryColumn(const std::string& path, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
    // The text pointer is valid only until the next step, so each value is copied into the vector
    // right away.
    while (sqlite3_step(statement) == SQLITE_ROW)
        rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// A record with something in every field, maps filled out of key order.
GameRecord Filled(PreferenceStore* store, int64_t countDownStart) {
    GameRecord r(store);
    r.gameCount = 1;
    r.exp = 450;
    // Below the maximum of 30, so the energy catch-up is active for this record. Tests pass the
    // current time as countdown start, which leaves no interval to pay and lets the record load
    // back unchanged.
    r.strength = 17;
    r.diamond = 33;
    r.gold = 1234;
    r.styleId = 4;
    r.strengthCountDownStart = countDownStart;
    r.unlockStageStates = {111, 203};
    // Support 4 goes in before support 1, so a container that sorted its keys would give a
    // different stored text.
    r.supportInfos.Set(4, 1);
    r.supportInfos.Set(1, 2);
    r.guideRecord.Set(GuideEnum::EQUIP, 0);
    r.guideRecord.Set(GuideEnum::BUY_WEAPON, 1);
    r.progressRewardsGeted = {"1_3", "1_5"};
    return r;
}

// Compares with EXPECT, so one run shows each field that differs. A new field in the record has to
// be added here and in Filled, or the round-trip tests will not notice its loss.
void ExpectSame(const GameRecord& a, const GameRecord& b) {
    EXPECT_EQ(a.gameCount, b.gameCount);
    EXPECT_EQ(a.exp, b.exp);
    EXPECT_EQ(a.strength, b.strength);
    EXPECT_EQ(a.diamond, b.diamond);
    EXPECT_EQ(a.gold, b.gold);
    EXPECT_EQ(a.styleId, b.styleId);
    EXPECT_EQ(a.strengthCountDownStart, b.strengthCountDownStart);
    EXPECT_EQ(a.unlockStageStates, b.unlockStageStates);
    EXPECT_EQ(a.supportInfos, b.supportInfos);
    EXPECT_EQ(a.guideRecord, b.guideRecord);
    EXPECT_EQ(a.progressRewardsGeted, b.progressRewardsGeted);
}

// ---------------------------------------------------------------------------------------------

TEST_F(RecordTest, FirstStartLoadsEveryDefaultAndWritesEveryKey) {
    // The defaults below prove something only if the store starts without any of the keys.
    for (const std::string& key : kKeysInSaveOrder) ASSERT_FALSE(store->HasKey(key)) << key;
    LogCapture log;
    GameRecord r = Loaded();
    // A missing key is a normal first start, not a broken value, so it must not warn.
    EXPECT_TRUE(log.Messages(LogLevel::Warning).empty());

    EXPECT_EQ(r.gameCount, 0);
    EXPECT_EQ(r.exp, 0);
    EXPECT_EQ(r.strength, 30);
    EXPECT_EQ(r.diamond, 0);
    EXPECT_EQ(r.gold, 0);
    EXPECT_EQ(r.styleId, 0);
    // The countdown start is Unix time in seconds plus a fixed offset. The sum does not fit in 32
    // bits and is stored as text, unlike the counters.
    EXPECT_EQ(r.strengthCountDownStart, kStartUnix + 62135596800);
    EXPECT_EQ(r.unlockStageStates, std::vector<int32_t>{100});
    EXPECT_TRUE(r.supportInfos.empty());
    EXPECT_TRUE(r.guideRecord.empty());
    EXPECT_TRUE(r.progressRewardsGeted.empty());

    // Every key now exists, in its slot kind and encoding.
    for (const std::string& key : kKeysInSaveOrder) EXPECT_TRUE(store->HasKey(key)) << key;
    // The -1 would come back if the key were missing, so 30 and 0 here are stored values.
    EXPECT_EQ(store->GetInt("GameRecord_strength", -1), 30);
    EXPECT_EQ(store->GetInt("GameRecord_gameCount", -1), 0);
    EXPECT_EQ(store->GetString("GameRecord_strengthCountDownStart"),
              std::to_string(kStartUnix + 62135596800));
    // A separator follows each entry, the last one included, so a list with a single stage still
    // ends in one.
    EXPECT_EQ(store->GetString("GameRecord_unlockStageStates"), "100|");
    for (const char* key : {"GameRecord_supportInfo", "GameRecord_guide", "GameRecord_progressRewardGeted"}) {
        // An empty list is written as an empty text. The other default, "absent", tells that apart
        // from a key that was not written.
        EXPECT_EQ(store->GetString(key, "absent"), "") << key;
    }

    // The next start, an hour later, reads the same record (full energy: the countdown start stays).
    Advance(3600);
    Reopen();
    ExpectSame(Loaded(), r);
}

TEST_F(RecordTest, EveryFieldSurvivesReopeningTheFileInItsEncoding) {
    // With the start at the current time, the load after reopening pays no energy and the record
    // must come back exactly.
    GameRecord saved = Filled(store.get(), Now());
    ASSERT_TRUE(saved.Save());

    EXPECT_EQ(store->GetString("GameRecord_unlockStageStates"), "111|203|");
    EXPECT_EQ(store->GetString("GameRecord_supportInfo"), "4|1,1|2,");  // insertion order, not key order
    // Guide steps are stored by their number: EQUIP is 2 and BUY_WEAPON is 0, in the order Filled
    // set them.
    EXPECT_EQ(store->GetString("GameRecord_guide"), "2|0,0|1,");
    EXPECT_EQ(store->GetString("GameRecord_progressRewardGeted"), "1_3|1_5|");
    EXPECT_EQ(store->GetInt("GameRecord_fightStyle"), 4);

    Reopen();
    GameRecord loaded = Loaded();
    ExpectSame(loaded, saved);
    // Insertion order survives: the next save writes the same texts.
    EXPECT_EQ(store->GetString("GameRecord_supportInfo"), "4|1,1|2,");
    EXPECT_EQ(store->GetString("GameRecord_guide"), "2|0,0|1,");
}

TEST_F(RecordTest, ExtremeValuesRoundTrip) {
    GameRecord saved(store.get());
    // Full energy switches the catch-up off. With less, the load would pay for the huge time since
    // the start of -5 and change both fields.
    saved.strength = 30;
    saved.gold = std::numeric_limits<int32_t>::max();
    // The ends of each field's meaningful range (below it a value is broken, see below).
    saved.exp = 0;
    saved.diamond = std::numeric_limits<int32_t>::max();
    saved.strengthCountDownStart = -5;
    saved.unlockStageStates = {-100, 0, std::numeric_limits<int32_t>::max()};
    saved.supportInfos.Set(-1, 0);
    // Support ids may be negative, down to the 32-bit minimum, but their values start at 0; a
    // negative value makes the entry broken.
    saved.supportInfos.Set(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    saved.guideRecord.Set(static_cast<GuideEnum>(9), 1);  // a step this version does not know is kept
    ASSERT_TRUE(saved.Save());
    Reopen();
    ExpectSame(Loaded(), saved);
}

TEST_F(RecordTest, SaveWritesTheKeysInOrderInOneTransaction) {
    // The first load and save create the rows, so the save under test rewrites existing keys.
    ASSERT_TRUE(Loaded().Save());
    // Triggers in the file itself log every write the game makes, in the order SQLite sees them.
    ExecOnFile(store->Path(),
               "CREATE TABLE write_log (n INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT);"
               "CREATE TRIGGER log_insert AFTER INSERT ON preferences BEGIN "
               "  INSERT INTO write_log (key) VALUES (new.key); END;"
               "CREATE TRIGGER log_update AFTER UPDATE ON preferences BEGIN "
               "  INSERT INTO write_log (key) VALUES (new.key); END;");
    // There is one trigger for inserts and one for updates, so a write is logged whichever way the
    // store makes it. Comparing the whole log also shows that no key is written twice.
    GameRecord r = Filled(store.get(), Now());
    ASSERT_TRUE(r.Save());
    EXPECT_EQ(QueryColumn(store->Path(), "SELECT key FROM write_log ORDER BY n"), kKeysInSaveOrder);
    // Ties the program's own order to the list in this test, so a new or moved key has to be
    // changed in both.
    EXPECT_EQ(std::vector<std::string>(K::kSaveOrder.begin(), K::kSaveOrder.end()), kKeysInSaveOrder);
}

TEST_F(RecordTest, SaveBlockedByAnotherWriterLeavesThePreviousRecord) {
    GameRecord before = Filled(store.get(), Now());
    ASSERT_TRUE(before.Save());

    // A second connection holds the write lock in an open transaction.
    std::string error;
    auto other = PreferenceStore::Open(store->Path(), &error);
    ASSERT_NE(other, nullptr) << error;
    // Held through a pointer so that it can be ended before the connection it belongs to.
    auto holder = std::make_unique<PreferenceStore::Transaction>(*other);
    // The write makes sure the lock is really held, since a SQLite transaction that has only begun
    // need not lock the file.
    ASSERT_TRUE(other->SetInt("unrelated", 1));
    // A short wait, so the blocked save gives up soon instead of slowing the test.
    store->SetBusyTimeout(20);

    // The changes cover a number and two lists, so a partial write of either kind would show in
    // the final comparison.
    GameRecord changed = before;
    changed.gold = 9;
    changed.unlockStageStates = {112, 200};
    changed.progressRewardsGeted.push_back("2_4");
    LogCapture log;
    EXPECT_FALSE(changed.Save());
    EXPECT_TRUE(log.ContainsText("Player record: the save failed"));

    // The transaction uses `other`, so it has to end first. It was not committed, and its write is
    // dropped with it.
    holder.reset();  // the other writer gives up
    other.reset();
    Reopen();
    ExpectSame(Loaded(), before);
}

TEST_F(RecordTest, FailureHalfWayThroughTheSaveRollsBackTheKeysAlreadyWritten) {
    GameRecord before = Filled(store.get(), Now());
    ASSERT_TRUE(before.Save());
    // The file refuses the ninth key of the batch, after eight keys have been written.
    ExecOnFile(store->Path(),
               "CREATE TRIGGER refuse BEFORE INSERT ON preferences WHEN new.key = 'GameRecord_supportInfo' "
               "BEGIN SELECT RAISE(ABORT, 'refused for the test'); END;");
    // The eight values before supportInfos are the ones that get written ahead of the refusal. All
    // of them except gameCount differ from the saved record, so a value that was not rolled back
    // would show up.
    GameRecord changed = before;
    changed.gameCount = 1;
    changed.exp = 1;
    changed.strength = 1;
    changed.diamond = 1;
    changed.gold = 1;
    changed.styleId = 1;
    changed.strengthCountDownStart = 1;
    changed.unlockStageStates = {101};
    changed.supportInfos.Set(7, 7);
    {
        LogCapture log;
        // RAISE(ABORT) undoes only the refused statement. The eight earlier writes disappear
        // because they share its transaction, which is what this test is about.
        EXPECT_FALSE(changed.Save());
        EXPECT_TRUE(log.ContainsText("refused for the test"));
    }
    // Has to go before the record is loaded again, because loading also saves and would be refused
    // in the same way.
    ExecOnFile(store->Path(), "DROP TRIGGER refuse;");
    Reopen();
    ExpectSame(Loaded(), before);
    // The store recovers: the same record saves now.
    changed.SetStore(store.get());
    // Reopen replaced the store, so the record had to be given the new one before it could save.
    ASSERT_TRUE(changed.Save());
}

TEST_F(RecordTest, WithoutAStoreTheRecordRunsOnDefaultsAndSavesFail) {
    GameRecord r;
    LogCapture log;
    EXPECT_FALSE(r.Load());
    EXPECT_EQ(r.strength, 30);
    EXPECT_EQ(r.unlockStageStates, std::vector<int32_t>{100});
    EXPECT_FALSE(r.Save());
    // Both Load and Save run into the missing store, yet the message appears only once.
    EXPECT_EQ(log.Count("Player record: no preference store; the record is not saved"), 1u);
}

TEST_F(RecordTest, OpenPlayerStoreUsesPrefsDbAndReportsFailures) {
    EXPECT_EQ(store->Path(), dir.File("prefs.db"));
    // Puts a folder named prefs.db where the database file belongs, so SQLite cannot open it. The
    // file inside is there only to make the folder exist.
    test::WriteFile(dir.Path() / "blocked" / "prefs.db" / "x", "a folder where the file belongs");
    LogCapture log;
    std::string error;
    EXPECT_EQ(OpenPlayerStore(dir.Path() / "blocked", &error), nullptr);
    EXPECT_NE(error.find("prefs.db"), std::string::npos) << error;
    EXPECT_TRUE(log.ContainsText("The player record cannot be kept"));
}

// ---------------------------------------------------------------------------------------------
// Stored values that break their form

struct BrokenCase {
    const char* key;
    // The held type decides how the value is written: a number through SetInt, a text through
    // SetString. That allows a value of the wrong kind to be put under a key.
    std::variant<int64_t, std::string> value;
    // Sets on a copy of the saved record what the broken value loads as: the readable entries of a
    // list, the field's default for a single value.
    std::function<void(GameRecord& expected, int64_t now)> loadsAs;
};

TEST_F(RecordTest, ABrokenValueIsKeptAsideItsReadablePartLoadsAndTheRestLoads) {
    // The store holds this number whole, but it does not fit the record's 32-bit fields. Cut down
    // to 32 bits it would be 0 and look valid, so the expected warning and backup prove that the
    // range is checked.
    const int64_t beyond32 = int64_t{1} << 40;
    using R = GameRecord;
    // Builds the loadsAs function for a stage list. The list is captured by value because the
    // function runs long after the argument is gone.
    const auto stages = [](std::vector<int32_t> v) {
        return [v](R& r, int64_t) { r.unlockStageStates = v; };
    };
    // Clears first, since the expected record starts as a copy of the filled one, which already
    // holds supports 4 and 1.
    const auto supports = [](std::vector<std::pair<int32_t, int32_t>> v) {
        return [v](R& r, int64_t) {
            r.supportInfos.clear();
            for (auto [k, l] : v) r.supportInfos.Set(k, l);
        };
    };
    const auto guides = [](std::vector<std::pair<GuideEnum, int32_t>> v) {
        return [v](R& r, int64_t) {
            r.guideRecord.clear();
            for (auto [k, l] : v) r.guideRecord.Set(k, l);
        };
    };
    const auto rewards = [](std::vector<std::string> v) {
        return [v](R& r, int64_t) { r.progressRewardsGeted = v; };
    };
    // The default countdown start is the current time, so the expected value has to be passed in
    // when the case runs.
    const auto startsNow = [](R& r, int64_t now) { r.strengthCountDownStart = now; };
    const auto goldZero = [](R& r, int64_t) { r.gold = 0; };
    // The default for strength is the maximum, so a player whose value is broken starts with full
    // energy, not with none.
    const auto fullEnergy = [](R& r, int64_t) { r.strength = 30; };

    // A bad entry is dropped whole and its neighbours stay: "1|2|3,5|1," has one part too many in
    // the first entry and loads as 5 with 1. Of two entries with the same key the first wins. A
    // missing final separator counts as broken even though each entry loads. When nothing is
    // readable, the stage list falls back to stage 100 while the other lists become empty.
    const std::vector<BrokenCase> cases = {
        {"GameRecord_gameCount", std::string("1"), [](R& r, int64_t) { r.gameCount = 0; }},
        {"GameRecord_gameCount", int64_t{-1}, [](R& r, int64_t) { r.gameCount = 0; }},
        {"GameRecord_exp", std::string(""), [](R& r, int64_t) { r.exp = 0; }},
        {"GameRecord_exp", int64_t{-20}, [](R& r, int64_t) { r.exp = 0; }},
        {"GameRecord_diamond", beyond32, [](R& r, int64_t) { r.diamond = 0; }},
        {"GameRecord_diamond", int64_t{-3}, [](R& r, int64_t) { r.diamond = 0; }},
        {"GameRecord_fightStyle", std::string("4"), [](R& r, int64_t) { r.styleId = 0; }},
        {"GameRecord_fightStyle", int64_t{-4}, [](R& r, int64_t) { r.styleId = 0; }},
        {"GameRecord_gold", std::string("500"), goldZero},  // a text in an int slot
        {"GameRecord_gold", beyond32, goldZero},
        {"GameRecord_gold", int64_t{-5}, goldZero},
        {"GameRecord_strength", std::string("x"), fullEnergy},
        {"GameRecord_strength", -beyond32, fullEnergy},
        {"GameRecord_strength", int64_t{-1}, fullEnergy},
        {"GameRecord_strengthCountDownStart", std::string("12x"), startsNow},
        {"GameRecord_strengthCountDownStart", std::string(""), startsNow},
        {"GameRecord_strengthCountDownStart", std::string(" 12"), startsNow},
        {"GameRecord_strengthCountDownStart", std::string("99999999999999999999"), startsNow},
        {"GameRecord_strengthCountDownStart", int64_t{12}, startsNow},  // a number in a text slot
        {"GameRecord_unlockStageStates", std::string("111|200|abc|"), stages({111, 200})},
        {"GameRecord_unlockStageStates", std::string("100|205"), stages({100, 205})},  // no final separator
        {"GameRecord_unlockStageStates", std::string("100||205|"), stages({100, 205})},
        {"GameRecord_unlockStageStates", std::string("100|99999999999|302|"), stages({100, 302})},
        {"GameRecord_unlockStageStates", std::string("x|y|"), stages({100})},  // nothing readable
        {"GameRecord_unlockStageStates", int64_t{100}, stages({100})},
        {"GameRecord_supportInfo", std::string("1|2,4,"), supports({{1, 2}})},
        {"GameRecord_supportInfo", std::string("1|2,1|3,"), supports({{1, 2}})},  // the same support twice
        {"GameRecord_supportInfo", std::string("1|2"), supports({{1, 2}})},
        {"GameRecord_supportInfo", std::string("1|2|3,5|1,"), supports({{5, 1}})},
        {"GameRecord_supportInfo", std::string("1|x,2|-1,3|4,"), supports({{3, 4}})},
        {"GameRecord_guide", std::string("0|1,0|0,"), guides({{GuideEnum::BUY_WEAPON, 1}})},
        {"GameRecord_guide", std::string("a|1,2|0,"), guides({{GuideEnum::EQUIP, 0}})},
        {"GameRecord_guide", std::string(",,"), guides({})},
        {"GameRecord_progressRewardGeted", std::string("1_3|1_5"), rewards({"1_3", "1_5"})},
        {"GameRecord_progressRewardGeted", std::string("1_3||"), rewards({"1_3"})},
        {"GameRecord_progressRewardGeted", std::string("1_3|junk|2_1|"), rewards({"1_3", "2_1"})},
        {"GameRecord_progressRewardGeted", int64_t{7}, rewards({})},
    };

    for (const BrokenCase& c : cases) {
        const bool isText = std::holds_alternative<std::string>(c.value);
        SCOPED_TRACE(std::string(c.key) + " = " +
                     (isText ? "\"" + std::get<std::string>(c.value) + "\""
                             : std::to_string(std::get<int64_t>(c.value))));
        // Also removes the backups of the previous case. Otherwise a second breakage of the same
        // key would go to a numbered backup and the name checked below would be wrong.
        ASSERT_TRUE(store->DeleteAll());
        // Strength below the maximum with a countdown start of now: the catch-up changes nothing.
        GameRecord good = Filled(store.get(), Now());
        ASSERT_TRUE(good.Save());
        // Written over the good record after its save, so exactly one key is broken and the others
        // can be checked as untouched.
        if (auto* i = std::get_if<int64_t>(&c.value)) {
            ASSERT_TRUE(store->SetInt(c.key, *i));
        } else {
            ASSERT_TRUE(store->SetString(c.key, std::get<std::string>(c.value)));
        }

        LogCapture log;
        GameRecord r(store.get());
        EXPECT_TRUE(r.Load());
        const std::string backup = std::string(c.key) + ".broken";
        const std::vector<std::string> warnings = log.Messages(LogLevel::Warning);
        // ASSERT, because the next lines read the first warning. Exactly one also means that no
        // other field was taken for broken.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(std::string("\"") + c.key + "\""), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("\"" + backup + "\""), std::string::npos) << warnings[0];

        // The original is kept byte for byte, of its own kind, under the backup key.
        ASSERT_TRUE(store->HasKey(backup));
        if (isText) {
            EXPECT_EQ(store->GetString(backup, "?"), std::get<std::string>(c.value));
        } else {
            // Read twice with different defaults. If the key were missing or of the other kind,
            // the default would come back, and 1 and 2 cannot both equal the stored value.
            EXPECT_EQ(store->GetInt(backup, 1), std::get<int64_t>(c.value));
            EXPECT_EQ(store->GetInt(backup, 2), std::get<int64_t>(c.value));
        }

        // The readable part (or the default) loaded; every other field loaded as saved.
        GameRecord expected = good;
        c.loadsAs(expected, Now());
        ExpectSame(r, expected);

        // Load saved the value in good form: the next start loads without a warning and the
        // backup stays.
        LogCapture again;
        // A second record reads what the first load wrote, without the broken value being put
        // back.
        GameRecord next(store.get());
        EXPECT_TRUE(next.Load());
        EXPECT_TRUE(again.Messages(LogLevel::Warning).empty());
        ExpectSame(next, expected);
        EXPECT_TRUE(store->HasKey(backup));
    }
}

TEST_F(RecordTest, ASecondBreakageKeepsTheFirstBackupToo) {
    ASSERT_TRUE(store->SetString("GameRecord_unlockStageStates", "100|x|"));
    // This load also stores the repaired list, so the next line breaks a good value anew instead
    // of changing one that is still broken.
    EXPECT_EQ(Loaded().unlockStageStates, std::vector<int32_t>{100});
    ASSERT_TRUE(store->SetString("GameRecord_unlockStageStates", "100|y|"));
    EXPECT_EQ(Loaded().unlockStageStates, std::vector<int32_t>{100});
    EXPECT_EQ(store->GetString("GameRecord_unlockStageStates.broken"), "100|x|");
    // The first backup name is taken, so the second original goes under the same name with ".2"
    // added.
    EXPECT_EQ(store->GetString("GameRecord_unlockStageStates.broken.2"), "100|y|");
}

TEST_F(RecordTest, TheBackupIsWrittenInTheSameTransactionAsTheFirstSave) {
    // A save that fails leaves the broken original where it was, and the next save backs it up.
    ASSERT_TRUE(store->SetString("GameRecord_supportInfo", "1|2,zz,"));
    ExecOnFile(store->Path(),
               "CREATE TRIGGER refuse BEFORE UPDATE ON preferences "
               "WHEN NEW.key = 'GameRecord_guide' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The trigger refuses only updates. This first write of the key is an insert and passes, while
    // the save inside Load updates the row and is refused.
    ASSERT_TRUE(store->SetString("GameRecord_guide", ""));
    GameRecord r(store.get());
    EXPECT_FALSE(r.Load());
    // The backup and the repaired list belong to the refused transaction, so neither is in the
    // file and the broken text is still the only copy.
    EXPECT_EQ(store->GetString("GameRecord_supportInfo"), "1|2,zz,");
    EXPECT_FALSE(store->HasKey("GameRecord_supportInfo.broken"));
    ExecOnFile(store->Path(), "DROP TRIGGER refuse");
    // The record still remembers the text it has to keep, so this save writes the backup together
    // with the repaired value.
    EXPECT_TRUE(r.Save());
    EXPECT_EQ(store->GetString("GameRecord_supportInfo"), "1|2,");
    EXPECT_EQ(store->GetString("GameRecord_supportInfo.broken"), "1|2,zz,");
    // Once kept, later saves leave the backup alone.
    r.supportInfos.Set(9, 1);
    EXPECT_TRUE(r.Save());
    EXPECT_EQ(store->GetString("GameRecord_supportInfo.broken"), "1|2,zz,");
    // A numbered backup here would mean that the record stores the same original again on each
    // save.
    EXPECT_FALSE(store->HasKey("GameRecord_supportInfo.broken.2"));
}

TEST_F(RecordTest, StageListTextsThatFollowTheForm) {
    struct Case {
        std::string text;
        std::vector<int32_t> expected;
    };
    // An empty text is good form and stands for the default list with stage 100. It gives no
    // warning, unlike a text whose entries are all unreadable. Negative stage numbers are accepted
    // too.
    const Case cases[] = {{"100|205|", {100, 205}}, {"", {100}}, {"305|", {305}}, {"-1|0|", {-1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(store->SetString("GameRecord_unlockStageStates", c.text));
        LogCapture log;
        EXPECT_EQ(Loaded().unlockStageStates, c.expected);
        EXPECT_TRUE(log.Messages(LogLevel::Warning).empty());
    }
}

// ---------------------------------------------------------------------------------------------
// Energy earned while the game was closed

TEST_F(RecordTest, StartUpPaysWholeIntervalsKeepsTheRemainderAndStopsAtTheMaximum) {
    // Offsets are in seconds relative to the current time, so -1000 means that the countdown began
    // 1000 s ago.
    struct Case {
        const char* name;
        int32_t strength;
        int64_t startOffset;  // countdown start relative to now
        int32_t expectedStrength;
        int64_t expectedStartOffset;
    };
    // One unit takes 360 s. After 1000 s two units are paid, which uses 720 s, and the start moves
    // forward so that 280 s remain. When the maximum of 30 is reached, the rest is dropped and the
    // start becomes the current time. The last row spans 2^40 s, about 3.05 billion units, which
    // is more than a signed 32-bit count can hold, so the units must be limited before they are
    // narrowed.
    const Case cases[] = {
        {"1000 s: two units, 280 s carried over", 10, -1000, 12, -280},
        {"just short of one interval", 10, -359, 10, -359},
        {"exactly one interval", 10, -360, 11, 0},
        {"capped at the maximum: the start follows the clock", 28, -100000, 30, 0},
        {"one below the maximum, exactly one unit short", 29, -360, 30, 0},
        {"already full: nothing touched", 30, -100000, 30, -100000},
        {"above the maximum from rewards: nothing touched", 35, -100000, 35, -100000},
        {"clock gone back: nothing taken, countdown restarts", 10, +5000, 10, 0},
        {"clock far ahead of a tiny start", 0, -(int64_t{1} << 40), 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(store->DeleteAll());
        // Only these two keys are stored. The others are missing and load as defaults, which does
        // not affect the energy.
        ASSERT_TRUE(store->SetInt("GameRecord_strength", c.strength));
        ASSERT_TRUE(
            store->SetString("GameRecord_strengthCountDownStart", std::to_string(Now() + c.startOffset)));
        Reopen();
        GameRecord r = Loaded();
        EXPECT_EQ(r.strength, c.expectedStrength);
        EXPECT_EQ(r.strengthCountDownStart, Now() + c.expectedStartOffset);
        // ...and it is saved.
        EXPECT_EQ(store->GetInt("GameRecord_strength"), c.expectedStrength);
        // The moved start has to be saved along with the strength; otherwise the next start of the
        // game would pay the same time again.
        EXPECT_EQ(store->GetString("GameRecord_strengthCountDownStart"),
                  std::to_string(Now() + c.expectedStartOffset));
    }
}

TEST_F(RecordTest, RestartingDoesNotPayTheSameIntervalTwice) {
    ASSERT_TRUE(store->SetInt("GameRecord_strength", 10));
    ASSERT_TRUE(store->SetString("GameRecord_strengthCountDownStart", std::to_string(Now() - 1000)));
    EXPECT_EQ(Loaded().strength, 12);
    // The clock stands still here, so each restart finds the same 280 s left over, which is less
    // than one interval.
    for (int i = 0; i < 3; ++i) {
        Reopen();
        EXPECT_EQ(Loaded().strength, 12);
    }
    // The 280 s already passed count toward the next unit: 80 s more brings it.
    Advance(79);
    // 280 + 79 = 359 s, one second short of a unit. The next second completes the 360 s and brings
    // strength 13.
    EXPECT_EQ(Loaded().strength, 12);
    Advance(1);
    EXPECT_EQ(Loaded().strength, 13);
}

TEST_F(RecordTest, MissingCountDownStartBelowTheMaximumStartsCountingNow) {
    ASSERT_TRUE(store->SetInt("GameRecord_strength", 3));
    // A missing start must be taken as the current time. Read as zero, it would look like an
    // enormous wait and fill the energy to the maximum at once.
    GameRecord r = Loaded();
    EXPECT_EQ(r.strength, 3);
    EXPECT_EQ(r.strengthCountDownStart, Now());
}

}  // namespace
}  // namespace cb
