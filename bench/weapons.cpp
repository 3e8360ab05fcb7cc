// How many weapon events the weapon store sustains: the event queue with its dispatch checks alone,
// the whole frame path (dispatch, the emitters' uses and releases, bullets spawned into the
// level's registry and retired again), the bullet-side hit trigger roll, and one row check.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Const.h"
#include "app/HeroGameManager.h"
#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/CharacterBuff.h"
#include "battle/characters/CharacterLinks.h"
#include "battle/characters/DetectionCtrl.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/characters/HeroHealth.h"
#include "battle/characters/HeroMovement.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/weapons/BulletTriggers.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "battle/weapons/WeaponStoreLinks.h"
#include "config/ConfigLoader.h"
#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "platform/core/Layers.h"
#include "platform/log/Log.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/CollisionMatrix.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/random/Random.h"
#include "platform/render/LineRenderer.h"

namespace {

using namespace cb;
using nlohmann::json;

constexpr int32_t kMainSlot = 100001;   // main 1 + 20 hook, hookable, auto with value 0 (never by itself)
constexpr int32_t kChainSlot = 110001;  // auxiliary HIT 1 block, value 10000
constexpr int32_t kLiveWeapon = 1;      // fires a short-lived bullet per triggered use
constexpr int32_t kIdleWeapon = 2;      // its launcher row is missing: its emitter ignores uses

const char* kHero = R"({"name": "Hero", "layer": "Player",
  "components": [ {"type": "HeroCharacter", "CharacterType": 1}, {"type": "Rigidbody2D"} ],
  "children": [ {"name": "Model", "layer": "Player",
                 "components": [ {"type": "CircleCollider2D", "radius": 0.4, "isTrigger": true} ],
                 "children": [ {"name": "WeaponAttachment", "children": [ {"name": "One"} ]} ]},
                {"name": "DamageTrigger"} ]})";
const char* kMonster = R"({"name": "Monster", "layer": "Enemy",
  "components": [ {"type": "HeroCharacter", "CharacterType": 2}, {"type": "Rigidbody2D"} ],
  "children": [ {"name": "Model", "layer": "Enemy",
                 "components": [ {"type": "CircleCollider2D", "radius": 0.35, "isTrigger": true} ],
                 "children": [ {"name": "WeaponAttachment"} ]},
                {"name": "DamageTrigger"} ]})";
const char* kBullet = R"({"name": "Bullet_Bench", "children": [ {"name": "Model",
  "components": [ {"type": "CircleCollider2D", "radius": 0.1, "isTrigger": true} ]} ]})";

json Slot(int64_t id, int64_t type, int64_t hook, int64_t trigger, int64_t value) {
    return {{"ID", id},
            {"SlotType", type},
            {"MaxLv", 1},
            {"Hookable", 1},
            {"SelfSlotBlock", 1},
            {"HookSlotBlock", hook},
            {"TriggerType", trigger},
            {"TriggerValue_2", value}};
}

