// Chainblaze entry point: brings the engine up, puts the run together and lets the game manager's
// start-up routine take it from there.
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/GameRuntime.h"
#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"

namespace {

void WriteReport(const cb::Application& app, const cb::FrameStats& stats, const cb::Engine& engine) {
    if (!app.options().report) return;
    nlohmann::json report = {
        {"result", "incomplete"},
        {"stage", app.options().stage.value_or(0)},
        {"waves_cleared", 0},
        {"frames", stats.frames},
        {"game_seconds", engine.clock.time()},
        {"kills", 0},
        {"gold_earned", 0},
        {"peak_monsters", 0},
        {"peak_bullets", 0},
        {"frame_ms", {{"mean", stats.Mean()}, {"p99", stats.Percentile(99)}, {"max", stats.Max()}}},
        {"seed", cb::Random::Instance().SeedValue()},
    };
    std::ofstream out(*app.options().report);
    out << report.dump(2) << "\n";
    if (!out) cb::Log::Errorf("Cannot write the report to {}", *app.options().report);
}

}  // namespace

int main(int argc, char** argv) {
    cb::Application app;
    if (auto code = app.Init(argc, argv)) return *code;
    cb::GameRuntime runtime(app);

    cb::FrameStats stats = app.Run();
    WriteReport(app, stats, app.engine());
    cb::Log::Infof("Stopped after {} frames", stats.frames);
    return app.engine().exitCode();
}
