/*
 * Builds a small battle from the game's own tables, settings and templates, then fills and steps
 * it for the firing tests. The tables are held as editable JSON and handed over as a text
 * snapshot, so a test must finish its row edits before it constructs the world. The constructor
 * sets up the hooks, physics, data and level in that order and runs two seconds of frames; heroes,
 * monsters and weapon slots are added afterwards. Sounds and skill animations reported during
 * those frames collect in the world's lists, which the tests read back.
 */
#include "FiringFixture.h"
#include "app/ComponentTypes.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "battle/characters/BloodBar.h"
#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/CharacterBuff.h"
#include "battle/characters/CharacterLinks.h"
#include "battle/characters/DetectionCtrl.h"
#include "battle/characters/HeroAIMoveController.h"
#include "battle/characters/HeroHealth.h"
#include "battle/characters/HeroMovement.h"
#include "battle/characters/NearCheck.h"
#include "battle/characters/PickUpCheck.h"
#include "battle/characters/PlayerMoveController.h"
#include "battle/level/BloodText.h"
#include "battle/level/DropItem.h"
#include "battle/weapons/BulletDamage.h"
#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/EmitterBase.h"
#include "battle/weapons/HeroSkillAnimations.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "battle/weapons/WeaponStoreLinks.h"
#include "battle/weapons/WeaponTestMode.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/random/Random.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"
#include "presentation/PresentationLinks.h"

