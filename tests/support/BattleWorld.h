// A headless battle for the battle tests, built from a setup that names each part it needs: the
// game's random seed, physics with the game's layers, the weapon store on every combatant, inline
// and content templates, the tables behind the data manager, the battle manager with its level
// (an open arena or a bare enemy container), the player record in a real preference store, the
// battle shop and a hero. Parts left out are not made, so a test sees only what it asked for:
//
//   BattleSetup s;
//   s.tables = tables.Provider();
//   s.physics = s.weaponStore = s.level = true;
//   BattleWorld w(s);
//
// Every world runs on its own engine with the game's component types and keeps the game events
// sent while it lives.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Const.h"
#include "app/HeroGameEvents.h"
#include "app/HeroGameManager.h"
#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/level/LevelStates.h"
#include "battle/shop/HeroBattleShop.h"
#include "battle/weapons/Bullet.h"
#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "battle/weapons/WeaponAddition.h"
#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "platform/events/EventBus.h"
#include "platform/physics/PhysicsWorld.h"
#include "record/GameRecord.h"
#include "record/LevelRecord.h"
#include "support/BattleTables.h"
#include "support/TempDir.h"

namespace cb {
class EmitterBase;
class PreferenceStore;
}  // namespace cb

namespace cb::test {

// An open area of walkable tiles for the battle manager's level.
struct OpenArena {
    int width = 40;
    int height = 60;
    Vec2 heroCheckPoint{20, 20};  // where the level places the hero
};

// How the game manager is kept from starting the game by itself.
enum class GameManagerHold {
    Inactive,  // its object is inactive: nothing of it runs, not even a routine it is asked to start
    Disabled,  // only the component is disabled: its start-up does not run, routines it starts do
};

struct BattleSetup {
    // --- The engine ---
    std::optional<uint64_t> seed;     // the game's random draws start from this seed
    bool physics = false;             // trigger contacts, with the game's layers and collision matrix
    bool weaponStore = false;         // every combatant gets its weapon store when it is set up
    bool recordPresentation = false;  // sounds and skill animations asked for are written down
    std::map<std::string, std::string> templates;  // inline templates, by name
    bool contentTemplates = false;                 // templates not given inline come from content/templates
    bool contentScenes = false;                    // scenes and tile maps come from content/

    // --- The managers ---
    // The game manager (its start-up does not run) with the constants, and the data manager over
    // these tables; stage `mapId` and hero 1 are the current ones.
    std::optional<TableTextProvider> tables;
    GameManagerHold gameManager = GameManagerHold::Inactive;
    bool tablesMustLoad = true;  // a test failure when the data manager refuses them
    int32_t mapId = 1;
    // The player record is saved to a real preference store in a temporary folder; the player has
    // played once and stage `mapId` is open.
    bool recordStore = false;

    // --- The battle manager ---
    bool level = false;
    std::optional<int32_t> levelId;    // the battle manager's stage
    std::optional<LevelStates> state;  // the level state it starts in
    std::optional<float> waveSeconds;  // the length of the running wave
    bool weaponTestMode = false;       // the weapon test mode beside it
    std::optional<OpenArena> arena;    // a level object with "Enemies" and the hero's check point
    bool enemiesRoot = false;          // only an "Enemies" container at the root
    // The weapon store reads this stage rather than the battle manager's.
    std::optional<int32_t> storeStage;
    bool bloodText = true;  // false: no floating damage numbers
    bool listBag = false;   // the weapon bag is `BattleWorld::bag`, a plain list, with no shop
    // The battle shop on the battle manager's object, with the stage's per-wave price indexes and
    // recommendation chances; the notice bar's texts go to `BattleWorld::notices`.
    bool shop = false;

    // --- Combatants ---
    std::string heroTemplate = "Tinker";  // the template SpawnHero instances
    // A hero object of its own (no template) made the battle's hero, its store attached.
    bool plainHero = false;

    // Frames of 1/60 s run once everything is made.
    int warmUpFrames = 0;
};

class BattleWorld {
public:
    BattleWorld();  // an engine only; Build makes the rest
    explicit BattleWorld(const BattleSetup& setup);
    ~BattleWorld();
    BattleWorld(const BattleWorld&) = delete;
    BattleWorld& operator=(const BattleWorld&) = delete;

    void Build(const BattleSetup& setup);
    // Trigger contacts between shapes, with the game's layers and collision matrix.
    void EnablePhysics();

    // --- Running ---
    void Frames(int n);  // frames of 1/60 s
    // Runs frames until `done` holds or `maxFrames` have passed; true when it held.
    bool RunUntil(const std::function<bool()>& done, int maxFrames);
    // Runs frames until `seconds` of game time have passed.
    void RunFor(double seconds);
    double Now() const { return engine.clock.time(); }

    // Root objects with this name that are not being destroyed; Active… also leaves out the
    // inactive ones.
    std::vector<GameObject*> Objects(const std::string& name) const;
    std::vector<GameObject*> ActiveObjects(const std::string& name) const;

