// Chained weapons against the same weapons unchained: damage per game second and kills per game
// second for a main slot with a HIT and a DISAPEAR slot behind it, for the three weapons in main
// slots of their own, and for the main weapon alone.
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

// Chains against the same weapons unchained: three stage-1 weapons, once as a main slot followed
// by a HIT slot and a DISAPEAR slot holding the other two, once each in a main slot of its own,
// and the main weapon alone for reference. A fixed crowd of first-stage monsters chases the hero
// (the dead are replaced); after a warm-up, the damage the hero's weapons deal and the monsters
// killed are counted over a fixed stretch of game time, summed over a few seeds.
constexpr int kMonsters = 120;
constexpr int kWarmUpFrames = 120;
constexpr int kMeasuredFrames = 60 * 40;  // 40 game seconds per seed
constexpr uint64_t kSeeds[] = {3, 7, 11};

constexpr int32_t kMain = 5001, kHit = 6001, kDisappear = 7001;
constexpr int32_t kWeaponA = 10100, kWeaponB = 10200, kWeaponC = 10300;

enum Layout : int { Chained = 0, Unchained = 1, MainAlone = 2 };
std::vector<bench::SlotWeapon> RowFor(int layout) {
    switch (layout) {
        case Chained:
            return {{kMain, kWeaponA}, {kHit, kWeaponB}, {kDisappear, kWeaponC}};
        case Unchained:
            return {{kMain, kWeaponA}, {kMain, kWeaponB}, {kMain, kWeaponC}};
        default:
            return {{kMain, kWeaponA}};
    }
}
const char* LayoutName(int layout) {
    return layout == Chained ? "chained" : layout == Unchained ? "unchained" : "main_alone";
}

// Monsters of the first stage (crawlers, rats, spitters, puffballs, golems).
constexpr int32_t kMonsterRows[] = {2, 3, 4, 5, 6};

struct Battle : bench::ArmedBattle {
    uint64_t damage = 0, kills = 0;

    Battle(int layout, uint64_t seed) {
        if (!Build(seed, RowFor(layout),
                   std::vector<int32_t>(std::begin(kMonsterRows), std::end(kMonsterRows))))
            return;
        // Every damage number shown on a monster is damage the hero's weapons dealt.
        auto& links = CharacterLinks::Of(engine.world).level;
        if (!links.ShowBloodText) return;
        links.ShowBloodText = [this, show = links.ShowBloodText](BloodTextKind kind, Vec3 position,
                                                                 int32_t amount) {
            const Vec2 heroPoint = hero->BloodStartPosition();
            const bool onHero = position.x == heroPoint.x && position.y == heroPoint.y;
            if (kind != BloodTextKind::Health && !onHero) damage += static_cast<uint64_t>(amount);
            show(kind, position, amount);
        };
        Start(kMonsters);
    }

    void Frame() { kills += static_cast<uint64_t>(ArmedBattle::Frame(kMonsters)); }
};

void BM_Chains(benchmark::State& state) {
    Log::SetMinimumStderrLevel(LogLevel::Error);
    const int layout = static_cast<int>(state.range(0));
    state.SetLabel(LayoutName(layout));
    for (auto _ : state) {
        double damage = 0, kills = 0, seconds = 0;
        for (uint64_t seed : kSeeds) {
            Battle battle(layout, seed);
            if (!battle.ok) {
                state.SkipWithError("content folder, templates or the slot row could not be set up");
                return;
            }
            for (int i = 0; i < kWarmUpFrames; ++i) battle.Frame();
            const uint64_t damage0 = battle.damage, kills0 = battle.kills;
            const double t0 = Time::time();
            for (int i = 0; i < kMeasuredFrames; ++i) battle.Frame();
            seconds += Time::time() - t0;
            damage += static_cast<double>(battle.damage - damage0);
            kills += static_cast<double>(battle.kills - kills0);
        }
        state.counters["damage_per_s"] = damage / seconds;
        state.counters["kills_per_s"] = kills / seconds;
        state.counters["game_s"] = seconds;
    }
}
BENCHMARK(BM_Chains)->Arg(Chained)->Arg(Unchained)->Arg(MainAlone)->Iterations(1)->Unit(
    benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
