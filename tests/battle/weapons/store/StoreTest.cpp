#include "battle/weapons/store/StoreFixture.h"
#include "app/ComponentTypes.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "battle/characters/BloodBar.h"
#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/CharacterBuff.h"
#include "battle/characters/DetectionCtrl.h"
#include "battle/characters/HeroAIMoveController.h"
#include "battle/characters/HeroHealth.h"
#include "battle/characters/HeroMovement.h"
#include "battle/characters/NearCheck.h"
#include "battle/characters/PickUpCheck.h"
#include "battle/characters/PlayerMoveController.h"
#include "platform/core/Layers.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/random/Random.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"

namespace cb::test {

namespace {

// The hero's weapon attachment holds three layouts: for one main slot (one point), for two (two
// points) and for three (a single point, which every main slot then shares).
const char* kHeroTemplate = R"({
  "name": "Hero", "layer": "Player",
  "components": [ {"type": "HeroCharacter", "CharacterType": 1}, {"type": "Rigidbody2D"} ],
  "children": [
    {"name": "Model", "layer": "Player",
     "components": [ {"type": "CircleCollider2D", "radius": 0.4, "isTrigger": true} ],
     "children": [ {"name": "WeaponAttachment", "transform": {"position": [0, 0.25, 0]}, "children": [
        {"name": "One", "children": [ {"name": "P0", "transform": {"position": [1, 0, 0]}} ]},
        {"name": "Two", "children": [ {"name": "P0", "transform": {"position": [2, 0, 0]}},
                                      {"name": "P1", "transform": {"position": [3, 0, 0]}} ]},
        {"name": "Three", "children": [ {"name": "P0", "transform": {"position": [4, 0, 0]}} ]}
     ]} ]},
    {"name": "DamageTrigger", "transform": {"position": [0, 0.5, 0]}}
  ]})";

const char* kMonsterTemplate = R"({
  "name": "Monster", "layer": "Enemy",
  "components": [ {"type": "HeroCharacter", "CharacterType": 2}, {"type": "Rigidbody2D"} ],
  "children": [
    {"name": "Model", "layer": "Enemy",
     "components": [ {"type": "CircleCollider2D", "radius": 0.35, "isTrigger": true} ],
     "children": [ {"name": "WeaponAttachment", "transform": {"position": [0, 0.4, 0]},
                    "children": [ {"name": "ShootPos", "transform": {"position": [0, 0.1, 0]}} ]} ]},
    {"name": "DamageTrigger", "transform": {"position": [0, 0.3, 0]}}
  ]})";

std::string BulletTemplate(const std::string& name) {
    return R"({"name": ")" + name + R"(", "children": [ {"name": "Model",
        "components": [ {"type": "CircleCollider2D", "radius": 0.2, "isTrigger": true} ]} ]})";
}

std::optional<std::string> ReadSettings() {
    std::filesystem::path p = std::filesystem::path(CB_SOURCE_DIR) / "content" / "settings.json";
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void RegisterTypes() {
    RegisterGameComponentTypes();
}

nlohmann::json Launcher(int64_t id, int64_t targetMode, int64_t cooldown, int64_t interval, int64_t rate) {
    return {{"ID", id},
            {"LauncherID", id},
            {"TargetMode", targetMode},
            {"TargetTag", 2},
            {"LaunchValue", "0"},
            {"LauncherDeviation", 0},
            {"Weapon_Range", 50000},
            {"ProjectileNum", 1},
            {"Weapon_Cooldown", cooldown},
            {"Weapon_Interval", interval},
            {"Weapon_TriggerRate", rate},
            {"Ready", ""},
            {"Animation", ""}};
}

nlohmann::json BulletRow(int64_t id, int64_t duration, int64_t ignoreTarget, const std::string& prefab) {
    return {{"ID", id},
            {"BulletID", id},
            {"TrackType", 0},
            {"TargetTag", 2},
            {"EffectTag", 0},
            {"Weapon_Power", 0},
            {"Weapon_Size", 10000},
            {"Weapon_Speed", 0},
            {"Weapon_Duration", duration},
            {"Weapon_Through", -1},
            {"IgnoreTriggerTarget", ignoreTarget},
            {"Prefab", prefab}};
}

nlohmann::json Entry(int64_t id) {
    return {{"ID", id},
            {"Buff", 0},
            {"BuffValue", "0"},
            {"BuffTime", "0"},
            {"BuffInterval", "0"},
            {"MaxNum", -1},
            {"StyleAndAddition", ""}};
}

}  // namespace

