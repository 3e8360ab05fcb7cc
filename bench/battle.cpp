// The stress frame: the hero with ten weapons in two chains (each a main slot followed by HIT and
// DISAPEAR slots), 300 monsters of the first stages chasing and biting it (the dead are replaced
// so the crowd stays put) and 2,000 live bullets fired by the weapons themselves (every weapon's
// fan is widened and its bullets pierce more, until the field holds that many), with the game's own tables,
// templates, trigger shapes and physics. Goal: mean at most 1.0 ms, p99 at most 2.0 ms.
//
// The growth series runs the same at 2x and 4x: twice and four times the monsters on an area as
// many times larger, and as many times the extra bullets per use. The run ends with the mean frame of
// each load and the ratio to the 1x load (goal: 4x costs at most 5 times 1x).
#include <benchmark/benchmark.h>

#include "BattleBench.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <numeric>
#include <vector>

#include "battle/characters/CharacterLinks.h"
#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "battle/weapons/WeaponAddition.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using namespace cb;

constexpr int kMonsters = 300;
constexpr int kWarmUpFrames = 240;
constexpr int kMeasuredFrames = 600;
// Bullets added to every use of every weapon at 1x, and pierces added to every bullet.
constexpr int kExtraBullets = 1;
constexpr int kExtraThrough = 4;

constexpr bench::SlotWeapon kRow[] = {
    {5003, 10100}, {6003, 10200}, {7003, 11400}, {6002, 11700}, {7002, 11500},  // power 5 of 5
    {5003, 10300}, {6001, 10400}, {7001, 10900}, {6003, 10800}, {7003, 10700},  // power 5 of 5
};
// Monsters of the first stages (crawlers, rats, spitters, puffballs, golems, beetles, shamans).
constexpr int32_t kMonsterRows[] = {2, 3, 4, 5, 6, 7, 8, 14, 15, 17};

// The armed battle on a field `load` times as wide, with `load` times the monsters.
struct Battle : bench::ArmedBattle {
    int monsters = kMonsters;

    explicit Battle(int load) : monsters(kMonsters * load) {
        width = kWidth * static_cast<float>(load);
        CharacterLinks::Of(engine.world).presentation.PlaySound = [](const std::string&) {};
        if (!Build(7, std::vector<bench::SlotWeapon>(std::begin(kRow), std::end(kRow)),
                   std::vector<int32_t>(std::begin(kMonsterRows), std::end(kMonsterRows))))
            return;
        // More bullets per use (the weapons' own fans) and more pierces, `load` times those of the
        // 1x load: the weapons then keep about 2,000 bullets per load alive.
        const char* tune = std::getenv("CB_STRESS_EXTRA");
        const int extra = tune ? std::atoi(tune) : kExtraBullets;
        HeroWeaponStore* store = hero->weapons.Get();
        store->additions.clear();
        for (const auto& s : store->slots) {
            WeaponAddition a;
            a.weaponId = s->weapon->WeaponID();
            a.projectileNum = extra * load;
            a.through = kExtraThrough;
            store->additions.push_back(a);
        }
        Start(monsters);
    }

    void Frame() { ArmedBattle::Frame(monsters); }
};

std::map<int, double> g_meanMs;  // by load

void BM_StressFrame(benchmark::State& state) {
    Log::SetMinimumStderrLevel(LogLevel::Error);
    const int load = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Battle battle(load);
        if (!battle.ok) {
            state.SkipWithError("content folder, templates or the slot row could not be set up");
            return;
        }
        for (int i = 0; i < kWarmUpFrames; ++i) battle.Frame();
        state.ResumeTiming();

        std::vector<double> ms;
        ms.reserve(kMeasuredFrames);
        double bullets = 0;
        PhysicsStepStats sum;
        for (int i = 0; i < kMeasuredFrames; ++i) {
            auto a = std::chrono::steady_clock::now();
            battle.Frame();
            auto b = std::chrono::steady_clock::now();
            ms.push_back(std::chrono::duration<double, std::milli>(b - a).count());
            bullets += static_cast<double>(battle.level->BulletCount());
            const PhysicsStepStats& s = battle.physics->lastStep();
            sum.colliders += s.colliders;
            sum.treeMoves += s.treeMoves;
            sum.candidatePairs += s.candidatePairs;
            sum.newPairs += s.newPairs;
            sum.overlapTests += s.overlapTests;
            sum.enters += s.enters;
            sum.stays += s.stays;
            sum.exits += s.exits;
        }
        state.PauseTiming();
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
        g_meanMs[load] = mean;
        state.counters["mean_ms"] = mean;
        state.counters["p99_ms"] = sorted[static_cast<size_t>(0.99 * static_cast<double>(sorted.size() - 1))];
        state.counters["max_ms"] = sorted.back();
        state.counters["bullets"] = bullets / kMeasuredFrames;
        state.counters["monsters"] = static_cast<double>(battle.Alive());
        state.counters["slots"] = static_cast<double>(battle.hero->weapons->slots.size());
        // What the physics step had to do, per frame.
        auto per = [](size_t total) { return static_cast<double>(total) / kMeasuredFrames; };
        state.counters["shapes"] = per(sum.colliders);
        state.counters["tree_moves"] = per(sum.treeMoves);
        state.counters["candidates"] = per(sum.candidatePairs);
        state.counters["new_pairs"] = per(sum.newPairs);
        state.counters["overlap_tests"] = per(sum.overlapTests);
        state.counters["contacts"] = per(sum.enters + sum.stays);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StressFrame)->Arg(1)->Arg(2)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_meanMs.count(1) && g_meanMs[1] > 0) {
        fmt::print("\ngrowth (mean frame):");
        for (auto& [load, mean] : g_meanMs)
            fmt::print("  {}x {:.3f} ms ({:.2f}x of 1x)", load, mean, mean / g_meanMs[1]);
        fmt::print("  goal: 4x at most 5x of 1x\n");
    }
    return 0;
}
