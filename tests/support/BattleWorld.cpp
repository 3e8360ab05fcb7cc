/*
 * Builds a battle for a test from a setup description, runs it frame by frame and reports what
 * happened in it. Build works in dependency order: random seed, physics and content sources first,
 * then the hooks that record sounds, skills and bag changes, then tables, player record, level,
 * shop and hero, and last the warm-up frames. The spawn, weapon and shop helpers act on the
 * objects Build left in the members, so many of them need the matching part of the setup switched
 * on. Several hooks are static and shared by the whole program, which is why the destructor clears
 * them for the next world.
 */
#include "support/BattleWorld.h"

#include <gtest/gtest.h>

#include "app/ComponentTypes.h"
#include "battle/characters/CharacterLinks.h"
#include "battle/characters/PlayerMoveController.h"
#include "battle/weapons/EmitterBase.h"
#include "battle/weapons/HeroSkillAnimations.h"
#include "battle/weapons/WeaponStoreLinks.h"
#include "battle/weapons/WeaponTestMode.h"
#include "config/TableText.h"
#include "pathgrid/LevelTilemap.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/random/Random.h"
#include "presentation/PresentationLinks.h"
#include "record/PlayerStore.h"
#include "support/ContentSources.h"

namespace cb::test {

BattleWorld::BattleWorld() {
    RegisterGameComponentTypes();
    PresentationLinks::RegisterTypes();  // the bullets' frame animation
    // Skill animations are read once per program; each world reads its own.
    EmitterBase::skill_anims().clear();
    // Each hero event is logged by type from construction on, so events raised during Build and
    // the warm-up count too.
    _eventLog = engine.events.Subscribe<HeroGameEvents>(
        [this](const HeroGameEvents& e) { _events.push_back(e.EventType); });
    // Templates held by the test win over content files of the same name. The setup is read at
    // lookup time, so the content switch takes effect when Build stores it, though the source is
    // installed earlier.
    engine.templates.SetSource([this](const std::string& name) -> std::optional<std::string> {
        auto it = templates.find(name);
        if (it != templates.end()) return it->second;
        if (!_setup.contentTemplates) return std::nullopt;
        return ReadContentFile(std::filesystem::path("templates") / (name + ".json"));
    });
}

BattleWorld::BattleWorld(const BattleSetup& setup) : BattleWorld() {
    Build(setup);
}

// The order matters. The event log is dropped first so that teardown adds nothing to it, and the
// objects are destroyed while the physics world still exists. The static sources come last, since
// they would otherwise outlive this world and feed the next one.
BattleWorld::~BattleWorld() {
    _eventLog = Subscription();
    engine.world.DestroyAll();
    physics.reset();
    EmitterBase::skill_anims().clear();
    HeroLevelManager::GameRecordSource = {};
    HeroLevelManager::LevelRecordSource = {};
    if (_setup.contentScenes) LevelGrid::MapSource = {};
}

void BattleWorld::Build(const BattleSetup& setup) {
    // The setup is kept as a copy because the template source and the spawn helpers read it long
    // after Build returns.
    _setup = setup;
    const BattleSetup& s = _setup;
    // Seeding comes before anything is created, so random draws made during the build repeat as
    // well. Without a seed the shared generator carries on from its present state.
    if (s.seed) Random::Instance().Seed(*s.seed);
    if (s.physics) EnablePhysics();
    for (const auto& [name, text] : s.templates) templates[name] = text;
    if (s.contentScenes) {
        engine.scenes.SetSource([](const std::string& name) {
            return ReadContentFile(std::filesystem::path("scenes") / (name + ".json"));
        });
        LevelGrid::MapSource = [](const std::string& name) {
            return ReadContentFile(std::filesystem::path("maps") / (name + ".tmj"));
        };
    }
    // Installed before any hero is made, since a hero's Init is expected to leave the store
    // attached; the checks after Init here and in SpawnHero rely on it.
    if (s.weaponStore) HeroWeaponStore::Install();
    if (s.recordPresentation) {
        auto& presentation = CharacterLinks::Of(engine.world).presentation;
        presentation.PlaySound = [this](const std::string& sound) { sounds.push_back(sound); };
        // A skill is logged with its first Prepare entry, or with an empty string when there is no
        // animation or the list is empty.
        presentation.UseSkill = [this](HeroCharacter& c, HeroSkillAnimations* anim) {
            skills.emplace_back(&c, anim && !anim->Prepare.empty() ? anim->Prepare.front() : std::string());
        };
    }
    if (s.listBag) {
        WeaponStoreLinks::Of(engine.world).AddWeaponToBag = [this](std::shared_ptr<CharacterWeapon> w) {
            bag.push_back(std::move(w));
        };
        WeaponStoreLinks::Of(engine.world).RemoveWeaponFromBag = [this](const CharacterWeapon& w) {
            // Weapons are matched by identity, not by id, so removing one of two equal weapons
            // leaves the other in the bag.
            std::erase_if(bag, [&](const std::shared_ptr<CharacterWeapon>& x) { return x.get() == &w; });
        };
    }

    if (s.tables) {
        GameObject* gameObj = engine.world.CreateObject("HeroGameManager");
        engine.world.DontDestroyOnLoad(gameObj);
        if (s.gameManager == GameManagerHold::Inactive) gameObj->SetActive(false);
        constants = gameObj->AddComponent<Const>();
        game = gameObj->AddComponent<HeroGameManager>();
        if (s.gameManager == GameManagerHold::Disabled) game->SetEnabled(false);
        game->_const = Ref<Const>(constants);
        game->MapID = s.mapId;
        game->HeroID = 1;

        GameObject* dataObj = engine.world.CreateObject("HeroDataManager");
        engine.world.DontDestroyOnLoad(dataObj);
        data = dataObj->AddComponent<HeroDataManager>();
        // The result is checked only on request, which lets a test load broken tables on purpose
        // and inspect the outcome.
        const bool loaded = data->Init(*s.tables);
        if (s.tablesMustLoad) {
            EXPECT_TRUE(loaded) << data->initError;
        }
        game->ShareCurrentStage(*data);  // as entering the battle does
    }
    // The record is stored in a temporary folder of this world's own, so tests do not see each
    // other's progress.
    if (s.recordStore) {
        folder = std::make_unique<TempDir>();
        prefs = OpenPlayerStore(folder->Path());
        EXPECT_NE(prefs, nullptr);
        if (data) {
            gameRecord().SetStore(prefs.get());
            gameRecord().gameCount = 1;
            // Stage states are numbered from the map id times 100: map 3 starts with 300 unlocked.
            gameRecord().unlockStageStates = {s.mapId * 100};
        }
    }

    if (s.level) {
        GameObject* levelObj = engine.world.CreateObject("HeroLevelManager");
        level = levelObj->AddComponent<HeroLevelManager>();
        if (s.weaponTestMode) levelObj->AddComponent<WeaponTestMode>();
        if (s.arena) {
            // The tiles go in before GetBounds is called, so the bounds are taken from the arena's
            // grid and not from an empty one.
            level->tiles = OpenGrid(s.arena->width, s.arena->height);
            level->GetBounds();
            levelRoot = engine.world.CreateObject("Level");
            level->Level = Ref<GameObject>(levelRoot);
            enemies = &engine.world.CreateObject("Enemies", &levelRoot->transform())->transform();
            GameObject* cps = engine.world.CreateObject("CheckPoint_Player", &levelRoot->transform());
            engine.world.CreateObject("PlayerCheckPoint", &cps->transform())
                ->transform()
                .SetPosition(Vec3(s.arena->heroCheckPoint, 0));
        } else if (s.enemiesRoot) {
            // Without an arena the enemies root stands alone at the top of the world. With neither
            // option it stays null, and the level is given no root here.
            enemies = &engine.world.CreateObject("Enemies")->transform();
        }
        if (enemies) level->EnemiesRoot = Ref<Transform>(enemies);
        // Only values present in the setup are assigned; the others keep the level's own defaults.
        // The level id must be set before the shop part below, which picks the stage's waves by
        // it.
        if (s.levelId) level->CurrentLevelId = *s.levelId;
        if (s.state) level->CurrentLevelState = *s.state;
        if (s.waveSeconds) level->waveSec = *s.waveSeconds;
        if (s.storeStage)
            WeaponStoreLinks::Of(engine.world).CurrentLevelId = [id = *s.storeStage] { return id; };
        if (!s.bloodText) CharacterLinks::Of(engine.world).level.ShowBloodText = nullptr;
        if (s.shop) {
            // The wave prices are filled in before the shop component is added. Without tables the
            // level's wave lists are left as they are.
            if (data) UseStageWaves(*level, *data);
            level->ShowNotice = [this](const std::string& text) { notices.push_back(text); };
            shop = levelObj->AddComponent<HeroBattleShop>();
        }
    }

    if (s.plainHero) {
        GameObject* heroObj = engine.world.CreateObject("Hero");
        hero = heroObj->AddComponent<HeroCharacter>();
        // The type is set before Init so that Init already sees a player.
        hero->CharacterType = HeroCharacterType::Player;
        hero->Init();
        if (level) level->_character = Ref<HeroCharacter>(hero);
        if (s.weaponStore) {
            EXPECT_NE(hero->weapons.Get(), nullptr);
        }
    }
    Frames(s.warmUpFrames);
}

void BattleWorld::EnablePhysics() {
    auto text = ReadContentFile("settings.json");
    PhysicsSettings settings;
    std::string error;
    // The error text is filled only by a failed parse, so a missing file is reported separately.
    // In both cases the failure is recorded and the physics world stays null.
    if (!text || !PhysicsSettings::Parse(*text, settings, error)) {
        ADD_FAILURE() << "content/settings.json: " << (text ? error : "missing");
        return;
    }
    physics = std::make_unique<PhysicsWorld>(engine);
    settings.Apply(*physics);
}

// --- Running --------------------------------------------------------------------------------------

void BattleWorld::Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60);
}

