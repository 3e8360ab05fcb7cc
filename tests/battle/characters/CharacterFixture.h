// A small battle world for the combatant tests: a real engine with its physics world, a data
// manager built from inline tables, the game manager with the hero id, and hero and monster
// templates written inline. The links to the rest of the battle start empty; a test binds the
// ones it looks at.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ComponentTypes.h"
#include "app/Const.h"
#include "app/HeroGameEvents.h"
#include "app/HeroGameManager.h"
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
#include "config/ConfigRows.h"
#include "config/HeroDataManager.h"
#include "config/TableFixture.h"
#include "platform/app/Engine.h"
#include "platform/core/Layers.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/random/Random.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"

namespace cb::test {

inline void RegisterCharacterTypes() {
    RegisterGameComponentTypes();
}

// Hero 1: 100 health, 3 units/s, attack 10. Monsters: 1 a chaser with a bar (MonsterType 1),
// 2 a chaser without a bar, 3 a wanderer.
inline const char* kPlayerTable = R"({"Data": [
  {"ID": 1, "RoleID": 1, "Prefab": "Tinker", "Hp": 100, "Defense": 2, "MoveSpeed": 30000, "Attack": 10,
   "Range": 0, "Size": 3, "Speed": 4, "Cooldown": 5, "Critical": 500, "CriticalDamage": 15000,
   "MoveAnimationSpeed": 120, "WeaponSlot": "0", "Weapon": "0", "MaxWeaponSlot": 10}]})";
inline const char* kMonsterTable = R"({"Data": [
  {"ID": 1, "MonsterID": 1, "MonsterType": 1, "Prefab": "Slime", "MovAI": 1, "MovAIValue": "20000|40000|60000",
   "Hp": 50, "Atk": 5, "Mov": 20000, "DropID": "1001_100", "Weight": 0, "Weapon": "0", "WeaponSlot": "0"},
  {"ID": 2, "MonsterID": 2, "MonsterType": 0, "Prefab": "Rat", "MovAI": 1, "MovAIValue": "0|0",
   "Hp": 10, "Atk": 3, "Mov": 10000, "DropID": "0_100", "Weight": 0, "Weapon": "0", "WeaponSlot": "0"},
  {"ID": 3, "MonsterID": 3, "MonsterType": 0, "Prefab": "Puff", "MovAI": 2, "MovAIValue": "1000|3000|20000|50000",
   "Hp": 10, "Atk": 3, "Mov": 20000, "DropID": "0_100", "Weight": 0, "Weapon": "0", "WeaponSlot": "0"}]})";

inline const char* kHeroTemplate = R"({
  "name": "Hero", "layer": "Player",
  "components": [ {"type": "HeroCharacter", "CharacterType": 1}, {"type": "PlayerMoveController"},
                  {"type": "Rigidbody2D"} ],
  "children": [
    {"name": "Model", "layer": "Player", "components": [ {"type": "SpriteRenderer", "sprite": "Tinker_Idle_0"},
                                      {"type": "CircleCollider2D", "radius": 0.4, "isTrigger": true} ],
     "children": [ {"name": "WeaponAttachment"} ]},
    {"name": "BloodBar", "components": [ {"type": "BloodBar"} ],
     "children": [ {"name": "Value", "components": [ {"type": "SpriteRenderer", "sprite": "Bar"} ]} ]},
    {"name": "DamageTrigger", "transform": {"position": [0, 0.5, 0]}},
    {"name": "PickUpTrigger", "components": [ {"type": "CircleCollider2D", "radius": 2, "isTrigger": true},
                                              {"type": "PickUpCheck"} ]}
  ]})";

inline const char* kMonsterTemplate = R"({
  "name": "Monster", "layer": "Enemy",
  "components": [ {"type": "HeroCharacter", "CharacterType": 2}, {"type": "HeroAIMoveController", "AI_Type": 1},
                  {"type": "Rigidbody2D"} ],
  "children": [
    {"name": "Model", "layer": "Enemy", "components": [ {"type": "SpriteRenderer", "sprite": "Slime_Idle_0"},
                                      {"type": "CircleCollider2D", "radius": 0.35, "isTrigger": true} ],
     "children": [ {"name": "WeaponAttachment"} ]},
    {"name": "BloodBar", "children": [ {"name": "Bar", "components": [ {"type": "BloodBar"} ],
                                        "children": [ {"name": "Value"} ]} ]},
    {"name": "DamageTrigger", "transform": {"position": [0, 0.3, 0]}}
  ]})";

