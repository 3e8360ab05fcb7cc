// A whole headless stage-1 battle played by the built-in player, as `chainblaze --headless
// --autoplay --stage 1 --seed N` runs it (start-up, archive, tables, the battle, the result), in
// this process. Reported: simulated game seconds per wall second (goal: at least 300), frames and
// the battle's outcome. Each run starts from a fresh data folder.
//
//   build/release/bench_autoplay            (Release build, next to res.pakvoab)
#include <benchmark/benchmark.h>

#include <unistd.h>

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

void BM_AutoplayStageOneBattle(benchmark::State& state) {
    const int seed = static_cast<int>(state.range(0));
    double gameSeconds = 0, frames = 0, won = 0, waves = 0;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::path data = fs::temp_directory_path() /
                        ("cb_bench_autoplay_" + std::to_string(getpid()) + "_" + std::to_string(run++));
        fs::remove_all(data);
        const std::string dataArg = data.string(), seedArg = std::to_string(seed);
        std::vector<const char*> argv = {
            "chainblaze", "--headless",    "--autoplay",   "--stage", "1",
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
            cb::AutoPlayer::Spawn(app.engine());
            cb::RunReport report(app.engine());
            cb::FrameStats stats = app.Run();
            gameSeconds += app.engine().clock.time();
            frames += static_cast<double>(stats.frames);
            won += report.figures().result == "victory" ? 1 : 0;
            waves += report.figures().wavesCleared;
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
}
BENCHMARK(BM_AutoplayStageOneBattle)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
