// The weapon store tests' battle: the store's own inline tables (slot, weapon, launcher, bullet and
// upgrade rows made for these tests; a test may change them before Load), inline hero, monster and
// bullet templates, physics with the game's layers, a battle manager in Prepare beside a bare
// "Enemies" container, and a weapon bag that is a plain list owned by the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/HeroGameEvents.h"
#include "battle/characters/CharacterLinks.h"
#include "battle/weapons/WeaponEventsType.h"
#include "battle/weapons/WeaponStoreLinks.h"
#include "support/BattleWorld.h"

namespace cb::test {

// Slot rows of the store tables (ID: kind, self block, hook block, hookable, trigger).
namespace SlotId {
constexpr int32_t Main = 100001;         // main 1+2, hookable, auto, value 10000, MaxLv 2
constexpr int32_t MainLv2 = 100002;      // its next level: main 1+3
constexpr int32_t MainNoHook = 101001;   // main 1+2, not hookable
constexpr int32_t MainSilent = 102001;   // main 1+5, hookable, auto with trigger value 0
constexpr int32_t MainBig = 200001;      // main with self block 3,000,000,000
constexpr int32_t MainHuge = 201001;     // main with self block INT64_MAX
constexpr int32_t MainWide = 202001;     // main 1 + INT64_MAX hook
constexpr int32_t Hit = 110001;          // aux 1, hookable, HIT, value 10000
constexpr int32_t HitNoHook = 111001;    // aux 1, not hookable, HIT
constexpr int32_t HitBonus = 112001;     // aux HIT, value 3000, "0_1000_5000"
constexpr int32_t HitTwoParts = 113001;  // aux HIT, value 3000, "0_1000" (not a bonus)
constexpr int32_t BeHit = 140001;        // aux BE_HITED on damage type 5, value 10000
constexpr int32_t Death = 150001;        // aux DEATH, value 10000
constexpr int32_t DeathNever = 151001;   // aux DEATH, value 0
constexpr int32_t Disapear = 160001;     // aux DISAPEAR, value 10000
constexpr int32_t BulletAuto = 170001;   // aux BULLET_AUTO, value 10000
constexpr int32_t FirstStage = 5001;     // main 1+2 (the first stage's extra slots)
}  // namespace SlotId

// Weapons: 1 needs a target (cool-down 1000 ms, rate 10000, staying bullet "Bullet_One");
// 2 fires without one (cool-down 500 ms, 100 ms interval, rate 10000, 0.1 s bullet "Bullet_Two"
// whose row has IgnoreTriggerTarget 1); 3 is weapon 1 with trigger rate 2500.
constexpr int32_t kWeaponOne = 1;
constexpr int32_t kWeaponTwo = 2;
constexpr int32_t kWeaponQuarter = 3;

// Upgrade entries: A power 2000, +1 projectile, buff 7 ("205_2500": cool-down +2500), BuffValue
// 100, style 3 → 2; B power 500, no buff; Bad with a BuffValue that is not a number; Rate with
// trigger rate +5000.
constexpr int32_t kEntryA = 20001;
constexpr int32_t kEntryB = 20002;
constexpr int32_t kEntryBad = 20003;
constexpr int32_t kEntryRate = 20004;

// The store's inline tables, as the store tests start from.
BattleTables StoreTables();
// The hero ("Hero": three shoot layouts), monster and bullet templates of the store tests.
std::map<std::string, std::string> StoreTemplates();

class StoreTest : public ::testing::Test, public BattleWorld {
protected:
    // Builds the battle over `tables` (change them first). The battle manager starts in Prepare.
    void Load();
    // The same with the game's own tables from content/tables.
    void LoadContentTables();

    BattleTables tables = StoreTables();
    nlohmann::json& PlayerRow() { return tables.Rows("Player")[0]; }
    void AddSlotRow(int64_t id, int64_t slotType, int64_t self, int64_t hook, int64_t hookable,
                    int64_t trigger, int64_t value2 = 10000, const std::string& value3 = "",
                    int64_t value1 = 0, int64_t maxLv = 1);
    void AddMonsterRow(int64_t id, const std::string& slots, const std::string& weapons, int64_t hp = 50);
    void SetState(LevelStates s) { level->CurrentLevelState = s; }
    void BuildRow(HeroWeaponStore& store, const std::vector<std::pair<int32_t, bool>>& row,
                  int32_t wid = kWeaponOne) {
        BattleWorld::BuildRow(store, row, wid);
    }
    int MainUIRefreshes() const { return EventCount(HeroGameEventTypes::MainUIRefresh); }

    int32_t stageId = 2;  // the stage the weapon store reads

private:
    void LoadFrom(const TableTextProvider& provider);
};

}  // namespace cb::test
