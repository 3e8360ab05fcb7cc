// Chainblaze entry point: brings the engine up, creates the four run-long managers and lets the
// game manager's start-up routine take it from there.
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "app/ComponentTypes.h"
#include "app/Const.h"
#include "app/HeroGameManager.h"
#include "config/HeroDataManager.h"
#include "config/ResourceManager.h"
#include "platform/app/Application.h"
#include "platform/device/DeviceInfo.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "services/HttpManager.h"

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

// The run-long managers live on one persistent object, built whole before any of them wakes.
void CreateManagers(cb::Application& app) {
    cb::Engine& engine = app.engine();
    cb::GameObject* root = engine.world.CreateBuildingObject("GameManager");
    engine.world.DontDestroyOnLoad(root);

    root->AddComponent<cb::Const>();
    auto* resources = root->AddComponent<cb::ResourceManager>();
    resources->Configure(app.PackagedArchivePath().string(), app.dataFolder().string(), app.settings());

    auto* data = root->AddComponent<cb::HeroDataManager>();
    data->dataFolder = app.dataFolder().string();
    data->SetSystemLanguage(cb::DeviceInfo::SystemLanguage(app.settings().language));

    auto* http = root->AddComponent<cb::HttpManager>();
    http->base_url = app.settings().telemetryUrl;
    http->dataFolder = app.dataFolder();

    auto* game = root->AddComponent<cb::HeroGameManager>();
    game->onStartupFailed = [&engine](const std::string& what) {
        std::cerr << "chainblaze: start-up cannot complete: " << what << "\n";
        engine.RequestQuit(3);
    };
    engine.world.FinishBuilding(root);
}

}  // namespace

int main(int argc, char** argv) {
    cb::Application app;
    if (auto code = app.Init(argc, argv)) return *code;
    cb::RegisterGameComponentTypes();
    CreateManagers(app);

    cb::FrameStats stats = app.Run();
    WriteReport(app, stats, app.engine());
    cb::Log::Infof("Stopped after {} frames", stats.frames);
    return app.engine().exitCode();
}
