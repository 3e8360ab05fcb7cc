/*
 * Sets up the small battle that the weapon store tests run in. Helper functions build table rows
 * and JSON templates, StoreTables and StoreTemplates gather them into a default set, and the
 * fixture's methods add rows to its own tables before the battle is built. Load and
 * LoadContentTables differ only in the tables they pass to LoadFrom, which fills in one setup and
 * builds from it. Rows and stageId therefore have to be set before loading. Rows refer to each
 * other by ID and to templates by name, so both sides must be changed together.
 */
#include "battle/weapons/store/StoreTest.h"

#include <climits>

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

// Unlike the hero, the monster has a single layout, and that layout has no child points. This is
// the case in which the layout's own position serves as the shoot position.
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

// The name is pasted into the JSON text as it is, so it must not contain quotes or backslashes.
// The first raw string ends just after the opening quote of the name, and the second begins with
// the closing one.
std::string BulletTemplate(const std::string& name) {
    return R"({"name": ")" + name + R"(", "children": [ {"name": "Model",
        "components": [ {"type": "CircleCollider2D", "radius": 0.2, "isTrigger": true} ]} ]})";
}

// The id fills both ID and LauncherID. The arguments are the columns in which the launchers
// differ; the others, such as the range of 50000, are the same for all of them.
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

// The prefab has to be a key of StoreTemplates. Both bullets share the remaining columns,
// including a Weapon_Speed of 0.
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

// A neutral entry without any Affixe_ column. Callers add the columns they need, so an entry
// changes only what it names.
nlohmann::json Entry(int64_t id) {
    return {{"ID", id},
            {"Buff", 0},
            {"BuffValue", "0"},
            {"BuffTime", "0"},
            {"BuffInterval", "0"},
            {"MaxNum", -1},
            {"StyleAndAddition", ""}};
}