class CharacterWorld : public ::testing::Test {
protected:
    CharacterWorld() {
        // Wander points, wait times and critical hits are drawn from the game's generator: every
        // test starts from the same draws.
        Random::Instance().Seed(20260107);
        Layers::Define(8, "Player");
        Layers::Define(9, "Enemy");
        RegisterCharacterTypes();
        physics = std::make_unique<PhysicsWorld>(engine);
        templates["Hero"] = kHeroTemplate;
        templates["Monster"] = kMonsterTemplate;
        engine.templates.SetSource([this](const std::string& name) -> std::optional<std::string> {
            auto it = templates.find(name);
            if (it == templates.end()) return std::nullopt;
            return it->second;
        });
        tables.Set("Player", kPlayerTable).Set("Monster", kMonsterTable);
    }
    ~CharacterWorld() override {
        engine.world.DestroyAll();
        physics.reset();
    }

    // Builds the data and game managers from `tables` (call once, after changing the tables).
    void LoadTables() {
        GameObject* managers = engine.world.CreateObject("Managers");
        data = managers->AddComponent<HeroDataManager>();
        ASSERT_TRUE(data->Init(tables.Provider()));
        constants = managers->AddComponent<Const>();
        game = managers->AddComponent<HeroGameManager>();
        game->SetEnabled(false);  // only its hero id and constants are used here, not its start-up
        game->HeroID = 1;
        game->_const = Ref<Const>(constants);
    }

    // The hero, initialised at `position`.
    HeroCharacter* SpawnHero(Vec2 position = {}) {
        GameObject* obj = engine.Instantiate("Hero");
        EXPECT_NE(obj, nullptr);
        if (!obj) return nullptr;
        obj->transform().SetPosition(Vec3(position, 0));
        auto* hero = obj->GetComponent<HeroCharacter>();
        hero->Init();
        return hero;
    }

    // A monster of row `roleId`, initialised and then placed at `position` (as the spawner does).
    HeroCharacter* SpawnMonster(int32_t roleId, Vec2 position = {}) {
        GameObject* obj = engine.Instantiate("Monster");
        EXPECT_NE(obj, nullptr);
        if (!obj) return nullptr;
        auto* monster = obj->GetComponent<HeroCharacter>();
        monster->RoleID = roleId;
        monster->Init();
        obj->transform().SetPosition(Vec3(position, 0));
        return monster;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kStep);
    }
    // Runs frames until `seconds` of game time have passed since now.
    void RunFor(double seconds) {
        double end = engine.clock.time() + seconds - 1e-9;
        while (engine.clock.time() < end) engine.Frame(kStep);
    }
    double Now() const { return engine.clock.time(); }

    static Vec2 Pos(const HeroCharacter* c) { return c->transform().position().xy(); }

    static constexpr double kStep = 1.0 / 60;

    Engine engine;
    std::unique_ptr<PhysicsWorld> physics;
    TableSet tables;
    std::map<std::string, std::string> templates;
    HeroDataManager* data = nullptr;
    HeroGameManager* game = nullptr;
    Const* constants = nullptr;
};

// Counts the game events of one type while it lives.
class EventCounter {
public:
    explicit EventCounter(EventBus& bus, HeroGameEventTypes type) {
        _sub = bus.Subscribe<HeroGameEvents>([this, type](const HeroGameEvents& e) {
            if (e.EventType == type) ++count;
        });
    }
    int count = 0;

private:
    Subscription _sub;
};

// A Buff row written inline.
inline Buff MakeBuff(int64_t id, const std::string& value, int64_t time = -1, int64_t interval = 0,
                     int64_t maxStack = 1, int64_t nonUnique = 0, int64_t mutexId = 0, int64_t mutexLv = 0) {
    Buff b;
    b.ID = id;
    b.Value = value;
    b.Time = time;
    b.Interval = interval;
    b.MaxStack = maxStack;
    b.NonUnique = nonUnique;
    b.MutexID = mutexId;
    b.MutexLv = mutexLv;
    return b;
}

}  // namespace cb::test
