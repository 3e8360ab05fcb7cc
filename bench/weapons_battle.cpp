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
constexpr float kWidth = 32, kHeight = 48;


// The two chains: a main slot, then HIT / DISAPEAR slots alternating, each holding a weapon.
struct SlotWeapon {
    int32_t slot, weapon;
};
constexpr SlotWeapon kRow[] = {
    {5003, 10100}, {6003, 10200}, {7003, 11400}, {6002, 11700}, {7002, 11500},  // power 5 of 5
    {5003, 10300}, {6001, 10400}, {7001, 10900}, {6003, 10800}, {7003, 10700},  // power 5 of 5
};
// Monsters of the first stages (crawlers, rats, spitters, puffballs, golems, beetles, shamans).
constexpr int32_t kMonsterRows[] = {2, 3, 4, 5, 6, 7, 8, 14, 15, 17};

struct Battle {
    Engine engine;
    std::unique_ptr<PhysicsWorld> physics;
    HeroDataManager* data = nullptr;
    HeroLevelManager* level = nullptr;
    HeroCharacter* hero = nullptr;
    uint64_t hits = 0;
    bool ok = false;

    Battle() {
        const auto content = bench::ContentFolder();
        if (content.empty()) return;
        RegisterGameComponentTypes();
        CharacterLinks::Reset();
        WeaponStoreLinks::Reset();
        HeroWeaponStore::Install();
        // Every resolved hit plays its hit sound: count them.
        CharacterLinks::Get().presentation.PlaySound = [this](const std::string& s) {
            if (s.rfind("SE_Battle_Hit", 0) == 0) ++hits;
        };

        bench::BattleWorld world;
        if (!bench::BuildBattleWorld(engine, content, 7, world)) return;
        physics = std::move(world.physics);
        data = world.data;
        level = world.level;
        level->CurrentLevelId = 0;
        auto grid = std::make_shared<TileArray>(static_cast<size_t>(kWidth));
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y)
                (*grid)[static_cast<size_t>(x)].emplace_back(true, Vec3(x + 0.5f, y + 0.5f, 0));
        level->tiles = grid;
        level->GetBounds();
        level->EnemiesRoot = Ref<Transform>(&engine.world.CreateObject("Enemies")->transform());

        GameObject* heroObj = engine.Instantiate("Tinker");
        if (!heroObj) return;
        heroObj->transform().SetPosition({kWidth / 2, kHeight / 2, 0});
        hero = heroObj->GetComponent<HeroCharacter>();
        hero->RoleID = 1;
        if (auto* controller = heroObj->GetComponent<PlayerMoveController>())
            controller->joystick = [] { return Vec2{}; };
        hero->Init();
        level->_character = Ref<HeroCharacter>(hero);
        HeroWeaponStore* store = hero->weapons.Get();
        if (!store) return;
        // Replace the starting row by the two chains.
        store->slots.clear();
        for (const SlotWeapon& sw : kRow) {
            auto slot = store->Add(sw.slot);
            if (!slot || !slot->AddWeapon(hero, sw.weapon)) return;
        }
        for (const auto& s : store->slots)
            if (!s->IsNormal()) return;
        // The hero outlasts the benchmark.
        hero->Health()->Init(1000000000);

        for (int i = 0; i < kMonsters; ++i) Spawn();
        level->CurrentLevelState = LevelStates::Running;
        level->waveSec = 1e9f;
        ok = true;
    }
    ~Battle() {
        engine.world.DestroyAll();
        CharacterLinks::Reset();
        WeaponStoreLinks::Reset();
        EmitterBase::skill_anims().clear();
    }

    void Spawn() {
        // Around the hero, at least 4 units away.
        Vec2 p;
        do {
            p = Vec2(Util::Random(1.0f, kWidth - 1), Util::Random(1.0f, kHeight - 1));
        } while (Vec2::Distance(p, {kWidth / 2, kHeight / 2}) < 4);
        const int32_t row = kMonsterRows[Util::Random(0, static_cast<int32_t>(std::size(kMonsterRows)))];
        level->CreateMonster(p, row);
    }

    int Alive() const {
        int n = 0;
        for (Transform* c : level->EnemiesRoot->children())
            if (auto* m = c->gameObject().GetComponent<HeroCharacter>())
                if (m->State != HeroCharacterState::DEATH) ++n;
        return n;
    }

    void Frame() {
        for (int n = Alive(); n < kMonsters; ++n) Spawn();
        engine.Frame(1.0 / 60);
    }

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
