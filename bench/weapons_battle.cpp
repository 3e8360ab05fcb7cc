// The weapons at full pressure: the hero with ten slots in two chains (each a main slot followed by
// HIT and DISAPEAR slots), 300 monsters of the first stages chasing and biting it (the dead are
// replaced so the crowd stays at 300), the game's own tables, templates and trigger shapes.
// Measured over 1,000 steady frames: mean and 99th-percentile frame time (goals 2 ms and 4 ms),
// the most bullets alive at once, weapon events and resolved hits per game second.
#include <benchmark/benchmark.h>

#include "BattleBench.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <vector>

#include "app/ComponentTypes.h"
#include "app/Const.h"
#include "app/Util.h"
#include "battle/characters/BloodBar.h"
#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/CharacterBuff.h"
#include "battle/characters/CharacterLinks.h"
#include "battle/characters/DetectionCtrl.h"
#include "battle/characters/HeroAIMoveController.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/characters/HeroHealth.h"
#include "battle/characters/HeroMovement.h"
#include "battle/characters/NearCheck.h"
#include "battle/characters/PickUpCheck.h"
#include "battle/characters/PlayerMoveController.h"
#include "battle/level/BloodText.h"
#include "battle/level/DropItem.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/weapons/BulletDamage.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/EmitterBase.h"
#include "battle/weapons/HeroSkillAnimations.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "battle/weapons/WeaponStoreLinks.h"
#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/random/Random.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"
#include "presentation/PresentationLinks.h"

namespace {

using namespace cb;

constexpr int kMonsters = 300;
constexpr int kWarmUpFrames = 180;
constexpr int kMeasuredFrames = 1000;

// The two chains: a main slot, then HIT / DISAPEAR slots alternating, each holding a weapon.
constexpr bench::SlotWeapon kRow[] = {
    {5003, 10100}, {6003, 10200}, {7003, 11400}, {6002, 11700}, {7002, 11500},  // power 5 of 5
    {5003, 10300}, {6001, 10400}, {7001, 10900}, {6003, 10800}, {7003, 10700},  // power 5 of 5
};
// Monsters of the first stages (crawlers, rats, spitters, puffballs, golems, beetles, shamans).
constexpr int32_t kMonsterRows[] = {2, 3, 4, 5, 6, 7, 8, 14, 15, 17};

struct Battle : bench::ArmedBattle {
    uint64_t hits = 0;

    Battle() {
        // Every resolved hit plays its hit sound: count them.
        CharacterLinks::Of(engine.world).presentation.PlaySound = [this](const std::string& s) {
            if (s.rfind("SE_Battle_Hit", 0) == 0) ++hits;
        };
        if (!Build(7, std::vector<bench::SlotWeapon>(std::begin(kRow), std::end(kRow)),
                   std::vector<int32_t>(std::begin(kMonsterRows), std::end(kMonsterRows))))
            return;
        Start(kMonsters);
    }

    void Frame() { ArmedBattle::Frame(kMonsters); }

    uint64_t HeroEvents() const { return hero->weapons ? hero->weapons->DispatchedEvents() : 0; }
};

void BM_WeaponsBattle(benchmark::State& state) {
    Log::SetMinimumStderrLevel(LogLevel::Error);
    for (auto _ : state) {
        state.PauseTiming();
        Battle battle;
        if (!battle.ok) {
            state.SkipWithError("content folder, templates or the slot row could not be set up");
            return;
        }
        for (int i = 0; i < kWarmUpFrames; ++i) battle.Frame();
        state.ResumeTiming();

        std::vector<double> ms;
        ms.reserve(kMeasuredFrames);
        size_t peakBullets = 0;
        const uint64_t events0 = battle.HeroEvents(), hits0 = battle.hits;
        const double t0 = Time::time();
        for (int i = 0; i < kMeasuredFrames; ++i) {
            auto a = std::chrono::steady_clock::now();
            battle.Frame();
            auto b = std::chrono::steady_clock::now();
            ms.push_back(std::chrono::duration<double, std::milli>(b - a).count());
            peakBullets = std::max(peakBullets, battle.level->BulletCount());
        }
        const double seconds = Time::time() - t0;
        state.PauseTiming();
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        state.counters["mean_ms"] =
            std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
        state.counters["p99_ms"] = sorted[static_cast<size_t>(0.99 * static_cast<double>(sorted.size() - 1))];
        state.counters["max_ms"] = sorted.back();
        state.counters["peak_bullets"] = static_cast<double>(peakBullets);
        state.counters["monsters"] = static_cast<double>(battle.Alive());
        state.counters["events_per_s"] = static_cast<double>(battle.HeroEvents() - events0) / seconds;
        state.counters["hits_per_s"] = static_cast<double>(battle.hits - hits0) / seconds;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WeaponsBattle)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
