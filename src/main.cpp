// Chainblaze entry point: brings the engine up, puts the run together and lets the game manager's
// start-up routine take it from there. With --autoplay the built-in player joins the run (acting
// through the screens with the UI driver on the run's input); with
// --report the run's figures are counted and written at exit.
#include <memory>

#include "app/GameRuntime.h"
#include "app/RunReport.h"
#include "autoplay/AutoPlayer.h"
#include "platform/app/Application.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "services/HttpManager.h"

int main(int argc, char** argv) {
    cb::Application app;
    if (auto code = app.Init(argc, argv)) return *code;
    cb::GameRuntime runtime(app);
    if (app.options().autoplay && runtime.input()) {
        cb::AutoPlayer* player = cb::AutoPlayer::Spawn(app.engine(), *runtime.input());
        // A run into one battle ends after it; a run from the start scene plays --battles of them.
        const bool oneBattle = app.options().stage || app.options().hero;
        player->battlesToPlay = oneBattle ? 1 : app.options().BattleCount();
        player->buySupports = !app.options().autoplayNoSupports;
    }
    std::unique_ptr<cb::RunReport> report;
    if (app.options().report) {
        report = std::make_unique<cb::RunReport>(app.engine());
        report->SetCampaign(app.options().autoplay && !app.options().stage && !app.options().hero);
    }

    cb::FrameStats stats = app.Run();
    // The run's last telemetry record (a victory, defeat or quit) is usually still on its way.
    if (cb::HttpManager* http = cb::HttpManager::Instance()) http->DeliverBeforeExit();
    if (report)
        report->Write(*app.options().report, stats, app.engine().clock.time(),
                      cb::Random::Instance().SeedValue(), app.options().stage);
    cb::Log::Infof("Stopped after {} frames", stats.frames);
    return app.engine().exitCode();
}