// One hero with a row of a main slot and `chain` hooked HIT slots, in a level whose state lets the
// store run.
struct StoreBench {
    explicit StoreBench(int chain, int32_t wid) {
        Log::SetMinimumStderrLevel(LogLevel::Error);
        Log::SetStderrEnabled(false);
        Layers::Reset();
        Layers::Define(8, "Player");
        Layers::Define(9, "Enemy");
        Layers::Define(10, "PlayerProjectile");
        Layers::Define(11, "EnemyProjectile");
        for (auto reg : {&Const::Register, &HeroGameManager::Register, &HeroCharacter::Register,
                         &CharacterAttribute::Register, &CharacterBuff::Register, &HeroHealth::Register,
                         &HeroMovement::Register, &DetectionCtrl::Register, &CircleCollider2D::Register,
                         &Rigidbody2D::Register, &LineRenderer::Register, &HeroLevelManager::Register,
                         &HeroWeaponStore::Register})
            reg();
        HeroWeaponStore::Install();
        Random::Instance().Seed(7);
        physics = std::make_unique<PhysicsWorld>(engine);
        // The game's pairs that meet (content/settings.json): bullets never meet each other.
        CollisionMatrix matrix = CollisionMatrix::None();
        matrix.Set(8, 9, true);
        matrix.Set(8, 11, true);
        matrix.Set(8, 10, true);
        matrix.Set(9, 10, true);
        physics->SetCollisionMatrix(matrix);
        engine.templates.SetSource([](const std::string& name) -> std::optional<std::string> {
            if (name == "Hero") return std::string(kHero);
            if (name == "Monster") return std::string(kMonster);
            if (name == "Bullet_Bench") return std::string(kBullet);
            return std::nullopt;
        });

        std::map<std::string, json> rows;
        for (const char* name : ConfigLoader::kTableNames) rows[name] = json::array();
        rows["Player"].push_back({{"ID", 1},
                                  {"RoleID", 1},
                                  {"Hp", 1000},
                                  {"Attack", 10},
                                  {"WeaponSlot", "0"},
                                  {"Weapon", "0"},
                                  {"MaxWeaponSlot", 100}});
        rows["Monster"].push_back(
            {{"ID", 1}, {"MonsterID", 1}, {"Hp", 100}, {"Weapon", "0"}, {"WeaponSlot", "0"}});
        rows["WeaponSlot"] = json::array({Slot(kMainSlot, 0, 40, 0, 0), Slot(kChainSlot, 1, 0, 1, 10000)});
        rows["Weapon"] =
            json::array({{{"ID", 1}, {"WeaponID", kLiveWeapon}, {"Launcher", 1}, {"Bullet", 1}},
                         {{"ID", 2}, {"WeaponID", kIdleWeapon}, {"Launcher", 99}, {"Bullet", 1}}});
        rows["Weapon_Launcher"].push_back({{"ID", 1},
                                           {"LauncherID", 1},
                                           {"TargetMode", 0},
                                           {"TargetTag", 2},
                                           {"LaunchValue", "0"},
                                           {"Weapon_Range", 50000},
                                           {"ProjectileNum", 1},
                                           {"Weapon_Cooldown", 1000},
                                           {"Weapon_Interval", 0},
                                           {"Weapon_TriggerRate", 10000}});
        rows["Weapon_Bullet"].push_back({{"ID", 1},
                                         {"BulletID", 1},
                                         {"TrackType", 0},
                                         {"TargetTag", 2},
                                         {"Weapon_Size", 10000},
                                         {"Weapon_Duration", 0},
                                         {"Weapon_Through", -1},
                                         {"Prefab", "Bullet_Bench"}});
        TableTextProvider provider = [rows](const std::string& name) -> std::optional<std::string> {
            auto it = rows.find(name);
            if (it == rows.end()) return std::nullopt;
            return json{{"Data", it->second}}.dump();
        };
        GameObject* managers = engine.world.CreateObject("Managers");
        data = managers->AddComponent<HeroDataManager>();
        ok = data->Init(provider);
        auto* constants = managers->AddComponent<Const>();
        auto* game = managers->AddComponent<HeroGameManager>();
        game->SetEnabled(false);
        game->HeroID = 1;
        game->_const = Ref<Const>(constants);
        level = engine.world.CreateObject("Level")->AddComponent<HeroLevelManager>();
        level->EnemiesRoot = Ref<Transform>(&engine.world.CreateObject("Enemies")->transform());
        level->CurrentLevelState = LevelStates::Test_Running;
        CharacterLinks::Of(engine.world).level.ShowBloodText = nullptr;

        GameObject* heroObject = engine.Instantiate("Hero");
        hero = heroObject ? heroObject->GetComponent<HeroCharacter>() : nullptr;
        if (!hero) {
            ok = false;
            return;
        }
        hero->Init();
        store = hero->weapons.Get();
        store->Add(kMainSlot)->AddWeapon(hero, wid);
        for (int i = 0; i < chain; ++i) store->Add(kChainSlot)->AddWeapon(hero, wid);
        GameObject* monsterObject = engine.Instantiate("Monster", level->EnemiesRoot.Get());
        monster = monsterObject->GetComponent<HeroCharacter>();
        monster->RoleID = 1;
        monster->Init();
        monsterObject->transform().SetPosition({30, 30, 0});
        ok = ok && store->slots.size() == static_cast<size_t>(chain + 1);
    }
    ~StoreBench() {
        engine.world.DestroyAll();
        physics.reset();
        Layers::Reset();
        Log::SetStderrEnabled(true);
    }
    // Events spread over the level, as hits and deaths are.
    void QueueOnEverySlot(int perSlot) {
        for (int k = 0; k < perSlot; ++k)
            for (auto& s : store->slots) {
                Vec3 at(Random::Instance().Range(-20.0f, 20.0f), Random::Instance().Range(-20.0f, 20.0f), 0);
                store->TriggerEvent(at, -1, nullptr, *s, true);
            }
    }

