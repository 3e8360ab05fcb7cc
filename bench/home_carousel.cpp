// One frame of the stage select's carousel while a finger drags it and it settles: the real home
// scene (templates and tables from content/, sprites from the archive next to the benchmark, the
// mini maps drawn from the stages' maps), stage 1 won and stage 2 open, the stage select open over
// the home page. A finger (the UI driver) drags the cards one card's width at a time, back and
// forth; the content coasts, the carousel glides onto a card and shows the select button, and the
// next drag starts at once. Every benchmark iteration is one whole frame (input, the frame's
// updates, layout and drawing); the worst frame seen, the median processor time of a frame and the
// instructions a frame takes are reported too (the last two do not depend on how loaded the
// machine is; the count needs hardware counters). Goal: under 2 ms a frame.
//
//   /0  drawing into a renderer that only counts (the game's and the UI's own share)
//   /1  drawing the pixels in software at the default window size (540 × 960)
//   /2  as /1 with the finger still: the same screen standing, for the drawing's own share
//
//   build/release/bench_home_carousel   (Release build, next to res.pakvoab)
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "BattleBench.h"
#include "InstructionCounter.h"
#include "app/ComponentTypes.h"
#include "app/HeroGameManager.h"
#include "config/ConfigLoader.h"
#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "platform/archive/Archive.h"
#include "platform/core/Transform.h"
#include "platform/input/InputSystem.h"
#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"
#include "platform/ui/UiDriver.h"
#include "platform/ui/UiSystem.h"
#include "ui/framework/AutoAdsorbScroll.h"
#include "ui/framework/HeroUIManager.h"
#include "ui/home/Home_Main_StageSelect.h"
#include "ui/home/MiniMapPictures.h"

namespace {

namespace fs = std::filesystem;
using namespace cb;

constexpr double kFrame = 1.0 / 60;

fs::path ArchiveNextToUs() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path() / "res.pakvoab";
}

struct Home {
    Engine engine;
    std::unique_ptr<Archive> archive;
    std::unique_ptr<InputSystem> input;
    std::unique_ptr<UiSystem> ui;
    std::unique_ptr<RenderSystem> render;
    std::unique_ptr<UiDriver> driver;
    Home_Main_StageSelect* select = nullptr;
    AutoAdsorbScroll* scroll = nullptr;
    GameObject* list = nullptr;
    std::string error;