StoreWorld::StoreWorld() {
    Layers::Reset();
    RegisterTypes();
    HeroWeaponStore::Install();
    Random::Instance().Seed(20240601);

    auto settings = ReadSettings();
    EXPECT_TRUE(settings) << "content/settings.json is missing";
    physics = std::make_unique<PhysicsWorld>(engine);
    if (settings) {
        PhysicsSettings parsed;
        std::string error;
        EXPECT_TRUE(PhysicsSettings::Parse(*settings, parsed, error)) << error;
        parsed.Apply(*physics);
    }

    templates["Hero"] = kHeroTemplate;
    templates["Monster"] = kMonsterTemplate;
    templates["Bullet_One"] = BulletTemplate("Bullet_One");
    templates["Bullet_Two"] = BulletTemplate("Bullet_Two");
    engine.templates.SetSource([this](const std::string& name) -> std::optional<std::string> {
        auto it = templates.find(name);
        if (it == templates.end()) return std::nullopt;
        return it->second;
    });

    // Tables.
    rows["Player"] = nlohmann::json::array({{{"ID", 1},
                                             {"RoleID", 1},
                                             {"Prefab", "Tinker"},
                                             {"Hp", 100},
                                             {"MoveSpeed", 30000},
                                             {"Attack", 10},
                                             {"WeaponSlot", "0"},
                                             {"Weapon", "0"},
                                             {"MaxWeaponSlot", 10}}});
    rows["Monster"] = nlohmann::json::array();
    AddMonsterRow(1, "0", "0");
    rows["WeaponSlot"] = nlohmann::json::array();
    using T = WeaponEventsType;
    auto t = [](T x) { return static_cast<int64_t>(x); };
    AddSlotRow(SlotId::Main, 0, 1, 2, 1, t(T::AUTO), 10000, "", 0, 2);
    AddSlotRow(SlotId::MainLv2, 0, 1, 3, 1, t(T::AUTO), 10000, "", 0, 2);
    AddSlotRow(SlotId::MainNoHook, 0, 1, 2, 0, t(T::AUTO));
    AddSlotRow(SlotId::MainSilent, 0, 1, 5, 1, t(T::AUTO), 0);
    AddSlotRow(SlotId::MainBig, 0, 3000000000LL, 0, 1, t(T::AUTO));
    AddSlotRow(SlotId::MainHuge, 0, INT64_MAX, 0, 1, t(T::AUTO));
    AddSlotRow(SlotId::MainWide, 0, 1, INT64_MAX, 1, t(T::AUTO));
    AddSlotRow(SlotId::Hit, 1, 1, 0, 1, t(T::HIT));
    AddSlotRow(SlotId::HitNoHook, 1, 1, 0, 0, t(T::HIT));
    AddSlotRow(SlotId::HitBonus, 1, 1, 0, 1, t(T::HIT), 3000, "0_1000_5000");
    AddSlotRow(SlotId::HitTwoParts, 1, 1, 0, 1, t(T::HIT), 3000, "0_1000");
    AddSlotRow(SlotId::BeHit, 1, 1, 0, 1, t(T::BE_HITED), 10000, "", 5);
    AddSlotRow(SlotId::Death, 1, 1, 0, 1, t(T::DEATH), 10000);
    AddSlotRow(SlotId::DeathNever, 1, 1, 0, 1, t(T::DEATH), 0);
    AddSlotRow(SlotId::Disapear, 1, 1, 0, 1, t(T::DISAPEAR));
    AddSlotRow(SlotId::BulletAuto, 1, 1, 0, 1, t(T::BULLET_AUTO));
    AddSlotRow(SlotId::FirstStage, 0, 1, 2, 1, t(T::AUTO), 10000, "", 0, 3);

    rows["Weapon"] = nlohmann::json::array({{{"ID", 1},
                                             {"WeaponID", kWeaponOne},
                                             {"Launcher", 1},
                                             {"Bullet", 1},
                                             {"DamageType", 1},
                                             {"StyleAndBase", "3_10|5_4"}},
                                            {{"ID", 2},
                                             {"WeaponID", kWeaponTwo},
                                             {"Launcher", 2},
                                             {"Bullet", 2},
                                             {"DamageType", 1},
                                             {"StyleAndBase", ""}},
                                            {{"ID", 3},
                                             {"WeaponID", kWeaponQuarter},
                                             {"Launcher", 3},
                                             {"Bullet", 1},
                                             {"DamageType", 1},
                                             {"StyleAndBase", ""}}});
    rows["Weapon_Launcher"] = nlohmann::json::array(
        {Launcher(1, 1, 1000, 0, 10000), Launcher(2, 0, 500, 100, 10000), Launcher(3, 1, 1000, 0, 2500)});
    rows["Weapon_Bullet"] =
        nlohmann::json::array({BulletRow(1, -1, 0, "Bullet_One"), BulletRow(2, 100, 1, "Bullet_Two")});

    nlohmann::json a = Entry(kEntryA);
    a["Affixe_Power"] = 2000;
    a["Affixe_ProjectileNum"] = 1;
    a["Buff"] = 7;
    a["BuffValue"] = "100";
    a["StyleAndAddition"] = "3_2";
    nlohmann::json b = Entry(kEntryB);
    b["Affixe_Power"] = 500;
    nlohmann::json bad = Entry(kEntryBad);
    bad["BuffValue"] = "lots";
    bad["Affixe_Thrust"] = 3;
    nlohmann::json rate = Entry(kEntryRate);
    rate["Affixe_TriggerRate"] = 5000;
    rows["Weapon_Passive_Upgrade"] = nlohmann::json::array({a, b, bad, rate});
    rows["Buff"] = nlohmann::json::array(
        {{{"ID", 7}, {"Value", "205_2500"}, {"Time", -1}, {"Interval", 0}, {"MaxStack", 1}}});

    WeaponStoreLinks::Of(engine.world).AddWeaponToBag = [this](std::shared_ptr<CharacterWeapon> w) {
        bag.push_back(std::move(w));
    };
    WeaponStoreLinks::Of(engine.world).RemoveWeaponFromBag = [this](const CharacterWeapon& w) {
        std::erase_if(bag, [&](const std::shared_ptr<CharacterWeapon>& x) { return x.get() == &w; });
    };
    _uiRefresh = engine.events.Subscribe<HeroGameEvents>([this](const HeroGameEvents& e) {
        if (e.EventType == HeroGameEventTypes::MainUIRefresh) ++mainUIRefreshes;
    });
}

