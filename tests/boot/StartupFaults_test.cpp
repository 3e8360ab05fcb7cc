// The game binary meeting what a user's machine can hold: a second game on the same data folder,
// a hand-edited save, assets missing or damaged in the archive, an archive that is not a file,
// tables with values out of range, and what an interrupted start leaves behind. Each ends with a
// clear line and exit 3, or with the player's progress kept.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>

#include "platform/storage/PreferenceStore.h"
#include "support/RunProcess.h"
#include "support/TempDir.h"

namespace cb {
namespace {

namespace fs = std::filesystem;
using test::RunProcess;

// Builds the arguments for a run that ends by itself after 120 frames, so RunProcess returns even
// when the start succeeds. Extra arguments go last: with {"--archive", "a"} the list has seven
// entries.
std::vector<std::string> Headless(const fs::path& data, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--headless", "--max-frames", "120", "--data-dir", data.string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Packs a copy of the shipped content after `change` has edited it.
std::string PackChanged(const fs::path& dir, const std::function<void(const fs::path&)>& change,
                        const std::string& name = "changed.pakvoab") {
    fs::path content = dir / ("content-" + name);
    fs::copy(fs::path(CB_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    change(content);
    std::string out = (dir / name).string();
    auto r = RunProcess(CB_PAK_BINARY, {"--content", content.string(), "--out", out});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    fs::remove_all(content);
    return out;
}

// Replaces the first occurrence of `from` in a content file.
void Edit(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = test::ReadFile(file);
    size_t at = text.find(from);
    // Stops the edit when the shipped text no longer holds `from`; otherwise the case would run on
    // unchanged content. The assertion returns from Edit, not from the calling test.
    ASSERT_NE(at, std::string::npos) << from << " in " << file;
    text.replace(at, from.size(), to);
    test::WriteFile(file, text);
}

// The one line the game prints for a start-up that cannot complete.
std::string FailureLine(const std::string& err) {
    std::string found;
    size_t start = 0;
    // Walks the output line by line, and a last line without a newline still counts. For
    // "a\nchainblaze: x" the first pass takes "a" and moves start to 2; the second finds no
    // newline, takes the rest and breaks.
    while (start < err.size()) {
        size_t end = err.find('\n', start);
        std::string line = err.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.rfind("chainblaze: ", 0) == 0) {
            EXPECT_TRUE(found.empty()) << "a second failure line: " << line;
            found = line;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return found;
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(StartupFaults, ASecondGameOnTheSameFolderStopsWithExitThreeAndTouchesNothing) {
    test::TempDir data;
    // The first game holds the lock on its lock file, as a running game does.
    const fs::path lockFile = data.Path() / "chainblaze.lock";
    // flock ties the lock to this open file, so the game's own open of the same path conflicts
    // with it. O_CLOEXEC keeps the descriptor out of the started game, which leaves this test the
    // sole holder.
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    auto second = RunProcess(CB_GAME_BINARY, Headless(data.Path()));
    EXPECT_EQ(second.exitCode, 3) << second.err;
    const std::string line = FailureLine(second.err);
    EXPECT_NE(line.find("already running"), std::string::npos) << second.err;
    EXPECT_NE(line.find(data.Path().string()), std::string::npos) << line;
    // The lock file was made by this test, so any other name here shows that the second game wrote
    // something before it gave up.
    EXPECT_EQ(FolderEntries(data.Path()), std::vector<std::string>{"chainblaze.lock"})
        << "no log, no archive copy, no record";

    // Once the first game has ended, the folder is free again.
    ::close(fd);
    auto next = RunProcess(CB_GAME_BINARY, Headless(data.Path()));
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_TRUE(fs::exists(data.Path() / "prefs.db"));
}

// Uses two actual processes instead of a lock taken by the test. The first is started with fork
// and execv, since RunProcess hands back an exit code and this game has to keep running meanwhile.
TEST(StartupFaults, TwoRealGamesOnOneFolder) {
    test::TempDir data;
    // The first game runs until it is stopped (no frame limit).
    const std::string binary = CB_GAME_BINARY;
    const std::string folder = data.Path().string();
    std::vector<const char*> argv = {binary.c_str(), "--headless", "--data-dir", folder.c_str(), nullptr};
    pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(binary.c_str(), const_cast<char* const*>(argv.data()));
        // Reached only when execv fails. _exit skips the exit handlers and the flushing of buffers
        // that the child inherited from the test process.
        _exit(127);
    }
    // Started once its log says so; the lock is taken before the log is opened.
    while (test::ReadFile(data.Path() / "game.log").find("Entered scene") == std::string::npos) {
        int status = 0;
        // With WNOHANG waitpid gives 0 while the child runs. An ended child gives its pid, and the
        // test stops instead of polling for a log line that cannot come.
        ASSERT_EQ(waitpid(first, &status, WNOHANG), 0) << "the first game ended early";
        usleep(10000);
    }

    auto second = RunProcess(CB_GAME_BINARY, Headless(data.Path()));
    EXPECT_EQ(second.exitCode, 3) << second.err;
    EXPECT_NE(FailureLine(second.err).find("already running"), std::string::npos) << second.err;
    int fd = ::open((data.Path() / "chainblaze.lock").c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the first game holds the lock";

    ::kill(first, SIGTERM);
    int status = 0;
    // Waiting for the end comes first: the kernel drops the lock when the process's descriptors
    // close, so an earlier attempt could still be refused.
    waitpid(first, &status, 0);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "released when the first game ends";
    ::close(fd);
    EXPECT_EQ(test::ReadFile(data.Path() / "game.log").find("already running"), std::string::npos)
        << "the second game wrote nothing into the first one's log";
}

TEST(StartupFaults, ABrokenStoredValueIsKeptAsideAndTheReadableEntriesLoad) {
    test::TempDir data;
    {
        std::string error;
        auto store = PreferenceStore::Open((data.Path() / "prefs.db").string(), &error);
        ASSERT_TRUE(store) << error;
        ASSERT_TRUE(store->SetInt("GameRecord_gameCount", 1));
        ASSERT_TRUE(store->SetString("GameRecord_unlockStageStates", "111|200|abc|"));
        ASSERT_TRUE(store->SetInt("GameRecord_gold", -5));
    }
    auto r = RunProcess(CB_GAME_BINARY, Headless(data.Path()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string error;
    auto store = PreferenceStore::Open((data.Path() / "prefs.db").string(), &error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->GetString("GameRecord_unlockStageStates"), "111|200|") << "the readable entries stay";
    EXPECT_EQ(store->GetString("GameRecord_unlockStageStates.broken"), "111|200|abc|");
    // The fallback 1 differs from both expected numbers, so an absent key cannot pass for a stored
    // 0 or -5.
    EXPECT_EQ(store->GetInt("GameRecord_gold", 1), 0);
    EXPECT_EQ(store->GetInt("GameRecord_gold.broken", 1), -5);
    const std::string log = test::ReadFile(data.Path() / "game.log");
    EXPECT_NE(log.find("\"GameRecord_unlockStageStates.broken\""), std::string::npos) << log;
}

struct AssetCase {
    const char* label;
    std::function<void(const fs::path& content)> change;
    std::vector<std::string> named;  // what the failure line must name
};

// Each case is packed into its own archive and run on its own data folder, so no case can pass on
// a working copy left by another. The pieces in `named` must all stand in the one failure line.
TEST(StartupFaults, AnAssetThatCannotBeLoadedEndsStartUpWithExitThreeNamingIt) {
    const AssetCase cases[] = {
        {"missing battle scene",
         [](const fs::path& c) { fs::remove(c / "scenes" / "GameScene.json"); },
         {"GameScene"}},
        {"damaged hero template",
         [](const fs::path& c) {
             test::WriteFile(c / "templates" / "Tinker.json", R"([{"name": "Tinker"}])");
         },
         {"Tinker"}},
        {"damaged level template",
         [](const fs::path& c) { test::WriteFile(c / "templates" / "Level_1.json", R"("Level_1")"); },
         {"Level_1"}},
        {"hero template nested 10,000 deep",
         [](const fs::path& c) {
             std::string text;
             // Each round opens an object and an array, 20,000 open brackets in all, and the
             // second loop closes them in reverse order. The text stays well-formed, so depth is
             // what has to be refused; a reader that recurses without a limit could exhaust its
             // stack.
             for (int i = 0; i < 10000; ++i) text += R"({"name": "n", "children": [)";
             text += "{}";
             for (int i = 0; i < 10000; ++i) text += "]}";
             test::WriteFile(c / "templates" / "Tinker.json", text);
         },
         {"Tinker"}},
        {"huge monster count",
         [](const fs::path& c) {
             // 2000000000 still fits a signed 32-bit number, so the count itself reads and has to
             // be refused for its size.
             Edit(c / "tables" / "MonsterGroup.json", R"("Monster": "3_1")", R"("Monster": "3_2000000000")");
         },
         {"MonsterGroup", "row 0", "Monster", "2000000000"}},
        {"wave time that is no number",
         [](const fs::path& c) {
             Edit(c / "tables" / "Stage.json", R"("BattleTime": "25000|30000)",
                  R"("BattleTime": "a|b|30000)");
         },
         {"Stage", "row 0", "BattleTime"}},
        {"hit points beyond 32 bits",
         [](const fs::path& c) {
             // The old number moves behind an unknown key: "Hp": 120 becomes "Hp":
             // 9223372036854775807, "Old": 120. The new value fits 64 bits, so the JSON reads and
             // the 32-bit range is what fails.
             Edit(c / "tables" / "Player.json", R"("Hp": )", R"("Hp": 9223372036854775807, "Old": )");
         },
         {"Player", "row 0", "Hp", "9223372036854775807"}},
    };
    test::TempDir dir;
    int n = 0;
    for (const AssetCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string archive = PackChanged(dir.Path(), c.change, "case" + std::to_string(n) + ".pakvoab");
        fs::path data = dir.Path() / ("data" + std::to_string(n++));
        auto r = RunProcess(CB_GAME_BINARY, Headless(data, {"--archive", archive}));
        EXPECT_EQ(r.exitCode, 3) << r.err;
        const std::string line = FailureLine(r.err);
        for (const std::string& name : c.named) EXPECT_NE(line.find(name), std::string::npos) << r.err;
    }
}

// None of the three paths can serve as an archive: /dev/zero has no end, opening a FIFO for
// reading normally blocks while nobody writes, and a directory has no bytes to read. The kind of
// file has to be checked before reading, or the run could hang.
TEST(StartupFaults, AnArchiveThatIsNoRegularFileIsRefusedAtOnce) {
    test::TempDir dir;
    const fs::path fifo = dir.Path() / "res.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& archive :
         std::vector<std::string>{"/dev/zero", fifo.string(), dir.Path().string()}) {
        SCOPED_TRACE(archive);
        test::TempDir data;
        auto r = RunProcess(CB_GAME_BINARY, Headless(data.Path(), {"--archive", archive}));
        EXPECT_EQ(r.exitCode, 3) << r.err;
        const std::string line = FailureLine(r.err);
        EXPECT_NE(line.find(archive), std::string::npos) << r.err;
        EXPECT_NE(line.find("not a regular file"), std::string::npos) << r.err;
    }
}

ino_t Inode(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

// Runs three starts on one data folder: the first clears leftovers and copies the archive, the
// second must keep that copy, and the third gets another archive and must replace it.
TEST(StartupFaults, StaleCopiesAreRemovedAndAnUnchangedArchiveIsNotCopiedAgain) {
    test::TempDir data;
    // What a kill during the copy leaves behind.
    const fs::path stale = data.Path() / "res.pakvoab.tmp-Ab12Cd";
    test::WriteFile(stale, std::string(1 << 20, 'x'));
    // Shares ".tmp-" with the leftover but not the archive's name, so a clean-up that matched
    // ".tmp-" alone would delete it.
    test::WriteFile(data.Path() / "notes.tmp-keep", "not ours");

    auto first = RunProcess(CB_GAME_BINARY, Headless(data.Path()));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(data.Path() / "notes.tmp-keep"));
    const fs::path working = data.Path() / "res.pakvoab";
    EXPECT_EQ(test::ReadFile(working), test::ReadFile(CB_ARCHIVE_PATH));
    const ino_t copied = Inode(working);

    auto second = RunProcess(CB_GAME_BINARY, Headless(data.Path()));
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // A fresh copy would have equal bytes, so the inode is compared: a newly created file put in
    // its place would show another number.
    EXPECT_EQ(Inode(working), copied) << "the same archive is not copied again";

    // A different packaged archive replaces the working copy.
    test::TempDir dir;
    std::string changed = PackChanged(dir.Path(), [](const fs::path& c) {
        // Extra is not among the tables the loader asks for, so the archive's bytes change while
        // the game still starts.
        test::WriteFile(c / "tables" / "Extra.json", R"({"Data": []})");
    });
    auto third = RunProcess(CB_GAME_BINARY, Headless(data.Path(), {"--archive", changed}));
    ASSERT_EQ(third.exitCode, 0) << third.err;
    EXPECT_EQ(test::ReadFile(working), test::ReadFile(changed));
    // In "notes.tmp-keep" the marker starts at index 5. In every other name it must be absent,
    // which shows that the replacing copy left no temporary file either.
    for (const std::string& name : FolderEntries(data.Path()))
        EXPECT_EQ(name.find(".tmp-"), name == "notes.tmp-keep" ? 5u : std::string::npos) << name;
}

TEST(StartupFaults, AWronglyEncipheredTableSaysItCouldNotBeDecipheredAndNamesIt) {
    test::TempDir dir;
    std::string tablecrypt = (fs::path(CB_PAK_BINARY).parent_path() / "tablecrypt").string();
    std::string archive = PackChanged(dir.Path(), [&](const fs::path& content) {
        std::string table = (content / "tables" / "Stage.json").string();
        auto r = RunProcess(tablecrypt, {table, table});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    });
    auto r = RunProcess(CB_GAME_BINARY,
                        Headless(dir.Path() / "data", {"--archive", archive, "--table-key", "wrongkey!"}));
    EXPECT_EQ(r.exitCode, 3) << r.err;
    const std::string line = FailureLine(r.err);
    EXPECT_NE(line.find("table Stage could not be deciphered (wrong key or IV?)"), std::string::npos)
        << r.err;
    // Bytes deciphered with a wrong key would hardly parse either; the message must give the cause
    // and not that consequence.
    EXPECT_EQ(r.err.find("not valid JSON"), std::string::npos) << r.err;
}

TEST(StartupFaults, AnUnreadablePreferenceFileIsReportedWithItsOwnPath) {
    test::TempDir data;
    test::WriteFile(data.Path() / "prefs.db", std::string(4096, 'z'));
    auto r = RunProcess(CB_GAME_BINARY, Headless(data.Path()));
    EXPECT_EQ(r.exitCode, 3) << r.err;
    const std::string line = FailureLine(r.err);
    EXPECT_NE(line.find((data.Path() / "prefs.db").string()), std::string::npos) << r.err;
    // The archive is not at fault here, so naming it would send the user to the wrong file.
    EXPECT_EQ(line.find(".pakvoab"), std::string::npos) << line;
}

}  // namespace
}  // namespace cb