    explicit Home(bool pixels) {
        Log::SetStderrEnabled(false);
        const fs::path content = bench::ContentFolder();
        archive = Archive::Open(ArchiveNextToUs().string(), &error);
        if (content.empty() || !archive) {
            error = "no content folder or archive: " + error;
            return;
        }
        RegisterGameComponentTypes();
        engine.scenes.SetSource(
            [content](const std::string& n) { return bench::ReadFile(content / "scenes" / (n + ".json")); });
        engine.templates.SetSource([content](const std::string& n) {
            return bench::ReadFile(content / "templates" / (n + ".json"));
        });
        input = std::make_unique<InputSystem>(nullptr);
        input->Attach(engine);
        render = std::make_unique<RenderSystem>(engine);
        if (pixels) {
            render->SetRenderer(SdlRenderer::CreateOffscreen({540, 960}, &error));
        } else {
            render->SetRenderer(std::make_unique<NullRenderer>(PixelSize{540, 960}));
        }
        Archive* a = archive.get();
        render->fonts().SetSource([a](std::string_view n) { return a->ReadBytes(AssetKind::Font, n); });
        render->sprites().SetSource([a](std::string_view n) { return a->ReadBytes(AssetKind::Sprite, n); });
        ui = std::make_unique<UiSystem>(engine);
        ui->Attach(render.get(), input.get());
        driver = std::make_unique<UiDriver>(engine, *input);

        GameObject* gm = engine.world.CreateObject("HeroGameManager");
        gm->SetActive(false);  // its start-up does not run
        gm->AddComponent<HeroGameManager>()->SelectMapIndex = 1;
        GameObject* dataObj = engine.world.CreateObject("HeroDataManager");
        engine.world.DontDestroyOnLoad(dataObj);
        HeroDataManager* data = dataObj->AddComponent<HeroDataManager>();
        if (!data->Init(FolderTableProvider((content / "tables").string()))) {
            error = "tables: " + data->initError;
            return;
        }
        data->SetSystemLanguage("en");
        data->m_gameData.unlockStageStates = {111, 201};
        data->m_gameData.strength = 30;
        MiniMapPictures::Register(
            *data, render->sprites(),
            [content](const std::string& n) {
                return bench::ReadFile(content / "templates" / (n + ".json"));
            },
            [content](const std::string& n) { return bench::ReadFile(content / "maps" / (n + ".tmj")); });

        engine.scenes.LoadScene("StartScene");
        HeroUIManager* manager = HeroUIManager::Instance();
        if (!manager) {
            error = "no home scene";
            return;
        }
        manager->Init();
        Frames(100);  // the hero's entrance
        Transform* home = manager->canvasRoot()->Find("Home");
        Transform* button = home ? home->Find("Home_Main/StageSelect/Btn_StageSelect") : nullptr;
        Transform* panel = home ? home->Find("Home_Main_StageSelect") : nullptr;
        if (!button || !panel || !driver->Tap(button->gameObject())) {
            error = "no stage select button";
            return;
        }
        Frames(30);
        select = panel->gameObject().GetComponent<Home_Main_StageSelect>();
        scroll = select ? select->autoAdsorbScroll.Get() : nullptr;
        list = scroll ? &scroll->gameObject() : nullptr;
        if (!scroll || !panel->gameObject().activeSelf() || select->cards().size() < 3)
            error = "the stage select did not open";
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    }
    bool Settled() const { return !driver->busy() && scroll->CurSelectedIndex() >= 0 && !scroll->autoAdsorb; }
};

void BM_CarouselDragFrame(benchmark::State& state) {
    Home home(state.range(0) != 0);
    if (!home.error.empty()) {
        state.SkipWithError(home.error.c_str());
        return;
    }
    home.driver->dragMoves = 20;
    float direction = -1;  // towards the later cards first
    int drags = 0;
    double worst = 0;
    bench::InstructionCounter counter;
    uint64_t instructions = 0;
    std::vector<double> cpuUs;
    for (auto _ : state) {
        if (state.range(0) != 2 && home.Settled()) {
            // Back at either end: turn round.
            const int at = home.scroll->CurSelectedIndex();
            if (at == 0) direction = -1;
            if (at + 1 >= static_cast<int>(home.scroll->eachItemPosRatio.size())) direction = 1;
            home.driver->DragBy(*home.list, {direction * Home_Main_StageSelect::kCardSpacing, 0});
            ++drags;
        }
        timespec cpu0{}, cpu1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
        counter.Start();
        const auto start = std::chrono::steady_clock::now();
        home.engine.Frame(kFrame);
        instructions += counter.Stop();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
        cpuUs.push_back(static_cast<double>(cpu1.tv_sec - cpu0.tv_sec) * 1e6 +
                        static_cast<double>(cpu1.tv_nsec - cpu0.tv_nsec) * 1e-3);
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        if (us > worst) worst = us;
    }
    state.counters["drags"] = drags;
    state.counters["worst_us"] = worst;
    if (!cpuUs.empty()) {
        std::nth_element(cpuUs.begin(), cpuUs.begin() + static_cast<std::ptrdiff_t>(cpuUs.size() / 2),
                         cpuUs.end());
        state.counters["cpu_median_us"] = cpuUs[cpuUs.size() / 2];
        if (counter.available())
            state.counters["M_instructions"] =
                static_cast<double>(instructions) / static_cast<double>(cpuUs.size()) / 1e6;
    }
    state.counters["cards"] = static_cast<double>(home.select->cards().size());
}
BENCHMARK(BM_CarouselDragFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
