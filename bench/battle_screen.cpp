// The whole battle screen at full pressure, drawn in software at the default window size
// (540 × 960): the game itself runs headless on stage 1 (seed 1) until the battle is set up; the
// hero then gets the weapons benchmark's row (ten slots in two chains) and 300 monsters of the
// first stages chase it (the dead are replaced), the wave runs, and every frame — the battle's
// update, the world, the floating numbers and the top bar — is drawn into an offscreen software
// renderer. Goal: under 8 ms a frame, UI included.
//
// The second figure is a wave-break redraw of the preparation area: ten slot rows and a full bag
// rebuilt (Refresh), laid out and drawn over the field. Goal: under 2 ms for the UI's part
// (ui_redraw_ms: the redraw and its frame less the same frame without the canvas).
//
// Besides times on the clock, both report the median processor time of a frame and the
// instructions a frame takes (where hardware counters exist), which do not depend on how loaded
// the machine is.
//
//   build/release/bench_battle_screen   (Release build, next to res.pakvoab)
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "InstructionCounter.h"
#include "app/GameRuntime.h"
#include "app/HeroGameEvents.h"
#include "app/Util.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/characters/HeroHealth.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/shop/HeroBattleShop.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "platform/app/Application.h"
#include "platform/app/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"
#include "platform/ui/UiSystem.h"
#include "ui/battle/Battle_Main.h"

