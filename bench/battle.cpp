// One battle frame at full pressure: the physics step over every trigger shape, 300 monsters
// chasing the hero (their AI, movement and contact blockers), and 2,000 projectiles moving
// through the level's registry with their trigger shapes. Goal: under 1.5 ms per frame.
#include <benchmark/benchmark.h>

#include "BattleBench.h"

#include <filesystem>
#include <fstream>
#include <sstream>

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
#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "platform/core/Layers.h"
#include "platform/log/Log.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/random/Random.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"

namespace {

using namespace cb;


// A projectile that flies straight and wraps around inside the area.
class MovingBullet : public BulletBase {
public:
    Vec2 velocity;
    Vec2 lo, hi;
    void OnUpdate() override {
        GameObject* obj = _bullet.Get();
        if (!obj) return;
        Vec3 p = obj->transform().position();
        p.x += velocity.x * Time::deltaTime();
        p.y += velocity.y * Time::deltaTime();
        if (p.x < lo.x) p.x = hi.x;
        if (p.x > hi.x) p.x = lo.x;
        if (p.y < lo.y) p.y = hi.y;
        if (p.y > hi.y) p.y = lo.y;
        obj->transform().SetPosition(p);
    }
};

struct Battle {
    Engine engine;
    std::unique_ptr<PhysicsWorld> physics;
    HeroDataManager* data = nullptr;
    HeroLevelManager* level = nullptr;
    bool ok = false;

    Battle(int monsters, int bullets) {
        const auto content = bench::ContentFolder();
        if (content.empty()) return;
        RegisterGameComponentTypes();

        bench::BattleWorld world;
        if (!bench::BuildBattleWorld(engine, content, 7, world)) return;
        physics = std::move(world.physics);
        data = world.data;
        level = world.level;
        level->CurrentLevelId = 1;

        // A 32 × 48 walkable area.
        auto grid = std::make_shared<TileArray>(32);
        for (int x = 0; x < 32; ++x)
            for (int y = 0; y < 48; ++y) (*grid)[x].emplace_back(true, Vec3(x + 0.5f, y + 0.5f, 0));
        level->tiles = grid;
        level->GetBounds();
        level->EnemiesRoot = Ref<Transform>(&engine.world.CreateObject("Enemies")->transform());

        GameObject* heroObj = engine.Instantiate("Tinker");
        if (!heroObj) return;
        heroObj->transform().SetPosition({16, 24, 0});
        auto* hero = heroObj->GetComponent<HeroCharacter>();
        hero->RoleID = 1;
        hero->Init();
        level->_character = Ref<HeroCharacter>(hero);

        for (int i = 0; i < monsters; ++i) {
            Vec2 p(Util::Random(1.0f, 31.0f), Util::Random(1.0f, 47.0f));
            level->CreateMonster(p, i % 2 ? 2 : 3);
        }
        const int layer = Layers::NameToLayer("PlayerProjectile");
        for (int i = 0; i < bullets; ++i) {
            auto b = std::make_shared<MovingBullet>();
            GameObject* obj = engine.world.CreateObject("Bullet");
            obj->layer = layer;
            obj->transform().SetPosition({Util::Random(0.0f, 32.0f), Util::Random(0.0f, 48.0f), 0});
            auto* shape = obj->AddComponent<CircleCollider2D>();
            shape->radius = 0.12f;
            shape->isTrigger = true;
            b->_bullet = Ref<GameObject>(obj);
            b->velocity = Vec2(Util::Random(-8.0f, 8.0f), Util::Random(-8.0f, 8.0f));
            b->lo = {0, 0};
            b->hi = {32, 48};
            level->AddBullet(b);
        }
        level->CurrentLevelState = LevelStates::Running;
        level->waveSec = 1e9f;
        ok = true;
    }
    ~Battle() {
        engine.world.DestroyAll();
        CharacterLinks::Reset();
    }
};

void BM_BattleFrame(benchmark::State& state) {
    Log::SetMinimumStderrLevel(LogLevel::Error);
    Battle battle(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!battle.ok) {
        state.SkipWithError("content folder or templates not found");
        return;
    }
    for (int i = 0; i < 60; ++i) battle.engine.Frame(1.0 / 60);  // let the monsters close in
    for (auto _ : state) battle.engine.Frame(1.0 / 60);
    state.counters["monsters"] = static_cast<double>(battle.level->EnemiesRoot->childCount());
    state.counters["bullets"] = static_cast<double>(battle.level->BulletCount());
    state.counters["contacts"] = static_cast<double>(battle.physics->ContactCount());
}
BENCHMARK(BM_BattleFrame)->Args({300, 2000})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
