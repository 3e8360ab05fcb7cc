// A whole headless battle of stages 1, 2 and 3 played by the built-in player, as `chainblaze
// --headless --autoplay --stage S --seed N` runs it (start-up, archive, tables, the battle, the
// result), in this process. Reported: simulated game seconds per wall second (goals: stage 1 at
// least 1000, stage 2 at least 600, stage 3 at least 400), frames, the slowest frame of the run,
// the 99th percentile and the slowest frame of its slowest wave (goal for stage 3's: at most 3 ms)
// and the battle's outcome. Each run starts from a fresh data folder.
//
//   build/release/bench_autoplay            (Release build, next to res.pakvoab)
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameRuntime.h"
#include "app/RunReport.h"
#include "autoplay/AutoPlayer.h"
#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"

namespace {

namespace fs = std::filesystem;

void BM_AutoplayBattle(benchmark::State& state) {
    const int stage = static_cast<int>(state.range(0));
    const int seed = static_cast<int>(state.range(1));
    double gameSeconds = 0, frames = 0, won = 0, waves = 0, worstMs = 0, worstWaveP99 = 0, worstWaveMax = 0;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::path data = fs::temp_directory_path() /
                        ("cb_bench_autoplay_" + std::to_string(getpid()) + "_" + std::to_string(run++));
        fs::remove_all(data);
        const std::string dataArg = data.string(), seedArg = std::to_string(seed),
                          stageArg = std::to_string(stage);
        std::vector<const char*> argv = {
            "chainblaze", "--headless",    "--autoplay",   "--stage", stageArg.c_str(),
            "--seed",     seedArg.c_str(), "--max-frames", "72000",   "--telemetry-url",
            "",           "--data-dir",    dataArg.c_str()};
        state.ResumeTiming();
        {
            cb::Application app;
            if (app.Init(static_cast<int>(argv.size()), argv.data())) {
                state.SkipWithError("the command line was refused");
                break;
            }
            cb::GameRuntime runtime(app);
            cb::AutoPlayer::Spawn(app.engine(), *runtime.input());
            cb::RunReport report(app.engine());
            cb::FrameStats stats = app.Run();
            gameSeconds += app.engine().clock.time();
            frames += static_cast<double>(stats.frames);
            won += report.figures().result == "victory" ? 1 : 0;
            waves += report.figures().wavesCleared;
            worstMs = std::max(worstMs, stats.Max());
            // The wave whose frames were slowest (by their 99th percentile), as the run report has it.
            const nlohmann::json frameMs = report.ToJson(stats, app.engine().clock.time(),
                                                         static_cast<uint64_t>(seed), stage)["frame_ms"];
            worstWaveP99 = std::max(worstWaveP99, frameMs.value("worst_wave_p99", 0.0));
            worstWaveMax = std::max(worstWaveMax, frameMs.value("worst_wave_max", 0.0));
        }
        state.PauseTiming();
        fs::remove_all(data);
        state.ResumeTiming();
    }
    const double runs = std::max(1, run);
    state.counters["game_s_per_wall_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    state.counters["frames"] = frames / runs;
    state.counters["game_minutes"] = gameSeconds / runs / 60.0;
    state.counters["waves"] = waves / runs;
    state.counters["won"] = won / runs;
    state.counters["max_frame_ms"] = worstMs;
    state.counters["worst_wave_p99_ms"] = worstWaveP99;
    state.counters["worst_wave_max_ms"] = worstWaveMax;
}
BENCHMARK(BM_AutoplayBattle)
    ->ArgNames({"stage", "seed"})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Args({3, 2})
    ->Args({3, 3})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