StoreWorld::~StoreWorld() {
    _uiRefresh = Subscription();
    engine.world.DestroyAll();
    physics.reset();
    Layers::Reset();
}

void StoreWorld::AddSlotRow(int64_t id, int64_t slotType, int64_t self, int64_t hook, int64_t hookable,
                            int64_t trigger, int64_t value2, const std::string& value3, int64_t value1,
                            int64_t maxLv) {
    rows["WeaponSlot"].push_back({{"ID", id},
                                  {"SlotType", slotType},
                                  {"MaxLv", maxLv},
                                  {"Hookable", hookable},
                                  {"SelfSlotBlock", self},
                                  {"HookSlotBlock", hook},
                                  {"TriggerType", trigger},
                                  {"TriggerValue_1", value1},
                                  {"TriggerValue_2", value2},
                                  {"TriggerValue_3", value3},
                                  {"MaxNum", -1}});
}

void StoreWorld::AddMonsterRow(int64_t id, const std::string& slots, const std::string& weapons, int64_t hp) {
    rows["Monster"].push_back({{"ID", id},
                               {"MonsterID", id},
                               {"MonsterType", 0},
                               {"Prefab", "Monster"},
                               {"MovAI", 1},
                               {"MovAIValue", "0|0|0"},
                               {"Hp", hp},
                               {"Atk", 5},
                               {"Mov", 0},
                               {"DropID", "0_100"},
                               {"Weight", 0},
                               {"Weapon", weapons},
                               {"WeaponSlot", slots}});
}

