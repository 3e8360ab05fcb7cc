// Chainblaze entry point: brings the engine up, opens the resource archive, enters the start
// scene and runs the frame loop.
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "platform/app/Application.h"
#include "platform/archive/Archive.h"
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

    std::string archivePath = app.PackagedArchivePath().string();
    std::string error;
    std::unique_ptr<cb::Archive> archive = cb::Archive::Open(archivePath, &error);
    if (!archive) {
        cb::Log::Error(error);
        std::cerr << "chainblaze: cannot open the resource archive: " << error << "\n";
        return 3;
    }
    cb::Engine& engine = app.engine();
    engine.templates.SetSource([&archive](const std::string& name) {
        return archive->ReadText(cb::AssetKind::Template, name);
    });
    engine.scenes.SetSource([&archive](const std::string& name) {
        return archive->ReadText(cb::AssetKind::Scene, name);
    });
    if (!engine.scenes.LoadScene("StartScene")) {
        std::cerr << "chainblaze: the start scene \"StartScene\" is missing from " << archivePath << "\n";
        return 3;
    }
    cb::Log::Info("Entered scene StartScene");

    cb::FrameStats stats = app.Run();
    WriteReport(app, stats, engine);
    cb::Log::Infof("Stopped after {} frames", stats.frames);
    return engine.exitCode();
}