// The condition is tested before each frame and once more after the last. A condition that already
// holds costs no frame, and a limit of zero still tests it once.
bool BattleWorld::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        engine.Frame(1.0 / 60);
    }
    return done();
}

void BattleWorld::RunFor(double seconds) {
    // The small slack absorbs rounding in the summed frame times. Half a second is 30 frames of
    // 1/60, and a sum landing a hair below 0.5 would otherwise run a 31st.
    double end = engine.clock.time() + seconds - 1e-9;
    while (engine.clock.time() < end) engine.Frame(1.0 / 60);
}

// Searches root objects only, so anything parented, such as a monster under the enemies root, is
// not found. Objects already marked for destruction are left out.
std::vector<GameObject*> BattleWorld::Objects(const std::string& name) const {
    std::vector<GameObject*> out;
    for (GameObject* g : engine.world.Roots())
        if (g->name == name && !g->destroyRequested()) out.push_back(g);
    return out;
}

std::vector<GameObject*> BattleWorld::ActiveObjects(const std::string& name) const {
    std::vector<GameObject*> out;
    for (GameObject* g : Objects(name))
        if (g->activeSelf()) out.push_back(g);
    return out;
}

// --- Combatants -----------------------------------------------------------------------------------

HeroCharacter* BattleWorld::SpawnHero(Vec2 pos) {
    // The hero comes from the template named in the setup. It is placed and given a joystick at
    // rest before Init, so it does not start with input. The result is not stored in the world;
    // SpawnBattleHero does that.
    GameObject* obj = engine.Instantiate(_setup.heroTemplate);
    if (!obj) {
        ADD_FAILURE() << "no hero template " << _setup.heroTemplate;
        return nullptr;
    }
    obj->transform().SetPosition(Vec3(pos, 0));
    HeroCharacter* h = obj->GetComponent<HeroCharacter>();
    if (auto* controller = obj->GetComponent<PlayerMoveController>())
        controller->joystick = [] { return Vec2{}; };
    h->Init();
    if (_setup.weaponStore) {
        EXPECT_TRUE(h->weapons) << "the weapon store did not attach itself";
    }
    return h;
}