    Engine engine;
    std::unique_ptr<PhysicsWorld> physics;
    HeroDataManager* data = nullptr;
    HeroLevelManager* level = nullptr;
    HeroCharacter* hero = nullptr;
    HeroCharacter* monster = nullptr;
    HeroWeaponStore* store = nullptr;
    bool ok = false;
};

// The queue alone: TriggerEvent, then the dispatch with its state checks, into emitters that
// ignore the use. Argument: events per frame (spread over a main slot and 9 chained slots).
void BM_EventQueueDispatch(benchmark::State& state) {
    StoreBench b(9, kIdleWeapon);
    if (!b.ok) return state.SkipWithError("the bench world did not build");
    const int perSlot = static_cast<int>(state.range(0)) / 10;
    for (auto _ : state) {
        b.QueueOnEverySlot(perSlot);
        b.store->RunFrame();
    }
    state.counters["events/s"] =
        benchmark::Counter(static_cast<double>(b.store->DispatchedEvents()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EventQueueDispatch)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The whole frame: events queued, dispatched as uses, each use releasing one bullet into the
// level's registry at once; bullets live 0.2 s, so the registry holds about 12 frames of them.
void BM_EventsToBullets(benchmark::State& state) {
    StoreBench b(9, kLiveWeapon);
    if (!b.ok) return state.SkipWithError("the bench world did not build");
    const int perSlot = static_cast<int>(state.range(0)) / 10;
    for (int i = 0; i < 30; ++i) {  // reach the steady bullet count first
        b.QueueOnEverySlot(perSlot);
        b.engine.Frame(1.0 / 60);
    }
    const uint64_t before = b.store->DispatchedEvents();
    for (auto _ : state) {
        b.QueueOnEverySlot(perSlot);
        b.engine.Frame(1.0 / 60);
    }
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(b.store->DispatchedEvents() - before),
                                                    benchmark::Counter::kIsRate);
    state.counters["bullets"] = static_cast<double>(b.level->BulletCount());
}
BENCHMARK(BM_EventsToBullets)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

// One resolved hit of a bullet whose slot has a HIT slot hooked on it: the roll and the queued
// event (drained every 1,000 hits).
void BM_HitTrigger(benchmark::State& state) {
    StoreBench b(1, kIdleWeapon);
    if (!b.ok) return state.SkipWithError("the bench world did not build");
    CharacterWeaponSlot* slot = b.store->slots[0].get();
    int64_t hits = 0;
    for (auto _ : state) {
        BulletTriggers::HitTrigger(slot, *b.monster);
        if (++hits % 1000 == 0) b.store->_events.clear();
    }
    state.counters["hits/s"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HitTrigger);

// The row check of a 10-slot row (run after every change the preparation screen makes).
void BM_RowCheck(benchmark::State& state) {
    StoreBench b(9, kIdleWeapon);
    if (!b.ok) return state.SkipWithError("the bench world did not build");
    CharacterWeaponSlot& slot = *b.store->slots[3];
    for (auto _ : state) slot.OnWeaponChanged();
}
BENCHMARK(BM_RowCheck);

}  // namespace

BENCHMARK_MAIN();