namespace cb::test {

namespace fs = std::filesystem;

namespace {

const fs::path kContent = fs::path(CB_SOURCE_DIR) / "content";

// An unopenable file gives nullopt, while an empty one gives an empty string, so callers can tell
// the two apart. Binary mode keeps the bytes as they are on disk.
std::optional<std::string> ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Indexed by x first, then y. Each tile's position is the centre of its unit cell: grid[3][7] sits
// at (3.5, 7.5, 0).
std::shared_ptr<TileArray> OpenGrid(int w, int h) {
    auto grid = std::make_shared<TileArray>(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            (*grid)[static_cast<size_t>(x)].emplace_back(true, Vec3(0.5f + x, 0.5f + y, 0));
    return grid;
}

}  // namespace

// --- Tables ---------------------------------------------------------------------------------------

ContentTables::ContentTables() {
    for (const char* name : ConfigLoader::kTableNames) {
        auto text = ReadText(kContent / "tables" / (std::string(name) + ".json"));
        // A table without a file becomes an empty Data array, so row searches simply find nothing.
        // Malformed JSON throws out of the constructor.
        tables[name] =
            text ? nlohmann::json::parse(*text) : nlohmann::json{{"Data", nlohmann::json::array()}};
    }
    // The hero starts with an empty row: each test builds the row it needs.
    Row("Player", 1)["WeaponSlot"] = "";
    Row("Player", 1)["Weapon"] = "";
}

// Returns the first row whose key equals the id; a row lacking the key reads as -1. A miss fails
// the test but still returns an empty scratch object, so the caller's edits land there and not in
// the table. The reference points into the table's array, and a later AddRow on the same table may
// invalidate it.
nlohmann::json& ContentTables::Row(const std::string& table, int64_t id, const std::string& key) {
    for (nlohmann::json& row : tables[table]["Data"])
        if (row.value(key, int64_t{-1}) == id) return row;
    ADD_FAILURE() << table << " has no row with " << key << " " << id;
    _missing = nlohmann::json::object();
    return _missing;
}

nlohmann::json& ContentTables::AddRow(const std::string& table, const nlohmann::json& fields, int64_t copyOf,
                                      const std::string& key) {
    // The source row is copied, so it stays unchanged. A negative copyOf starts from an empty
    // object.
    nlohmann::json row = copyOf >= 0 ? Row(table, copyOf, key) : nlohmann::json::object();
    // Given fields replace the copied ones. The new id must be among them, or the copy keeps its
    // source's id and Row goes on finding the source first.
    for (auto it = fields.begin(); it != fields.end(); ++it) row[it.key()] = it.value();
    nlohmann::json& data = tables[table]["Data"];
    data.push_back(row);
    return data.back();
}

TableTextProvider ContentTables::Provider() const {
    std::map<std::string, std::string> texts;
    // The texts are captured by value below, so the provider outlives these tables, and edits made
    // after this call do not reach it.
    for (const auto& [name, j] : tables) texts[name] = j.dump();
    return [texts](const std::string& name) -> std::optional<std::string> {
        auto it = texts.find(name);
        if (it == texts.end()) return std::nullopt;
        return it->second;
    };
}

// --- World ----------------------------------------------------------------------------------------

void RegisterFiringTypes() {
    RegisterGameComponentTypes();
    PresentationLinks::RegisterTypes();  // the bullets' frame animation
}

// The order matters: types are registered before any component is added, the template source is
// set before anything is instantiated, and the level is complete before the first frames run.
// Setup problems are recorded as test failures without stopping the constructor.
FiringWorld::FiringWorld(const ContentTables& tables) {
    RegisterFiringTypes();
    // This list is static and shared by all worlds in the process, so it is emptied here and again
    // in the destructor to keep one test's entries out of the next.
    EmitterBase::skill_anims().clear();
    HeroWeaponStore::Install();
    auto& presentation = CharacterLinks::Of(engine.world).presentation;
    // The hooks capture this, so the world must stay at the same address for as long as its engine
    // runs.
    presentation.PlaySound = [this](const std::string& s) { sounds.push_back(s); };
    presentation.UseSkill = [this](HeroCharacter& c, HeroSkillAnimations* anim) {
        // A null animation or an empty Prepare list is written down as an empty string, so the use
        // itself is still recorded.
        skills.emplace_back(&c, anim && !anim->Prepare.empty() ? anim->Prepare.front() : std::string());
    };
    // The generator is shared by the whole process; a fixed seed makes each world's draws
    // repeatable whichever test ran before.
    Random::Instance().Seed(12345);

    engine.templates.SetSource([this](const std::string& name) -> std::optional<std::string> {
        // An inline template wins over a content file of the same name.
        auto it = templates.find(name);
        if (it != templates.end()) return it->second;
        return ReadText(kContent / "templates" / (name + ".json"));
    });

    auto settingsText = ReadText(kContent / "settings.json");
    PhysicsSettings settings;
    std::string error;
    // On failure physics stays null. The error text is empty when the file could not be read at
    // all.
    if (!settingsText || !PhysicsSettings::Parse(*settingsText, settings, error)) {
        ADD_FAILURE() << "content/settings.json: " << error;
    } else {
        physics = std::make_unique<PhysicsWorld>(engine);
        settings.Apply(*physics);
    }

    GameObject* gameObj = engine.world.CreateObject("HeroGameManager");
    gameObj->SetActive(false);
    game = gameObj->AddComponent<HeroGameManager>();
    constants = gameObj->AddComponent<Const>();
    game->_const = Ref<Const>(constants);
    game->MapID = 1;
    game->HeroID = 1;

    data = engine.world.CreateObject("HeroDataManager")->AddComponent<HeroDataManager>();
    EXPECT_TRUE(data->Init(tables.Provider())) << data->initError;
    game->ShareCurrentStage(*data);  // as entering the battle does

    GameObject* levelObj = engine.world.CreateObject("HeroLevelManager");
    level = levelObj->AddComponent<HeroLevelManager>();
    levelObj->AddComponent<WeaponTestMode>();
    // A 40 × 60 open area; the level object holds the enemies and the hero's check point.
    level->tiles = OpenGrid(40, 60);
    level->GetBounds();
    levelRoot = engine.world.CreateObject("Level");
    level->Level = Ref<GameObject>(levelRoot);
    level->EnemiesRoot =
        Ref<Transform>(&engine.world.CreateObject("Enemies", &levelRoot->transform())->transform());
    GameObject* cps = engine.world.CreateObject("CheckPoint_Player", &levelRoot->transform());
    engine.world.CreateObject("PlayerCheckPoint", &cps->transform())->transform().SetPosition({20, 20, 0});
    level->CurrentLevelId = 0;  // not stage 1: no extra starting slots
    level->CurrentLevelState = LevelStates::Running;
    level->waveSec = 1e9f;
    // Two seconds into the game, so no cool-down still counts from the start of the program.
    Frames(120);
}

// Objects are destroyed while the physics world still exists, and the physics world goes while the
// engine it was built on is alive.
FiringWorld::~FiringWorld() {
    engine.world.DestroyAll();
    physics.reset();
    EmitterBase::skill_anims().clear();
}

// Position and RoleID are set before Init. The hero also becomes the level's character, and a
// second call replaces both that and the world's hero pointer.
HeroCharacter* FiringWorld::MakeHero(Vec2 pos) {
    GameObject* obj = engine.Instantiate("Tinker");
    if (!obj) {
        ADD_FAILURE() << "no hero template";
        return nullptr;
    }
    obj->transform().SetPosition(Vec3(pos, 0));
    HeroCharacter* h = obj->GetComponent<HeroCharacter>();
    h->RoleID = 1;
    if (auto* controller = obj->GetComponent<PlayerMoveController>())
        controller->joystick = [] { return Vec2{}; };
    h->Init();
    level->_character = Ref<HeroCharacter>(h);
    hero = h;
    return h;
}

HeroCharacter* FiringWorld::MakeMonster(Vec2 pos, int32_t id) {
    HeroCharacter* m = level->CreateMonster(pos, id);
    EXPECT_NE(m, nullptr) << "monster " << id;
    return m;
}

// A weapon id of 0 leaves the slot empty. A weapon that cannot be added fails the test, yet the
// slot is still returned.
std::shared_ptr<CharacterWeaponSlot> FiringWorld::AddSlot(HeroCharacter& who, int32_t slotId, int32_t wid) {
    HeroWeaponStore* store = who.weapons.Get();
    if (!store) {
        ADD_FAILURE() << "no weapon store";
        return nullptr;
    }
    std::shared_ptr<CharacterWeaponSlot> slot = store->Add(slotId);
    if (!slot) {
        ADD_FAILURE() << "no slot row " << slotId;
        return nullptr;
    }
    if (wid) {
        EXPECT_TRUE(slot->AddWeapon(&who, wid)) << "weapon " << wid;
    }
    return slot;
}

// Null when the slot, its weapon or the emitter is absent; the pointer does not own the emitter.
EmitterBase* FiringWorld::Emitter(const std::shared_ptr<CharacterWeaponSlot>& slot) const {
    return slot && slot->weapon ? slot->weapon->_emitter.get() : nullptr;
}

// Returns a copy, so a test can change fields for one bullet without touching the loaded table.
Weapon_Bullet FiringWorld::BulletRow(int32_t id) const {
    const Weapon_Bullet* row = data->GetWeapon_BulletData(id);
    if (!row) {
        ADD_FAILURE() << "no Weapon_Bullet " << id;
        return {};
    }
    return *row;
}

void FiringWorld::Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60);
}

// The condition is tested before each frame and once more after the last, so one that already
// holds costs no frame and a limit of 0 still tests it.
bool FiringWorld::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        engine.Frame(1.0 / 60);
    }
    return done();
}

// Looks at root objects only. Those waiting to be destroyed are left out, but inactive ones are
// included.
std::vector<GameObject*> FiringWorld::Objects(const std::string& name) const {
    std::vector<GameObject*> out;
    for (GameObject* g : engine.world.Roots())
        if (g->name == name && !g->destroyRequested()) out.push_back(g);
    return out;
}

}  // namespace cb::test