HeroCharacter* BattleWorld::SpawnBattleHero(Vec2 pos) {
    HeroCharacter* h = SpawnHero(pos);
    // A failed spawn leaves the level's hero as it was, but the world's own hero pointer becomes
    // null.
    if (h && level) level->_character = Ref<HeroCharacter>(h);
    hero = h;
    return h;
}

// Instantiates the monster template directly, without going through the level as CreateMonster
// does, so it also works when there is no level. The role is set before Init, which runs before
// the monster is moved into place.
HeroCharacter* BattleWorld::SpawnMonster(int32_t roleId, Vec2 pos) {
    GameObject* obj = engine.Instantiate("Monster", enemies);
    EXPECT_NE(obj, nullptr);
    if (!obj) return nullptr;
    auto* monster = obj->GetComponent<HeroCharacter>();
    monster->RoleID = roleId;
    monster->Init();
    obj->transform().SetPosition(Vec3(pos, 0));
    return monster;
}

HeroCharacter* BattleWorld::CreateMonster(Vec2 pos, int32_t id) {
    HeroCharacter* m = level->CreateMonster(pos, id);
    EXPECT_NE(m, nullptr) << "monster " << id;
    return m;
}

// --- Weapons --------------------------------------------------------------------------------------

std::shared_ptr<CharacterWeaponSlot> BattleWorld::AddSlot(HeroCharacter& who, int32_t slotId, int32_t wid) {
    // A weapon id of 0 leaves the slot empty. A weapon that cannot be added fails the test, but
    // the slot is still returned.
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

void BattleWorld::BuildRow(HeroWeaponStore& store, const std::vector<std::pair<int32_t, bool>>& row,
                           int32_t wid) {
    // A failed assertion ends only this function, leaving the row partly built while the calling
    // test goes on. Weapons are added with no owning character.
    for (auto& [id, armed] : row) {
        auto slot = store.Add(id);
        ASSERT_TRUE(slot) << "slot row " << id;
        if (armed) {
            ASSERT_TRUE(slot->AddWeapon(nullptr, wid));
        }
    }
}

std::vector<WeaponSlotState> BattleWorld::States(const HeroWeaponStore& store) {
    std::vector<WeaponSlotState> out;
    for (const auto& s : store.slots) out.push_back(s->_state);
    return out;
}

// Gives null for a missing slot, an empty slot or a weapon without an emitter. The weapon keeps
// ownership, so the pointer must not outlive it.
EmitterBase* BattleWorld::Emitter(const std::shared_ptr<CharacterWeaponSlot>& slot) const {
    return slot && slot->weapon ? slot->weapon->_emitter.get() : nullptr;
}

// Returns a copy, so a test can change the row without touching the loaded table. It needs a world
// built with tables.
Weapon_Bullet BattleWorld::BulletRow(int32_t id) const {
    const Weapon_Bullet* row = data->GetWeapon_BulletData(id);
    if (!row) {
        ADD_FAILURE() << "no Weapon_Bullet " << id;
        return {};
    }
    return *row;
}

// --- The shop -------------------------------------------------------------------------------------

void BattleWorld::EndWave(int32_t w) {
    // Wave and stage are set before the two callbacks run, so those see the finished wave. For
    // level 2 and wave 4 the recorded stage is 2 * 100 + 4 + 1 = 205. The assertions stop early if
    // either callback is unset.
    level->wave = w;
    levelRecord().stage = level->CurrentLevelId * 100 + w + 1;
    ASSERT_TRUE(level->ResetShopRefreshCount);
    ASSERT_TRUE(level->RefreshShopForWaveBreak);
    level->ResetShopRefreshCount();
    level->RefreshShopForWaveBreak();
}

void BattleWorld::SelectStyle(int32_t styleId) {
    shop->SelectFightStyle(styleId);
}

// An empty slot gives 0, so positions line up with those from SlotIds.
std::vector<int32_t> BattleWorld::SlotWeapons() {
    std::vector<int32_t> out;
    for (const auto& s : store().slots) out.push_back(s->weapon ? s->weapon->WeaponID() : 0);
    return out;
}

std::vector<int32_t> BattleWorld::SlotIds() {
    std::vector<int32_t> out;
    for (const auto& s : store().slots) out.push_back(static_cast<int32_t>(s->_data.ID));
    return out;
}

std::vector<int32_t> BattleWorld::BagWeapons() {
    std::vector<int32_t> out;
    for (const auto& w : shop->weaponBag) out.push_back(w->WeaponID());
    return out;
}

int BattleWorld::EventCount(HeroGameEventTypes type) const {
    int n = 0;
    for (HeroGameEventTypes t : _events)
        if (t == type) ++n;
    return n;
}

// --------------------------------------------------------------------------------------------------

void UseStageWaves(HeroLevelManager& level, const HeroDataManager& data) {
    const Stage* stage = data.GetLevelConfig(level.CurrentLevelId);
    if (!stage) return;
    // Prices are stored in ten-thousandths: 12500 becomes 1.25. They are appended, so calling this
    // twice on one level would double the list. An unreadable list adds nothing.
    for (int64_t v : ReadInt64BarList(stage->PriceIndex).value_or(std::vector<int64_t>{}))
        level.WavePriceIndexes.push_back(static_cast<float>(v) / 10000.0f);
    level.RecommedRate = ReadIntBarList(stage->ADBuy).value_or(std::vector<int32_t>{});
    // Each wave gets 30, one entry per price, which keeps both lists the same length.
    level.WaveTimes.assign(level.WavePriceIndexes.size(), 30);
}

// The grid is indexed by column, then row, with cells one unit apart. With width 2, height 3 and
// origin (5, 5), cell [1][2] lies at (6, 7).
std::shared_ptr<TileArray> OpenGrid(int w, int h, Vec2 origin) {
    auto grid = std::make_shared<TileArray>(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            (*grid)[static_cast<size_t>(x)].emplace_back(true, Vec3(origin.x + x, origin.y + y, 0));
    return grid;
}

}  // namespace cb::test