    // --- Combatants ---
    // The hero from the setup's template at `pos`, steered by a joystick that stands still.
    HeroCharacter* SpawnHero(Vec2 pos = {});
    // The same, made the battle's hero (`hero`).
    HeroCharacter* SpawnBattleHero(Vec2 pos);
    // A monster of Monster row `roleId` from the "Monster" template, put under `enemies` directly
    // (the battle manager does not count it).
    HeroCharacter* SpawnMonster(int32_t roleId, Vec2 pos = {});
    // A monster of Monster row `id` through the battle manager, so it joins its enemies.
    HeroCharacter* CreateMonster(Vec2 pos, int32_t id);

    // --- Weapons ---
    static HeroWeaponStore& StoreOf(HeroCharacter* c) { return *c->weapons.Get(); }
    HeroWeaponStore& store() { return *hero->weapons.Get(); }  // the battle hero's
    // A slot of WeaponSlot row `slotId` holding weapon `wid` (none for 0) appended to `who`'s row.
    std::shared_ptr<CharacterWeaponSlot> AddSlot(HeroCharacter& who, int32_t slotId, int32_t wid);
    // A row of the given slots, each holding weapon `wid` when its flag says so (with no owner).
    static void BuildRow(HeroWeaponStore& store, const std::vector<std::pair<int32_t, bool>>& row,
                         int32_t wid);
    static std::vector<WeaponSlotState> States(const HeroWeaponStore& store);
    EmitterBase* Emitter(const std::shared_ptr<CharacterWeaponSlot>& slot) const;
    // The bullet row `id` of the tables (a copy to edit).
    Weapon_Bullet BulletRow(int32_t id) const;
    // A bullet of class T shot by `owner` (its attribute block sizes it) and registered with the
    // battle manager, as an emitter would spawn it; `slot` is the slot it reports triggers to.
    template <typename T>
    std::shared_ptr<T> Spawn(const Weapon_Bullet& row, HeroCharacter* owner, Vec2 dir, Vec2 start,
                             std::shared_ptr<CharacterWeaponSlot> slot = nullptr, int64_t weaponRange = 0,
                             const WeaponAddition& addition = {}, float emitterRange = 0) {
        auto b = std::make_shared<T>();
        b->_owner = Ref<HeroCharacter>(owner);
        b->_weaponAddition = addition;
        b->weaponRange = weaponRange;
        b->emitterRange = emitterRange;
        const bool monster = owner && owner->CharacterType == HeroCharacterType::Monster;
        b->Init(row, slot, nullptr, owner ? owner->attribute.Get() : nullptr, dir, start, 0,
                monster ? "EnemyProjectile" : "PlayerProjectile",
                [this](Bullet& x) { level->DestroyBullet(&x); });
        level->AddBullet(b);
        return b;
    }
    size_t Bullets() const { return level->BulletCount(); }

    // --- The shop ---
    // The shop as it is after wave `w` has ended: the wave number, the battle record's wave, then
    // the wave-end hooks (count back to 0, recommendation cleared, refresh with the lock check).
    void EndWave(int32_t w);
    // Selects a fight style in the record and resolves it.
    void SelectStyle(int32_t styleId);
    // The WeaponIDs in the battle hero's slots, in row order (0 for an empty slot), the slots' row
    // ids, and the WeaponIDs in the shop's bag.
    std::vector<int32_t> SlotWeapons();
    std::vector<int32_t> SlotIds();
    std::vector<int32_t> BagWeapons();

    // --- Records and events ---
    GameRecord& gameRecord() { return data->m_gameData; }
    LevelRecord& levelRecord() { return data->m_record; }
    // The game events of one type sent while the world lives.
    int EventCount(HeroGameEventTypes type) const;

    Engine engine;
    std::map<std::string, std::string> templates;  // inline templates, by name
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<TempDir> folder;         // the preference store's folder
    std::unique_ptr<PreferenceStore> prefs;  // the player record's store
    HeroGameManager* game = nullptr;
    Const* constants = nullptr;
    HeroDataManager* data = nullptr;
    HeroLevelManager* level = nullptr;
    HeroBattleShop* shop = nullptr;
    HeroCharacter* hero = nullptr;
    GameObject* levelRoot = nullptr;                             // the arena's level object
    Transform* enemies = nullptr;                                // where the battle's monsters go
    std::vector<std::shared_ptr<CharacterWeapon>> bag;           // the plain weapon bag
    std::vector<std::string> notices;                            // texts of the notice bar
    std::vector<std::string> sounds;                             // every sound asked for, in order
    std::vector<std::pair<HeroCharacter*, std::string>> skills;  // skill animations: who, first Prepare frame

private:
    BattleSetup _setup;
    std::vector<HeroGameEventTypes> _events;
    Subscription _eventLog;
};

// The per-wave shop price indexes and recommendation chances of the battle manager's stage (and a
// wave time for each), as entering the battle sets them.
void UseStageWaves(HeroLevelManager& level, const HeroDataManager& data);

// A grid of `w` × `h` walkable tiles one unit apart, lowest-left centre at `origin`.
std::shared_ptr<TileArray> OpenGrid(int w, int h, Vec2 origin = {0.5f, 0.5f});

}  // namespace cb::test