// Value1 and maxLv come last, behind value2 and value3, so a call that sets one of them has to
// spell out the defaults before it. BeHit, for example, passes 10000 and an empty text to reach
// its value1 of 5.
void AddSlotRow(BattleTables& t, int64_t id, int64_t slotType, int64_t self, int64_t hook, int64_t hookable,
                int64_t trigger, int64_t value2 = 10000, const std::string& value3 = "", int64_t value1 = 0,
                int64_t maxLv = 1) {
    t.Rows("WeaponSlot")
        .push_back({{"ID", id},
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

// Slots and weapons are texts separated by "|" and paired by position; the weapon text may be the
// shorter one. The id also becomes the MonsterID.
void AddMonsterRow(BattleTables& t, int64_t id, const std::string& slots, const std::string& weapons,
                   int64_t hp = 50) {
    t.Rows("Monster").push_back({{"ID", id},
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

}  // namespace

BattleTables StoreTables() {
    BattleTables t;
    // A WeaponSlot text of "0" makes no slot, so a hero starts with an empty row unless a test
    // changes the text or the stage adds slots. The power limit is 10.
    t.Rows("Player") = nlohmann::json::array({{{"ID", 1},
                                               {"RoleID", 1},
                                               {"Prefab", "Tinker"},
                                               {"Hp", 100},
                                               {"MoveSpeed", 30000},
                                               {"Attack", 10},
                                               {"WeaponSlot", "0"},
                                               {"Weapon", "0"},
                                               {"MaxWeaponSlot", 10}}});
    t.Rows("Monster") = nlohmann::json::array();
    AddMonsterRow(t, 1, "0", "0");
    t.Rows("WeaponSlot") = nlohmann::json::array();
    using T = WeaponEventsType;
    auto n = [](T x) { return static_cast<int64_t>(x); };
    // Self block 1 and hook block 2 give a group capacity of 3. The level 2 row below has hook
    // block 3 and so a capacity of 4. Both rows carry MaxLv 2, which ends the upgrades there.
    AddSlotRow(t, SlotId::Main, 0, 1, 2, 1, n(T::AUTO), 10000, "", 0, 2);
    AddSlotRow(t, SlotId::MainLv2, 0, 1, 3, 1, n(T::AUTO), 10000, "", 0, 2);
    AddSlotRow(t, SlotId::MainNoHook, 0, 1, 2, 0, n(T::AUTO));
    AddSlotRow(t, SlotId::MainSilent, 0, 1, 5, 1, n(T::AUTO), 0);
    // Two of these blocks add up to 6000000000, more than 32 bits can hold, so a sum kept in a
    // narrower type would give a wrong state.
    AddSlotRow(t, SlotId::MainBig, 0, 3000000000LL, 0, 1, n(T::AUTO));
    // With even one block already in use, adding this one would pass the end of the 64-bit range.
    // The next row does the same to the group capacity, 1 + INT64_MAX. Both sums have to saturate,
    // not wrap.
    AddSlotRow(t, SlotId::MainHuge, 0, INT64_MAX, 0, 1, n(T::AUTO));
    AddSlotRow(t, SlotId::MainWide, 0, 1, INT64_MAX, 1, n(T::AUTO));
    AddSlotRow(t, SlotId::Hit, 1, 1, 0, 1, n(T::HIT));
    AddSlotRow(t, SlotId::HitNoHook, 1, 1, 0, 0, n(T::HIT));
    // Differs from the row below only in its last text, which has three parts here and two there.
    AddSlotRow(t, SlotId::HitBonus, 1, 1, 0, 1, n(T::HIT), 3000, "0_1000_5000");
    AddSlotRow(t, SlotId::HitTwoParts, 1, 1, 0, 1, n(T::HIT), 3000, "0_1000");
    AddSlotRow(t, SlotId::BeHit, 1, 1, 0, 1, n(T::BE_HITED), 10000, "", 5);
    AddSlotRow(t, SlotId::Death, 1, 1, 0, 1, n(T::DEATH), 10000);
    AddSlotRow(t, SlotId::DeathNever, 1, 1, 0, 1, n(T::DEATH), 0);
    AddSlotRow(t, SlotId::Disapear, 1, 1, 0, 1, n(T::DISAPEAR));
    AddSlotRow(t, SlotId::BulletAuto, 1, 1, 0, 1, n(T::BULLET_AUTO));
    AddSlotRow(t, SlotId::FirstStage, 0, 1, 2, 1, n(T::AUTO), 10000, "", 0, 3);

    // Weapons one and three share bullet 1 and differ in their launcher. Only weapon one has a
    // StyleAndBase text.
    t.Rows("Weapon") = nlohmann::json::array({{{"ID", 1},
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
    // Launcher 3 equals launcher 1 except for its trigger rate of 2500, a quarter of the 10000
    // that the other two have.
    t.Rows("Weapon_Launcher") = nlohmann::json::array(
        {Launcher(1, 1, 1000, 0, 10000), Launcher(2, 0, 500, 100, 10000), Launcher(3, 1, 1000, 0, 2500)});
    t.Rows("Weapon_Bullet") =
        nlohmann::json::array({BulletRow(1, -1, 0, "Bullet_One"), BulletRow(2, 100, 1, "Bullet_Two")});

    // This entry fills several kinds of column at once: two Affixe_ values, a style text and a
    // buff. Buff 7 refers to the row added to the Buff table below.
    nlohmann::json a = Entry(kEntryA);
    a["Affixe_Power"] = 2000;
    a["Affixe_ProjectileNum"] = 1;
    a["Buff"] = 7;
    a["BuffValue"] = "100";
    a["StyleAndAddition"] = "3_2";
    nlohmann::json b = Entry(kEntryB);
    b["Affixe_Power"] = 500;
    // The BuffValue is not a number, while the Affixe_Thrust beside it is a proper value.
    nlohmann::json bad = Entry(kEntryBad);
    bad["BuffValue"] = "lots";
    bad["Affixe_Thrust"] = 3;
    nlohmann::json rate = Entry(kEntryRate);
    rate["Affixe_TriggerRate"] = 5000;
    t.Rows("Weapon_Passive_Upgrade") = nlohmann::json::array({a, b, bad, rate});
    t.Rows("Buff") = nlohmann::json::array(
        {{{"ID", 7}, {"Value", "205_2500"}, {"Time", -1}, {"Interval", 0}, {"MaxStack", 1}}});

    return t;
}

// The keys are the names that the Prefab columns use. The hero is the exception: its row says
// "Tinker", and the setup names the "Hero" template directly.
std::map<std::string, std::string> StoreTemplates() {
    return {{"Hero", kHeroTemplate},
            {"Monster", kMonsterTemplate},
            {"Bullet_One", BulletTemplate("Bullet_One")},
            {"Bullet_Two", BulletTemplate("Bullet_Two")}};
}

void StoreTest::AddSlotRow(int64_t id, int64_t slotType, int64_t self, int64_t hook, int64_t hookable,
                           int64_t trigger, int64_t value2, const std::string& value3, int64_t value1,
                           int64_t maxLv) {
    // The method has the same name as the free function and hides it here, so the call has to be
    // qualified.
    cb::test::AddSlotRow(tables, id, slotType, self, hook, hookable, trigger, value2, value3, value1, maxLv);
}

void StoreTest::AddMonsterRow(int64_t id, const std::string& slots, const std::string& weapons, int64_t hp) {
    cb::test::AddMonsterRow(tables, id, slots, weapons, hp);
}

void StoreTest::Load() {
    LoadFrom(tables.Provider());
}

// Rows added through the fixture play no part here, because its own tables are not used. The
// templates are still the small ones from this file.
void StoreTest::LoadContentTables() {
    LoadFrom(BattleTables::Content().Provider());
}

void StoreTest::LoadFrom(const TableTextProvider& provider) {
    BattleSetup s;
    // A fixed seed makes the random rolls of a battle repeat from run to run.
    s.seed = 20240601;
    s.physics = true;
    s.weaponStore = true;
    s.templates = StoreTemplates();
    s.heroTemplate = "Hero";
    s.listBag = true;
    s.tables = provider;
    s.mapId = 0;  // no current stage: the store reads `stageId`
    s.level = true;
    s.enemiesRoot = true;
    s.state = LevelStates::Prepare;
    // Takes the stage as it is at this moment, which is why tests assign stageId before they load.
    s.storeStage = stageId;
    s.bloodText =
        false;  // floating damage numbers are not part of these tests (their templates are not here)
    Build(s);
}

}  // namespace cb::test
