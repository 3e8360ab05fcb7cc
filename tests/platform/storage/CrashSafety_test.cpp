// A committed batch survives the process being killed at any moment, and a batch cut off half-way
// leaves no trace: the writer is a real child process killed with SIGKILL, over and over.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/storage/PreferenceStore.h"
#include "support/TempDir.h"

namespace cb {
namespace {

constexpr int kKeysPerBatch = 50;
constexpr int kKills = 40;

// Runs in the forked child: only store work, then _exit (never returns into the test runner).
[[noreturn]] void WriteBatchesForever(const std::string& path, const std::vector<std::string>& keys) {
    auto store = PreferenceStore::Open(path, nullptr);
    if (!store) _exit(2);
    int64_t batch = store->GetInt("batch", 0);
    for (;;) {
        ++batch;
        PreferenceStore::Transaction tx(*store);
        for (size_t i = 0; i < keys.size(); ++i) {
            // Half the keys in each kind of slot.
            bool ok = (i % 2 == 0) ? store->SetInt(keys[i], batch)
                                   : store->SetString(keys[i], std::to_string(batch));
            if (!ok) _exit(3);
        }
        if (!store->SetInt("batch", batch)) _exit(3);
        if (!tx.Commit()) _exit(4);
    }
}

// Reads the store and checks that every key holds one batch number; returns it (0 = no batch yet).
int64_t ReadWholeBatch(const std::string& path, const std::vector<std::string>& keys) {
    std::string error;
    auto store = PreferenceStore::Open(path, &error);
    EXPECT_NE(store, nullptr) << error;
    if (!store) return -1;
    if (!store->HasKey("batch")) {
        for (const auto& key : keys) EXPECT_FALSE(store->HasKey(key)) << key << " written without its batch";
        return 0;
    }
    int64_t batch = store->GetInt("batch", -1);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i % 2 == 0) {
            EXPECT_EQ(store->GetInt(keys[i], -1), batch) << keys[i];
        } else {
            EXPECT_EQ(store->GetString(keys[i], "absent"), std::to_string(batch)) << keys[i];
        }
    }
    return batch;
}

TEST(PreferenceStoreCrashSafety, KilledWriterLeavesOneWholeBatch) {
    test::TempDir dir;
    const std::string path = dir.File("prefs.db");
    std::vector<std::string> keys;
    for (int i = 0; i < kKeysPerBatch; ++i) keys.push_back("GameRecord_key" + std::to_string(i));

    // A fixed seed: the same sequence of delays on every run. Where exactly each kill lands still
    // varies, and every landing must pass.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayUs(0, 25000);

    int64_t previous = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int delay = delayUs(random);
        pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) WriteBatchesForever(path, keys);

        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped on its own with exit code "
            << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

        int64_t batch = ReadWholeBatch(path, keys);
        ASSERT_FALSE(testing::Test::HasFailure());
        EXPECT_GE(batch, previous) << "a committed batch was lost";
        previous = batch;
    }
    // The writers got through batches at all; otherwise the kills tested nothing.
    EXPECT_GT(previous, 0);
}

}  // namespace
}  // namespace cb
