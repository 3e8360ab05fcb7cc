// What the battle benchmarks share: the source tree's content folder read straight from disk, a
// battle world (physics with the game's layers, templates, tables, data and battle managers) built
// on an engine, and an armed battle: that world on an open grid with the hero in the middle holding
// a given slot row and a crowd of monsters that is kept at its size.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/ComponentTypes.h"
#include "app/Util.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/characters/HeroHealth.h"
#include "battle/characters/PlayerMoveController.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/EmitterBase.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "config/ConfigLoader.h"
#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/random/Random.h"

namespace cb::bench {

// The benchmarks run from a build folder inside (or beside) the source tree.
inline std::filesystem::path ContentFolder() {
    for (auto p = std::filesystem::current_path(); !p.empty(); p = p.parent_path()) {
        if (std::filesystem::exists(p / "content" / "tables")) return p / "content";
        if (p == p.parent_path()) break;
    }
    return {};
}

inline std::optional<std::string> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct BattleWorld {
    std::unique_ptr<PhysicsWorld> physics;
    HeroDataManager* data = nullptr;
    HeroLevelManager* level = nullptr;
};

// Physics with the game's layer matrix, templates and tables from `content`, stage 1 current, a
// data manager and a battle manager; false when the content cannot be read.
inline bool BuildBattleWorld(Engine& engine, const std::filesystem::path& content, uint64_t seed,
                             BattleWorld& out) {
    PhysicsSettings settings;
    std::string error;
    auto text = ReadFile(content / "settings.json");
    if (!text || !PhysicsSettings::Parse(*text, settings, error)) return false;
    out.physics = std::make_unique<PhysicsWorld>(engine);
    settings.Apply(*out.physics);
    engine.templates.SetSource(
        [content](const std::string& name) { return ReadFile(content / "templates" / (name + ".json")); });
    Random::Instance().Seed(seed);

    out.data = engine.world.CreateObject("HeroDataManager")->AddComponent<HeroDataManager>();
    if (!out.data->Init(FolderTableProvider((content / "tables").string()))) return false;
    out.data->CurrentMapId = [] { return 1; };
    out.level = engine.world.CreateObject("HeroLevelManager")->AddComponent<HeroLevelManager>();
    return true;
}

// Makes the battle's field a walkable width x height grid of unit tiles, with its bounds and an
// enemy container.
inline void OpenField(Engine& engine, HeroLevelManager& level, int width, int height) {
    auto grid = std::make_shared<TileArray>(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            (*grid)[static_cast<size_t>(x)].emplace_back(true, Vec3(x + 0.5f, y + 0.5f, 0));
    level.tiles = grid;
    level.GetBounds();
    level.EnemiesRoot = Ref<Transform>(&engine.world.CreateObject("Enemies")->transform());
}

// One slot of the hero's row: the slot row and the weapon it holds.
struct SlotWeapon {
    int32_t slot, weapon;
};

// The battle world on a walkable width x kHeight grid (width kWidth unless set before Build), the
// hero ("Tinker", row 1) in its middle
// with `row` as its slots (it outlasts any benchmark) and the battle running with no wave end.
// Monsters of `monsterRows` are spawned at least 4 units from the hero. `ok` is false when the
// content, the templates or the slot row could not be set up.
struct ArmedBattle {
    static constexpr float kWidth = 32, kHeight = 48;
    float width = kWidth;

    Engine engine;
    std::unique_ptr<PhysicsWorld> physics;
    HeroDataManager* data = nullptr;
    HeroLevelManager* level = nullptr;
    HeroCharacter* hero = nullptr;
    std::vector<int32_t> monsterRows;
    bool ok = false;

    ArmedBattle() {
        RegisterGameComponentTypes();
        HeroWeaponStore::Install();
    }
    ~ArmedBattle() {
        engine.world.DestroyAll();
        EmitterBase::skill_anims().clear();
    }
    ArmedBattle(const ArmedBattle&) = delete;
    ArmedBattle& operator=(const ArmedBattle&) = delete;

    // Builds the battle; call once, after binding any links the benchmark counts through.
    bool Build(uint64_t seed, const std::vector<SlotWeapon>& row, std::vector<int32_t> rows) {
        monsterRows = std::move(rows);
        const auto content = ContentFolder();
        if (content.empty() || monsterRows.empty()) return false;
        BattleWorld world;
        if (!BuildBattleWorld(engine, content, seed, world)) return false;
        physics = std::move(world.physics);
        data = world.data;
        level = world.level;
        level->CurrentLevelId = 0;
        OpenField(engine, *level, static_cast<int>(width), static_cast<int>(kHeight));

        GameObject* heroObj = engine.Instantiate("Tinker");
        if (!heroObj) return false;
        heroObj->transform().SetPosition({width / 2, kHeight / 2, 0});
        hero = heroObj->GetComponent<HeroCharacter>();
        hero->RoleID = 1;
        if (auto* controller = heroObj->GetComponent<PlayerMoveController>())
            controller->joystick = [] { return Vec2{}; };
        hero->Init();
        level->_character = Ref<HeroCharacter>(hero);
        HeroWeaponStore* store = hero->weapons.Get();
        if (!store) return false;
        // Replace the starting row by the benchmark's.
        store->slots.clear();
        for (const SlotWeapon& sw : row) {
            auto slot = store->Add(sw.slot);
            if (!slot || !slot->AddWeapon(hero, sw.weapon)) return false;
        }
        for (const auto& s : store->slots)
            if (!s->IsNormal()) return false;
        hero->Health()->Init(1000000000);
        return true;
    }

    // Starts the fight with `monsters` monsters around the hero.
    void Start(int monsters) {
        for (int i = 0; i < monsters; ++i) Spawn();
        level->CurrentLevelState = LevelStates::Running;
        level->waveSec = 1e9f;
        ok = true;
    }

    void Spawn() {
        Vec2 p;
        do {
            p = Vec2(Util::Random(1.0f, width - 1), Util::Random(1.0f, kHeight - 1));
        } while (Vec2::Distance(p, {width / 2, kHeight / 2}) < 4);
        const int32_t pick = Util::Random(0, static_cast<int32_t>(monsterRows.size()));
        level->CreateMonster(p, monsterRows[static_cast<size_t>(pick)]);
    }

    // Monsters not dying.
    int Alive() const {
        int n = 0;
        for (Transform* c : level->EnemiesRoot->children())
            if (auto* m = c->gameObject().GetComponent<HeroCharacter>())
                if (m->State != HeroCharacterState::DEATH) ++n;
        return n;
    }

    // Tops the crowd up to `monsters` (returns how many were replaced), then runs one 60 Hz frame.
    int Frame(int monsters) {
        int replaced = 0;
        for (int n = Alive(); n < monsters; ++n, ++replaced) Spawn();
        engine.Frame(1.0 / 60);
        return replaced;
    }
};

}  // namespace cb::bench