void StoreWorld::Load() {
    TableSet tables;
    for (auto& [name, list] : rows) tables.Set(name, nlohmann::json{{"Data", list}}.dump());
    LoadFrom(tables.Provider());
}

void StoreWorld::LoadContentTables() {
    LoadFrom([](const std::string& name) -> std::optional<std::string> {
        std::ifstream in(std::filesystem::path(CB_SOURCE_DIR) / "content" / "tables" / (name + ".json"),
                         std::ios::binary);
        if (!in) return std::nullopt;
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    });
}

void StoreWorld::LoadFrom(const TableTextProvider& provider) {
    GameObject* managers = engine.world.CreateObject("Managers");
    data = managers->AddComponent<HeroDataManager>();
    ASSERT_TRUE(data->Init(provider));
    constants = managers->AddComponent<Const>();
    game = managers->AddComponent<HeroGameManager>();
    game->SetEnabled(false);  // only the hero id and the constants are used
    game->HeroID = 1;
    game->_const = Ref<Const>(constants);

    GameObject* levelObject = engine.world.CreateObject("Level");
    level = levelObject->AddComponent<HeroLevelManager>();
    enemies = &engine.world.CreateObject("Enemies")->transform();
    level->EnemiesRoot = Ref<Transform>(enemies);
    level->CurrentLevelState = LevelStates::Prepare;
    // The stage is the fixture's own (`stageId`), not the one the battle manager binds.
    WeaponStoreLinks::Of(engine.world).CurrentLevelId = [this] { return stageId; };
    // Floating damage numbers are not part of these tests (their templates are not here).
    CharacterLinks::Of(engine.world).level.ShowBloodText = nullptr;
}

HeroCharacter* StoreWorld::SpawnHero(Vec2 position) {
    GameObject* obj = engine.Instantiate("Hero");
    EXPECT_NE(obj, nullptr);
    if (!obj) return nullptr;
    obj->transform().SetPosition(Vec3(position, 0));
    auto* hero = obj->GetComponent<HeroCharacter>();
    hero->Init();
    EXPECT_TRUE(hero->weapons) << "the weapon store did not attach itself";
    return hero;
}

HeroCharacter* StoreWorld::SpawnMonster(int32_t roleId, Vec2 position) {
    GameObject* obj = engine.Instantiate("Monster", enemies);
    EXPECT_NE(obj, nullptr);
    if (!obj) return nullptr;
    auto* monster = obj->GetComponent<HeroCharacter>();
    monster->RoleID = roleId;
    monster->Init();
    obj->transform().SetPosition(Vec3(position, 0));
    return monster;
}

void StoreWorld::Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60);
}

void StoreWorld::RunFor(double seconds) {
    double end = engine.clock.time() + seconds - 1e-9;
    while (engine.clock.time() < end) engine.Frame(1.0 / 60);
}

std::vector<GameObject*> StoreWorld::Objects(const std::string& name) const {
    std::vector<GameObject*> out;
    for (GameObject* o : engine.world.Roots())
        if (o->name == name && !o->destroyRequested() && o->activeSelf()) out.push_back(o);
    return out;
}

void StoreWorld::BuildRow(HeroWeaponStore& store, const std::vector<std::pair<int32_t, bool>>& row,
                          int32_t wid) {
    for (auto& [id, armed] : row) {
        auto slot = store.Add(id);
        ASSERT_TRUE(slot) << "slot row " << id;
        if (armed) {
            ASSERT_TRUE(slot->AddWeapon(nullptr, wid));
        }
    }
}

std::vector<WeaponSlotState> StoreWorld::States(const HeroWeaponStore& store) {
    std::vector<WeaponSlotState> out;
    for (const auto& s : store.slots) out.push_back(s->_state);
    return out;
}

}  // namespace cb::test
