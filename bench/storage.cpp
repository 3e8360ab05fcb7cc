// Cost of saving the player record: one transaction of 40 keys, half integers and half texts, on a
// real store file (each commit is synced to the disk).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/PreferenceStore.h"

namespace {

// Making the folder, opening the store and building the key names stay outside the timed loop;
// each iteration rewrites the same 40 keys.
void BM_BatchedSave40Keys(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "chainblaze-bench-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so from here on `folder` holds the real path.
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("cannot create a temporary folder");
        return;
    }
    std::string error;
    auto store = cb::PreferenceStore::Open(folder + "/prefs.db", &error);
    if (!store) {
        state.SkipWithError(error.c_str());
        std::filesystem::remove_all(folder);
        return;
    }
    std::vector<std::string> keys;
    for (int i = 0; i < 40; ++i) keys.push_back("GameRecord_key" + std::to_string(i));
    const std::string text = "100|203|305|401|";

    // Counts up before each save, so the integer under an even index changes every time (1, then
    // 2), while the texts stay the same.
    int64_t round = 0;
    for (auto _ : state) {
        ++round;
        cb::PreferenceStore::Transaction tx(*store);
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i % 2 == 0) {
                store->SetInt(keys[i], round);
            } else {
                store->SetString(keys[i], text);
            }
        }
        // After an error the loop must be left; break still reaches the cleanup below.
        if (!tx.Commit()) {
            state.SkipWithError("commit failed");
            break;
        }
    }
    // The store is let go before its folder is deleted; every `tx` has already ended with its
    // iteration.
    store.reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BatchedSave40Keys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
