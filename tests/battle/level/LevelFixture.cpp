/*
 * Sets up a battle level for tests: an engine world with the persistent game, constants and data
 * managers, fed with scenes, templates and maps from the content folder of the source tree. The
 * constructor installs the content sources first, then the managers, and last the level if it is
 * asked for; physics stays off until a test requests it. The map source and the level's two record
 * sources are static state shared between worlds, so the destructor empties them for the next
 * test. Time moves only when a test runs frames, each a sixtieth of a second long.
 */
#include "battle/level/LevelFixture.h"
#include "app/ComponentTypes.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include "app/Const.h"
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
#include "battle/level/BloodText.h"
#include "battle/level/DropItem.h"
#include "pathgrid/LevelTilemap.h"
#include "pathgrid/PathFinder.h"
#include "platform/input/Joystick.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TileLayerRenderer.h"
#include "platform/render/WorldText.h"
#include "ui/battle/Battle_Main.h"

namespace cb::test {

namespace {
// A file that cannot be opened gives nullopt, while an empty file gives an empty string. Binary
// mode keeps the bytes as they are on disk on every platform.
std::optional<std::string> ReadContent(const std::string& folder, const std::string& name, const char* ext) {
    std::filesystem::path p = std::filesystem::path(CB_SOURCE_DIR) / "content" / folder / (name + ext);
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

void RegisterLevelTestTypes() {
    RegisterGameComponentTypes();
}

LevelWorld::LevelWorld(const TableSet& tables, int32_t mapId) : LevelWorld(tables.Provider(), mapId, true) {}

TableTextProvider LevelWorld::ContentTables() {
    return FolderTableProvider((std::filesystem::path(CB_SOURCE_DIR) / "content" / "tables").string());
}

LevelWorld::LevelWorld(const TableTextProvider& tables, int32_t mapId, bool makeLevel) {
    RegisterLevelTestTypes();
    engine.scenes.SetSource([](const std::string& name) { return ReadContent("scenes", name, ".json"); });
    // The map is searched at each request, so a template a test adds after construction still
    // counts, and it wins over a content file of the same name.
    engine.templates.SetSource([this](const std::string& name) -> std::optional<std::string> {
        auto it = templates.find(name);
        if (it != templates.end()) return it->second;
        return ReadContent("templates", name, ".json");
    });
    LevelGrid::MapSource = [](const std::string& name) { return ReadContent("maps", name, ".tmj"); };

    GameObject* gameObj = engine.world.CreateObject("HeroGameManager");
    engine.world.DontDestroyOnLoad(gameObj);
    gameObj->SetActive(false);
    game = gameObj->AddComponent<HeroGameManager>();
    constants = gameObj->AddComponent<Const>();
    game->_const = Ref<Const>(constants);
    game->MapID = mapId;
    game->HeroID = 1;

    GameObject* dataObj = engine.world.CreateObject("HeroDataManager");
    engine.world.DontDestroyOnLoad(dataObj);
    data = dataObj->AddComponent<HeroDataManager>();
    data->Init(tables);
    game->ShareCurrentStage(*data);  // as entering the battle does

    // Without makeLevel the level is left to the caller.
    if (makeLevel) {
        GameObject* levelObj = engine.world.CreateObject("HeroLevelManager");
        level = levelObj->AddComponent<HeroLevelManager>();
    }
}

// The objects go first, while the physics world and the static sources still stand for any code
// that runs during their destruction.
LevelWorld::~LevelWorld() {
    engine.world.DestroyAll();
    physics.reset();
    HeroLevelManager::GameRecordSource = {};
    HeroLevelManager::LevelRecordSource = {};
    LevelGrid::MapSource = {};
}

// A failed ASSERT leaves this function but not the test that called it; the physics world then
// stays unset.
void LevelWorld::EnablePhysics() {
    auto text = ReadContent("", "settings", ".json");
    ASSERT_TRUE(text) << "content/settings.json is missing";
    PhysicsSettings settings;
    std::string error;
    ASSERT_TRUE(PhysicsSettings::Parse(*text, settings, error)) << error;
    physics = std::make_unique<PhysicsWorld>(engine);
    settings.Apply(*physics);
}

void LevelWorld::Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60);
}

// The condition is checked before each frame, so one that already holds costs no frame, and once
// more after the last, so a change in that frame counts.
bool LevelWorld::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        engine.Frame(1.0 / 60);
    }
    return done();
}

// The grid is indexed by column, then row. With w 10, h 6 and origin (0.5, 0.5) the last tile is
// [9][5], at (9.5, 5.5).
std::shared_ptr<TileArray> OpenGrid(int w, int h, Vec2 origin) {
    auto grid = std::make_shared<TileArray>(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            (*grid)[static_cast<size_t>(x)].emplace_back(true, Vec3(origin.x + x, origin.y + y, 0));
    return grid;
}

}  // namespace cb::test
