// A headless battle world for the level tests: an engine, a data manager built from inline tables,
// templates from an inline map (falling back to the game's content/templates), the records, and a
// battle manager on its own object.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/Const.h"
#include "app/HeroGameManager.h"
#include "battle/level/HeroLevelManager.h"
#include "config/HeroDataManager.h"
#include "config/TableFixture.h"
#include "platform/app/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "record/GameRecord.h"
#include "record/LevelRecord.h"

namespace cb::test {

// Makes every component type the level's templates name known to the registry.
void RegisterLevelTestTypes();

class LevelWorld {
public:
    explicit LevelWorld(const TableSet& tables = TableSet(), int32_t mapId = 1);
    // With the given tables (the game's own: ContentTables()); without a battle manager when
    // `makeLevel` is false (a scene brings its own).
    LevelWorld(const TableTextProvider& tables, int32_t mapId, bool makeLevel);
    static TableTextProvider ContentTables();
    ~LevelWorld();

    // Trigger contacts between shapes, with the game's layers and collision matrix.
    void EnablePhysics();

    // Runs frames of 1/60 s.
    void Frames(int n);
    // Runs frames until `done` holds or `maxFrames` have passed; true when it held.
    bool RunUntil(const std::function<bool()>& done, int maxFrames);

    Engine engine;
    std::map<std::string, std::string> templates;  // inline templates, by name
    std::unique_ptr<PhysicsWorld> physics;
    // The game manager (kept inactive: its start-up does not run) with the stage, the hero and
    // the constants in force.
    HeroGameManager* game = nullptr;
    Const* constants = nullptr;
    HeroDataManager* data = nullptr;
    HeroLevelManager* level = nullptr;
    // The data manager's records, which the battle uses.
    GameRecord& gameRecord() { return data->m_gameData; }
    LevelRecord& levelRecord() { return data->m_record; }
};

// A grid of `w` × `h` walkable tiles one unit apart, lowest-left centre at `origin`.
std::shared_ptr<TileArray> OpenGrid(int w, int h, Vec2 origin = {0.5f, 0.5f});

}  // namespace cb::test
