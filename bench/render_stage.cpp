// A real battle frame drawn in software at the default window size (540 × 960): the built-in
// player fights stage 3 headless (seed 1) once to find the frame with the most monsters on the
// field, then again up to that frame, and that frame — the game's own sprites from the archive, the
// stage's tile layers, the damage numbers and the battle screen's overlay — is then drawn again
// and again into an offscreen software renderer. Goal: at most 6 ms per frame.
//
// Reported: the sprites, texts and rectangles the frame sends to the renderer, the monsters and
// bullets on the field and the frame number the picture was taken at.
//
//   build/release/bench_render_stage   (Release build, next to res.pakvoab)
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameRuntime.h"
#include "autoplay/AutoPlayer.h"
#include "battle/level/HeroLevelManager.h"
#include "platform/app/Application.h"
#include "platform/app/Engine.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"

namespace {

namespace fs = std::filesystem;

size_t MonstersOnField() {
    cb::HeroLevelManager* level = cb::HeroLevelManager::Instance();
    cb::Transform* enemies = level ? level->EnemiesRoot.Get() : nullptr;
    return enemies ? enemies->childCount() : 0;
}

// One headless stage-3 run of the built-in player, from a fresh data folder.
struct Stage3Run {
    cb::Application app;
    std::unique_ptr<cb::GameRuntime> runtime;  // goes before the application

    bool Start(const fs::path& data, const std::vector<const char*>& argv) {
        fs::remove_all(data);
        if (app.Init(static_cast<int>(argv.size()), argv.data())) return false;
        runtime = std::make_unique<cb::GameRuntime>(app);
        cb::AutoPlayer::Spawn(app.engine(), *runtime->input());
        return true;
    }
    // Plays until the run ends or `atEnd(frame, monsters)`, heard as every frame ends with its
    // number and the monsters then on the field, returns true.
    template <typename AtEnd>
    void Play(AtEnd&& atEnd) {
        cb::Engine& engine = app.engine();
        uint64_t frame = 0;
        const int hook = engine.AddStageHook(cb::FrameStage::EndOfFrame, [&] {
            if (atEnd(++frame, MonstersOnField())) engine.RequestQuit();
        });
        app.Run();
        engine.RemoveStageHook(hook);
    }
};

void BM_RealStage3PeakFrame(benchmark::State& state) {
    cb::Log::SetStderrEnabled(false);
    const fs::path data = fs::temp_directory_path() / ("cb_bench_render_stage_" + std::to_string(getpid()));
    const std::string dataArg = data.string();
    const std::vector<const char*> argv = {
        "chainblaze",   "--headless", "--autoplay",      "--stage", "3",          "--seed",       "1",
        "--max-frames", "72000",      "--telemetry-url", "",        "--data-dir", dataArg.c_str()};

    // The first run finds the frame with the most monsters on the field (the first such frame);
    // the run is seeded, so the second one stops at that very frame and keeps it for drawing.
    uint64_t peakFrame = 0;
    size_t peak = 0;
    {
        Stage3Run first;
        if (!first.Start(data, argv)) {
            state.SkipWithError("the command line was refused");
            return;
        }
        first.Play([&](uint64_t frame, size_t monsters) {
            if (monsters > peak) {
                peak = monsters;
                peakFrame = frame;
            }
            return false;
        });
    }
    if (peak == 0) {
        state.SkipWithError("the stage-3 run put no monster on the field");
        return;
    }

    Stage3Run second;
    if (!second.Start(data, argv)) {
        state.SkipWithError("the command line was refused");
        return;
    }
    size_t monsters = 0;
    uint64_t frame = 0;
    second.Play([&](uint64_t f, size_t m) {
        frame = f;
        monsters = m;
        return f == peakFrame;
    });
    if (frame != peakFrame || monsters != peak) {
        state.SkipWithError("the second stage-3 run did not repeat the first one");
        return;
    }

    cb::RenderSystem* render = cb::RenderSystem::Current();
    cb::HeroLevelManager* level = cb::HeroLevelManager::Instance();
    std::string error;
    auto target = cb::SdlRenderer::CreateOffscreen({540, 960}, &error);
    if (!render || !level || !target) {
        state.SkipWithError(("no battle frame to draw: " + error).c_str());
        return;
    }
    render->DrawWorld(*target);  // textures are made on the first frame
    for (auto _ : state) render->DrawWorld(*target);
    state.counters["sprites"] = render->lastStats().sprites;
    state.counters["texts"] = render->lastStats().texts;
    state.counters["rects"] = render->lastStats().rects;
    state.counters["monsters"] = static_cast<double>(monsters);
    state.counters["bullets"] = static_cast<double>(level->BulletCount());
    state.counters["frame"] = static_cast<double>(frame);
    fs::remove_all(data);
}
BENCHMARK(BM_RealStage3PeakFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