namespace {

namespace fs = std::filesystem;
using namespace cb;

constexpr int kMonsters = 300;
constexpr int kWarmUpFrames = 180;
constexpr int kMeasuredFrames = 1000;
constexpr int kRedraws = 300;

// The weapons benchmark's row: a main slot, then HIT / DISAPEAR slots alternating.
struct SlotWeapon {
    int32_t slot, weapon;
};
constexpr SlotWeapon kRow[] = {
    {5003, 10100}, {6003, 10200}, {7003, 11400}, {6002, 11700}, {7002, 11500},
    {5003, 10300}, {6001, 10400}, {7001, 10900}, {6003, 10800}, {7003, 10700},
};
constexpr int32_t kMonsterRows[] = {2, 3, 4, 5, 6, 7, 8, 14, 15, 17};
constexpr int32_t kBagWeapons[] = {10100, 10200, 10300, 10400, 10700};

// This thread's processor time in milliseconds (time spent waiting for a core not counted).
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double Mean(const std::vector<double>& v) {
    return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

// The game, headless, stopped once its battle has been set up (state Prepare).
struct Game {
    fs::path data;
    std::string dataArg;
    Application app;
    std::unique_ptr<GameRuntime> runtime;
    HeroLevelManager* level = nullptr;
    HeroCharacter* hero = nullptr;
    Battle_Main* screen = nullptr;
    std::string error;

    Game() {
        Log::SetStderrEnabled(false);
        data = fs::temp_directory_path() / ("cb_bench_battle_screen_" + std::to_string(getpid()));
        fs::remove_all(data);
        dataArg = data.string();
        std::vector<const char*> argv = {
            "chainblaze", "--headless",      "--stage", "1",          "--seed",
            "1",          "--telemetry-url", "",        "--data-dir", dataArg.c_str()};
        if (app.Init(static_cast<int>(argv.size()), argv.data())) {
            error = "the command line was refused";
            return;
        }
        runtime = std::make_unique<GameRuntime>(app);
        Engine& engine = app.engine();
        int hook = engine.AddStageHook(FrameStage::EndOfFrame, [&engine] {
            HeroLevelManager* l = HeroLevelManager::Instance();
            if (l && l->CurrentLevelState == LevelStates::Prepare && l->mainUI) engine.RequestQuit();
        });
        // Stops at the end of the first frame in Prepare (or after ten seconds of game time).
        app.Run();
        engine.RemoveStageHook(hook);
        level = HeroLevelManager::Instance();
        hero = level ? level->_character.Get() : nullptr;
        screen = level ? level->mainUI.Get() : nullptr;
        RenderSystem* render = RenderSystem::Current();
        auto target = SdlRenderer::CreateOffscreen({540, 960}, &error);
        if (!level || !hero || !screen || !render || !target) {
            if (error.empty()) error = "the battle was not set up";
            return;
        }
        render->SetRenderer(std::move(target));
    }
    ~Game() {
        runtime.reset();
        fs::remove_all(data);
    }
    bool ok() const { return error.empty(); }

    // The ten slots of the weapons benchmark in place of the hero's row.
    bool TenSlots() {
        HeroWeaponStore* store = hero->weapons.Get();
        if (!store) return false;
        store->slots.clear();
        for (const SlotWeapon& sw : kRow) {
            auto slot = store->Add(sw.slot);
            if (!slot || !slot->AddWeapon(hero, sw.weapon)) return false;
        }
        return true;
    }

    void Frame() { app.engine().Frame(1.0 / 60); }
};

void BM_BattleScreenStressFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Game game;
        if (!game.ok() || !game.TenSlots()) {
            state.SkipWithError(game.ok() ? "the slot row could not be set up" : game.error.c_str());
            return;
        }
        HeroLevelManager* level = game.level;
        HeroGameEvents::Trigger(HeroGameEventTypes::ToNextWave);
        level->waveSec = 1e9f;
        game.hero->Health()->Init(1000000000);  // the hero outlasts the benchmark
        const Vec3 left = level->left_bottom.WorldPosition(), right = level->right_top.WorldPosition();
        const Vec2 centre = game.hero->transform().position().xy();
        auto alive = [&] {
            int n = 0;
            for (Transform* c : level->EnemiesRoot->children())
                if (auto* m = c->gameObject().GetComponent<HeroCharacter>())
                    if (m->State != HeroCharacterState::DEATH) ++n;
            return n;
        };
        auto spawn = [&] {
            Vec2 p;
            do {
                p = Vec2(Util::Random(left.x + 1, right.x - 1), Util::Random(left.y + 1, right.y - 1));
            } while (Vec2::Distance(p, centre) < 4);
            const int32_t row = kMonsterRows[Util::Random(0, static_cast<int32_t>(std::size(kMonsterRows)))];
            level->CreateMonster(p, row);
        };
        auto frame = [&] {
            for (int n = alive(); n < kMonsters; ++n) spawn();
            game.Frame();
        };
        for (int i = 0; i < kWarmUpFrames; ++i) frame();
        state.ResumeTiming();

        std::vector<double> ms, cpuMs;
        ms.reserve(kMeasuredFrames);
        cpuMs.reserve(kMeasuredFrames);
        size_t peakBullets = 0;
        cb::bench::InstructionCounter counter;
        uint64_t instructions = 0;
        for (int i = 0; i < kMeasuredFrames; ++i) {
            for (int n = alive(); n < kMonsters; ++n) spawn();
            const double cpu = CpuMs();
            counter.Start();
            const auto a = std::chrono::steady_clock::now();
            game.Frame();
            const auto b = std::chrono::steady_clock::now();
            instructions += counter.Stop();
            cpuMs.push_back(CpuMs() - cpu);
            ms.push_back(std::chrono::duration<double, std::milli>(b - a).count());
            peakBullets = std::max(peakBullets, level->BulletCount());
        }
        state.PauseTiming();
        RenderSystem* render = RenderSystem::Current();
        const double texts = render ? render->lastStats().texts : 0;
        const double sprites = render ? render->lastStats().sprites : 0;
        // The same battle with the battle screen's canvas switched off: the UI's share.
        std::vector<double> noUi;
        if (GameObject* canvas = game.app.engine().world.Find("Main Camera/Canvas")) {
            canvas->SetActive(false);
            for (int i = 0; i < kMeasuredFrames / 2; ++i) {
                for (int n = alive(); n < kMonsters; ++n) spawn();
                const auto a = std::chrono::steady_clock::now();
                game.Frame();
                const auto b = std::chrono::steady_clock::now();
                noUi.push_back(std::chrono::duration<double, std::milli>(b - a).count());
            }
            canvas->SetActive(true);
        }
        state.counters["no_ui_mean_ms"] = Mean(noUi);
        state.counters["mean_ms"] = Mean(ms);
        state.counters["median_ms"] = Percentile(ms, 0.5);
        state.counters["cpu_median_ms"] = Percentile(cpuMs, 0.5);
        if (counter.available())
            state.counters["M_instructions"] = static_cast<double>(instructions) / kMeasuredFrames / 1e6;
        state.counters["p99_ms"] = Percentile(ms, 0.99);
        state.counters["max_ms"] = Percentile(ms, 1.0);
        state.counters["peak_bullets"] = static_cast<double>(peakBullets);
        state.counters["monsters"] = alive();
        state.counters["texts"] = texts;
        state.counters["sprites"] = sprites;
        state.counters["state_running"] = level->CurrentLevelState == LevelStates::Running;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BattleScreenStressFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PrepareAreaRedraw(benchmark::State& state) {
    Game game;
    HeroBattleShop* shop = HeroBattleShop::Instance();
    if (!game.ok() || !game.TenSlots() || !shop || !game.screen->prepareArea) {
        state.SkipWithError(game.ok() ? "the slot row or the bag could not be set up" : game.error.c_str());
        return;
    }
    shop->weaponBag.clear();
    for (int32_t id : kBagWeapons) shop->AddWeaponToBag(id);
    PrepareArea& area = *game.screen->prepareArea;
    area.Show();
    UiSystem* ui = game.runtime->ui();
    for (int i = 0; i < 10; ++i) {
        area.Refresh();
        game.Frame();
    }
    std::vector<double> refreshMs, frameMs, totalMs, frameCpuMs;
    cb::bench::InstructionCounter counter;
    uint64_t frameInstructions = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRedraws; ++i) {
            const auto a = std::chrono::steady_clock::now();
            area.Refresh();
            if (ui) ui->Layout();
            const auto b = std::chrono::steady_clock::now();
            const double cpu = CpuMs();
            counter.Start();
            game.Frame();  // the rows destroyed by the refresh go; the new ones are drawn
            frameInstructions += counter.Stop();
            frameCpuMs.push_back(CpuMs() - cpu);
            const auto c = std::chrono::steady_clock::now();
            refreshMs.push_back(std::chrono::duration<double, std::milli>(b - a).count());
            frameMs.push_back(std::chrono::duration<double, std::milli>(c - b).count());
            totalMs.push_back(std::chrono::duration<double, std::milli>(c - a).count());
        }
    }
    // The same screen drawn again without a rebuild.
    std::vector<double> steadyMs;
    for (int i = 0; i < kRedraws; ++i) {
        const auto a = std::chrono::steady_clock::now();
        game.Frame();
        steadyMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    state.counters["steady_frame_ms"] = Mean(steadyMs);
    if (RenderSystem* render = RenderSystem::Current()) {
        state.counters["drawn_sprites"] = render->lastStats().sprites;
        state.counters["drawn_texts"] = render->lastStats().texts;
        state.counters["drawn_rects"] = render->lastStats().rects;
    }
    // The same frames without the canvas: what the field alone costs.
    std::vector<double> fieldMs;
    if (GameObject* canvas = game.app.engine().world.Find("Main Camera/Canvas")) {
        canvas->SetActive(false);
        for (int i = 0; i < kRedraws; ++i) {
            const auto a = std::chrono::steady_clock::now();
            game.Frame();
            fieldMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
        }
        canvas->SetActive(true);
    }
    state.counters["frame_without_ui_ms"] = Mean(fieldMs);
    state.counters["ui_redraw_ms"] = Mean(totalMs) - Mean(fieldMs);
    state.counters["refresh_layout_ms"] = Mean(refreshMs);
    state.counters["refresh_layout_p99_ms"] = Percentile(refreshMs, 0.99);
    state.counters["frame_after_ms"] = Mean(frameMs);
    state.counters["frame_after_median_ms"] = Percentile(frameMs, 0.5);
    state.counters["frame_after_cpu_median_ms"] = Percentile(frameCpuMs, 0.5);
    if (counter.available())
        state.counters["frame_after_M_instructions"] =
            static_cast<double>(frameInstructions) / kRedraws / 1e6;
    state.counters["redraw_total_ms"] = Mean(totalMs);
    state.counters["rows"] = static_cast<double>(area.slotList.size());
    state.counters["bag"] = static_cast<double>(shop->weaponBag.size());
}
BENCHMARK(BM_PrepareAreaRedraw)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
