// What the battle benchmarks share: the source tree's content folder read straight from disk, and a
// battle world (physics with the game's layers, templates, tables, data and battle managers) built
// on an engine.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "config/ConfigLoader.h"
#include "config/HeroDataManager.h"
#include "battle/level/HeroLevelManager.h"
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
inline bool BuildBattleWorld(Engine& engine, const std::filesystem::path& content, uint64_t seed, BattleWorld& out) {
    PhysicsSettings settings;
    std::string error;
    auto text = ReadFile(content / "settings.json");
    if (!text || !PhysicsSettings::Parse(*text, settings, error)) return false;
    out.physics = std::make_unique<PhysicsWorld>(engine);
    settings.Apply(*out.physics);
    engine.templates.SetSource([content](const std::string& name) {
        return ReadFile(content / "templates" / (name + ".json"));
    });
    Random::Instance().Seed(seed);

    out.data = engine.world.CreateObject("HeroDataManager")->AddComponent<HeroDataManager>();
    if (!out.data->Init(FolderTableProvider((content / "tables").string()))) return false;
    out.data->CurrentMapId = [] { return 1; };
    out.level = engine.world.CreateObject("HeroLevelManager")->AddComponent<HeroLevelManager>();
    return true;
}

}  // namespace cb::bench
