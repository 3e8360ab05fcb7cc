#include "platform/storage/PreferenceStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "support/TempDir.h"

namespace cb {
namespace {

using test::TempDir;

std::unique_ptr<PreferenceStore> OpenOrFail(const std::string& path) {
    std::string error;
    auto store = PreferenceStore::Open(path, &error);
    EXPECT_NE(store, nullptr) << error;
    return store;
}

class PreferenceStoreTest : public testing::Test {
protected:
    void SetUp() override {
        store = OpenOrFail(Path());
        ASSERT_NE(store, nullptr);
    }
    std::string Path() const { return dir.File("prefs.db"); }
    void Reopen() {
        store.reset();
        store = OpenOrFail(Path());
        ASSERT_NE(store, nullptr);
    }

    TempDir dir;
    std::unique_ptr<PreferenceStore> store;
};

struct TextCase {
    const char* name;
    std::string value;
};

std::vector<TextCase> TextCases() {
    return {
        {"empty", ""},
        {"record list", "100|203|"},
        {"record map", "1|2,4|1,"},
        {"separators and quotes", "a|b;c_d,e 'single' \"double\" `back` \\ %s %"},
        {"sql lookalike", "x'); DROP TABLE preferences; --"},
        {"utf8", "能量 ✓ énergie 🎮"},
        {"embedded nul", std::string("before\0after", 12)},
        {"not utf8", "\xff\xfe\x80 raw"},
        {"newlines", "line1\nline2\r\n\ttab"},
        {"long", std::string(200000, 'z') + "end"},
    };
}

TEST_F(PreferenceStoreTest, ValuesSurviveReopenExactly) {
    const std::vector<std::pair<std::string, int64_t>> ints = {
        {"GameRecord_gold", 1234},
        {"zero", 0},
        {"negative", -1},
        {"min", std::numeric_limits<int64_t>::min()},
        {"max", std::numeric_limits<int64_t>::max()},
    };
    for (const auto& [key, value] : ints) ASSERT_TRUE(store->SetInt(key, value)) << key;
    const auto texts = TextCases();
    for (const auto& c : texts)
        ASSERT_TRUE(store->SetString(std::string("text ") + c.name, c.value)) << c.name;
    // Keys are kept byte for byte too, quotes and all.
    ASSERT_TRUE(store->SetString("key with 'quote' and \"double\"; --", "v"));
    ASSERT_TRUE(store->SetInt("", 7));

    Reopen();
    for (const auto& [key, value] : ints) {
        EXPECT_TRUE(store->HasKey(key)) << key;
        EXPECT_EQ(store->GetInt(key, 99), value) << key;
    }
    for (const auto& c : texts) {
        std::string key = std::string("text ") + c.name;
        EXPECT_TRUE(store->HasKey(key)) << c.name;
        std::string read = store->GetString(key, "default");
        EXPECT_EQ(read.size(), c.value.size()) << c.name;
        EXPECT_TRUE(read == c.value) << c.name;
    }
    EXPECT_EQ(store->GetString("key with 'quote' and \"double\"; --"), "v");
    EXPECT_FALSE(store->HasKey("key with 'quote' and \"double\"; -"));
    EXPECT_EQ(store->GetInt("", 0), 7);
}

TEST_F(PreferenceStoreTest, AbsentKeysGiveTheDefault) {
    EXPECT_FALSE(store->HasKey("missing"));
    EXPECT_EQ(store->GetInt("missing"), 0);
    EXPECT_EQ(store->GetInt("missing", -5), -5);
    EXPECT_EQ(store->GetString("missing"), "");
    EXPECT_EQ(store->GetString("missing", "100|"), "100|");
    // An empty text is a value, not an absent key.
    ASSERT_TRUE(store->SetString("empty", ""));
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_EQ(store->GetString("empty", "default"), "");
}

TEST_F(PreferenceStoreTest, AKeyHoldsOneValueOfOneKind) {
    ASSERT_TRUE(store->SetString("k", "42"));
    // A text that looks like a number is still a text.
    EXPECT_EQ(store->GetInt("k", 7), 7);
    EXPECT_EQ(store->GetString("k"), "42");

    ASSERT_TRUE(store->SetInt("k", 5));
    EXPECT_EQ(store->GetInt("k", 7), 5);
    EXPECT_EQ(store->GetString("k", "none"), "none");

    ASSERT_TRUE(store->SetString("k", "back to text"));
    Reopen();
    EXPECT_EQ(store->GetString("k"), "back to text");
    EXPECT_EQ(store->GetInt("k", -1), -1);

    ASSERT_TRUE(store->SetInt("k", 1));
    ASSERT_TRUE(store->SetInt("k", 2));
    EXPECT_EQ(store->GetInt("k"), 2);
}

TEST_F(PreferenceStoreTest, DeleteKeyAndDeleteAll) {
    ASSERT_TRUE(store->SetInt("a", 1));
    ASSERT_TRUE(store->SetString("b", "two"));
    ASSERT_TRUE(store->SetInt("c", 3));

    ASSERT_TRUE(store->DeleteKey("b"));
    EXPECT_TRUE(store->DeleteKey("never there"));
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_EQ(store->GetString("b", "gone"), "gone");
    Reopen();
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_EQ(store->GetInt("a"), 1);
    EXPECT_EQ(store->GetInt("c"), 3);

    ASSERT_TRUE(store->DeleteAll());
    Reopen();
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_FALSE(store->HasKey("c"));
    // The store works as before after being emptied.
    ASSERT_TRUE(store->SetInt("a", 10));
    EXPECT_EQ(store->GetInt("a"), 10);
}

TEST_F(PreferenceStoreTest, FlushLeavesACompleteFile) {
    ASSERT_TRUE(store->SetString("GameRecord_guide", "0|1,2|0,"));
    ASSERT_TRUE(store->Flush());
    // After a flush the main file holds everything: a copy without the log reads the same.
    std::filesystem::copy_file(Path(), dir.File("copy.db"));
    auto copy = OpenOrFail(dir.File("copy.db"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetString("GameRecord_guide"), "0|1,2|0,");

    PreferenceStore::Transaction tx(*store);
    EXPECT_FALSE(store->Flush());
}

// ---------------------------------------------------------------------------------------------
// Transactions

TEST_F(PreferenceStoreTest, CommittedTransactionWritesEverything) {
    ASSERT_TRUE(store->SetInt("old", 1));
    {
        PreferenceStore::Transaction tx(*store);
        EXPECT_TRUE(store->InTransaction());
        ASSERT_TRUE(store->SetInt("GameRecord_gold", 500));
        ASSERT_TRUE(store->SetString("GameRecord_unlockStageStates", "100|203|"));
        ASSERT_TRUE(store->DeleteKey("old"));
        // Reads inside the transaction see its own writes.
        EXPECT_EQ(store->GetInt("GameRecord_gold"), 500);
        ASSERT_TRUE(tx.Commit());
        EXPECT_FALSE(tx.Commit());
    }
    EXPECT_FALSE(store->InTransaction());
    Reopen();
    EXPECT_EQ(store->GetInt("GameRecord_gold"), 500);
    EXPECT_EQ(store->GetString("GameRecord_unlockStageStates"), "100|203|");
    EXPECT_FALSE(store->HasKey("old"));
}

TEST_F(PreferenceStoreTest, ScopeLeftWithoutCommitRollsBack) {
    ASSERT_TRUE(store->SetInt("gold", 100));
    ASSERT_TRUE(store->SetString("name", "hero"));
    {
        PreferenceStore::Transaction tx(*store);
        ASSERT_TRUE(store->SetInt("gold", 999));
        ASSERT_TRUE(store->SetInt("name", 1));  // replaces the kind too
        ASSERT_TRUE(store->SetInt("new", 1));
        ASSERT_TRUE(store->DeleteAll());
    }
    EXPECT_EQ(store->GetInt("gold"), 100);
    EXPECT_EQ(store->GetString("name"), "hero");
    EXPECT_FALSE(store->HasKey("new"));
    Reopen();
    EXPECT_EQ(store->GetInt("gold"), 100);
    EXPECT_EQ(store->GetString("name"), "hero");
    EXPECT_FALSE(store->HasKey("new"));

    // The next transaction starts clean.
    PreferenceStore::Transaction tx(*store);
    ASSERT_TRUE(store->SetInt("gold", 101));
    EXPECT_TRUE(tx.Commit());
    EXPECT_EQ(store->GetInt("gold"), 101);
}

TEST_F(PreferenceStoreTest, NestedScopesJoinTheOuterOne) {
    struct Case {
        const char* name;
        bool innerCommits;
        bool outerCommits;
        bool expectOuterResult;
        bool expectWritten;
    };
    const Case cases[] = {
        {"both commit", true, true, true, true},
        {"outer abandons", true, false, false, false},
        {"inner abandons", false, true, false, false},
        {"neither commits", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(store->DeleteAll());
        bool outerResult = false;
        {
            PreferenceStore::Transaction outer(*store);
            ASSERT_TRUE(store->SetInt("outer", 1));
            {
                PreferenceStore::Transaction inner(*store);
                ASSERT_TRUE(store->SetInt("inner", 2));
                if (c.innerCommits) {
                    EXPECT_TRUE(inner.Commit());
                }
            }
            EXPECT_TRUE(store->InTransaction());
            if (!c.innerCommits) {
                // Once doomed, the transaction refuses further writes.
                EXPECT_FALSE(store->SetInt("late", 3));
            }
            if (c.outerCommits) outerResult = outer.Commit();
        }
        EXPECT_FALSE(store->InTransaction());
        EXPECT_EQ(outerResult, c.expectOuterResult);
        Reopen();
        EXPECT_EQ(store->HasKey("outer"), c.expectWritten);
        EXPECT_EQ(store->HasKey("inner"), c.expectWritten);
        EXPECT_FALSE(store->HasKey("late"));
    }
}

TEST_F(PreferenceStoreTest, InnerScopeOutlivingItsOuterScopeCannotCommit) {
    auto outer = std::make_unique<PreferenceStore::Transaction>(*store);
    PreferenceStore::Transaction inner(*store);
    ASSERT_TRUE(store->SetInt("k", 1));
    outer.reset();  // rolls everything back
    EXPECT_FALSE(store->InTransaction());
    LogCapture log;
    EXPECT_FALSE(inner.Commit());
    EXPECT_TRUE(log.ContainsText("already ended"));
    EXPECT_FALSE(store->HasKey("k"));
}

TEST_F(PreferenceStoreTest, WritesOutsideATransactionCommitOneByOne) {
    // A second connection, as another process would have, sees each write at once and does not
    // see the open transaction's writes until they are committed.
    auto other = OpenOrFail(Path());
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(store->SetInt("a", 1));
    EXPECT_EQ(other->GetInt("a"), 1);

    PreferenceStore::Transaction tx(*store);
    ASSERT_TRUE(store->SetInt("b", 2));
    EXPECT_FALSE(other->HasKey("b"));
    ASSERT_TRUE(tx.Commit());
    EXPECT_EQ(other->GetInt("b"), 2);
}

// ---------------------------------------------------------------------------------------------
// Failures

TEST_F(PreferenceStoreTest, LockedFileFailsCleanlyAndKeepsTheBatchWhole) {
    auto other = OpenOrFail(Path());
    ASSERT_NE(other, nullptr);
    other->SetBusyTimeout(20);
    LogCapture log;

    auto holder = std::make_unique<PreferenceStore::Transaction>(*store);
    ASSERT_TRUE(store->SetInt("holder", 1));

    // A single write waits out the busy timeout, then reports failure.
    EXPECT_FALSE(other->SetInt("single", 1));
    EXPECT_FALSE(log.Messages(LogLevel::Error).empty());
    EXPECT_TRUE(log.ContainsText("cannot write \"single\""));
    EXPECT_TRUE(log.ContainsText("locked"));
    // Reads still work: the lock only blocks writers.
    EXPECT_FALSE(other->HasKey("holder"));

    {
        // The batch cannot start while the file is locked. When the lock is released half-way,
        // its later writes must not slip through one by one: the batch is all or nothing.
        PreferenceStore::Transaction batch(*other);
        ASSERT_TRUE(holder->Commit());
        holder.reset();
        EXPECT_FALSE(other->SetInt("batch1", 1));
        EXPECT_FALSE(other->SetString("batch2", "two"));
        EXPECT_FALSE(batch.Commit());
    }
    EXPECT_FALSE(other->HasKey("batch1"));
    EXPECT_FALSE(other->HasKey("batch2"));
    EXPECT_FALSE(other->HasKey("single"));
    EXPECT_EQ(other->GetInt("holder"), 1);

    // With the lock gone the same store writes again.
    ASSERT_TRUE(other->SetInt("single", 2));
    EXPECT_EQ(store->GetInt("single"), 2);
}

TEST(PreferenceStoreOpen, RejectsFilesThatAreNotDatabasesAndLeavesThemAlone) {
    struct Case {
        const char* name;
        std::string content;
    };
    std::string garbage(8192, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 131 + 7) % 251);
    const Case cases[] = {
        {"short text", "GameRecord_gold=5\n"},
        {"binary garbage", garbage},
        {"zip archive header", std::string("PK\x03\x04", 4) + std::string(2000, 'x')},
        {"damaged sqlite header", "SQLite format 2" + std::string(1, '\0') + std::string(4096, '\x01')},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.File(std::string(c.name) + ".db");
        test::WriteFile(path, c.content);
        LogCapture log;
        std::string error;
        auto store = PreferenceStore::Open(path, &error);
        EXPECT_EQ(store, nullptr);
        EXPECT_NE(error.find("not a database"), std::string::npos) << error;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_TRUE(log.Contains(error));
        EXPECT_TRUE(test::ReadFile(path) == c.content);
        EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    }
}

TEST(PreferenceStoreOpen, ReportsPathsThatCannotHoldAStore) {
    TempDir dir;
    const std::string cases[] = {
        dir.File("no such folder/prefs.db"),
        dir.Path().string(),  // a folder
    };
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_EQ(PreferenceStore::Open(path, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
    // A null error pointer is allowed.
    EXPECT_EQ(PreferenceStore::Open(cases[0], nullptr), nullptr);
}

TEST(PreferenceStoreOpen, CreatesTheFileAndRefusesANewerLayout) {
    TempDir dir;
    std::string path = dir.File("prefs.db");
    ASSERT_FALSE(std::filesystem::exists(path));
    {
        auto store = OpenOrFail(path);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->SetInt("gold", 3));
    }
    ASSERT_TRUE(std::filesystem::exists(path));

    // A later game version marks its files with a higher layout number.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 2", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    std::string error;
    EXPECT_EQ(PreferenceStore::Open(path, &error), nullptr);
    EXPECT_NE(error.find("newer version"), std::string::npos) << error;
}

// Runs in a forked child; returns its exit code (0 when every check held). Lowers the process's
// file size limit so the operating system refuses to grow the store's files; the log goes to a file
// that is already past the limit, so logging fails too, as it would on the same full disk.
int FillTheDiskAndWrite(const std::string& path, const std::string& small, const std::string& big, int batch,
                        const std::string& logPath) {
    std::signal(SIGXFSZ, SIG_IGN);
    test::WriteFile(logPath, std::string(64 * 1024, '-'));
    int logFd = open(logPath.c_str(), O_WRONLY | O_APPEND);
    if (logFd < 0 || dup2(logFd, STDERR_FILENO) < 0) return 9;

    auto store = PreferenceStore::Open(path, nullptr);
    if (!store) return 10;
    if (!store->Flush()) return 11;
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return 12;
    rlimit low = limit;
    low.rlim_cur = static_cast<rlim_t>(std::filesystem::file_size(path)) + 8 * 1024;
    if (setrlimit(RLIMIT_FSIZE, &low) != 0) return 13;

    // A single write that does not fit.
    if (store->SetString("single", small + small + small + small)) return 20;
    // A batch that fits in memory and fails when it is committed.
    {
        PreferenceStore::Transaction tx(*store);
        for (int i = 0; i < batch; ++i) store->SetString("small" + std::to_string(i), small);
        if (tx.Commit()) return 21;
    }
    // A batch too large to keep in memory fails half-way; the disk then has room again, and the
    // rest of the batch must still not reach the file without the part that failed.
    {
        PreferenceStore::Transaction tx(*store);
        bool failed = false;
        for (int i = 0; i < batch; ++i) {
            if (!store->SetString("big" + std::to_string(i), big) && !failed) {
                failed = true;
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 14;
            }
        }
        if (!failed) return 22;
        if (tx.Commit()) return 23;
    }
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 14;
    if (store->GetInt("base") != 1) return 24;
    if (!store->SetString("after", small)) return 25;
    return 0;
}

// The disk filling up is real here (see FillTheDiskAndWrite).
TEST(PreferenceStoreDiskFull, FailedBatchWritesNothingAndTheStoreRecovers) {
    TempDir dir;
    std::string path = dir.File("prefs.db");
    {
        auto store = OpenOrFail(path);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->SetInt("base", 1));
        ASSERT_TRUE(store->Flush());
    }
    const std::string small(16 * 1024, 's');
    const std::string big(64 * 1024, 'b');
    constexpr int kBatch = 50;

    pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        try {
            _exit(FillTheDiskAndWrite(path, small, big, kBatch, dir.File("child-stderr.log")));
        } catch (...) {
            _exit(30);  // something was thrown out of the store
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    ASSERT_EQ(WEXITSTATUS(status), 0);

    auto store = OpenOrFail(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("base"), 1);
    EXPECT_EQ(store->GetString("after"), small);
    EXPECT_FALSE(store->HasKey("single"));
    for (int i = 0; i < kBatch; ++i) {
        EXPECT_FALSE(store->HasKey("small" + std::to_string(i))) << i;
        EXPECT_FALSE(store->HasKey("big" + std::to_string(i))) << i;
    }
}

}  // namespace
}  // namespace cb
