// The game's own slot, weapon, launcher and bullet rows build working weapon rows: every armed
// slot of every monster is valid and its weapon can fire, every hero weapon fires from the hero's
// starting slot, and every slot row works behind a main slot.
#include "battle/weapons/EmitterBase.h"
#include "battle/weapons/store/StoreTest.h"
#include "config/ConfigLoader.h"

namespace cb::test {
namespace {

using S = WeaponSlotState;

// Spawns one monster per table row and inspects its slots straight after the spawn, without
// running a frame. The row and slot numbers in the messages point to the faulty table entry.
TEST_F(StoreTest, EveryMonsterRowArmsValidSlots) {
    LoadContentTables();
    int armed = 0;
    for (const Monster& row : data->m_configLoader->m_MonsterData.Data) {
        HeroCharacter* monster = SpawnMonster(static_cast<int32_t>(row.MonsterID));
        ASSERT_NE(monster, nullptr);
        for (auto& slot : StoreOf(monster).slots) {
            // A slot without a weapon is allowed here; only armed slots have to be valid.
            if (!slot->weapon) continue;
            ++armed;
            EXPECT_EQ(slot->_state, S::NORMAL) << "Monster " << row.MonsterID << " slot " << slot->ID();
            ASSERT_TRUE(slot->weapon->_emitter);
            EXPECT_TRUE(slot->weapon->_emitter->bRun)
                << "Monster " << row.MonsterID << " weapon " << slot->weapon->WeaponID() << " cannot fire";
        }
    }
    // Without this the test would pass even if no monster had been given a weapon.
    EXPECT_GT(armed, 0);
}

TEST_F(StoreTest, EveryHeroWeaponFiresFromTheFirstStageRow) {
    stageId = 1;
    LoadContentTables();
    HeroCharacter* hero = SpawnHero();
    HeroWeaponStore& store = StoreOf(hero);
    ASSERT_EQ(store.slots.size(), 3u) << "the Player row's slot and the first stage's two";
    // Empty slots carry an error state of their own, yet the store can still go to battle with one
    // working slot.
    EXPECT_EQ(States(store), (std::vector<S>{S::NORMAL, S::ERROR_NONE_EQUIP, S::ERROR_NONE_EQUIP}));
    EXPECT_TRUE(store.CanBattle());
    int weapons = 0;
    for (const Weapon& row : data->m_configLoader->m_WeaponData.Data) {
        if (row.WeaponID >= 19000) continue;  // monster weapons
        ++weapons;
        // Every weapon goes into the same slot, taking the place of the one from the round before,
        // so only the weapon row differs between rounds.
        ASSERT_TRUE(store.AddWeapon(1, static_cast<int32_t>(row.WeaponID)));
        EXPECT_EQ(store.slots[1]->_state, S::NORMAL) << "Weapon " << row.WeaponID;
        EXPECT_TRUE(store.slots[1]->weapon->_emitter->bRun) << "Weapon " << row.WeaponID << " cannot fire";
    }
    // An exact count: adding or removing a hero weapon row below 19000 means changing this number
    // too.
    EXPECT_EQ(weapons, 18);
}

TEST_F(StoreTest, EverySlotRowWorksBehindAMainSlot) {
    LoadContentTables();
    for (const WeaponSlot& row : data->m_configLoader->m_WeaponSlotData.Data) {
        // A fresh hero for each row keeps the slots added for earlier rows out of the store being
        // tested.
        HeroCharacter* hero = SpawnHero();
        HeroWeaponStore& store = StoreOf(hero);
        // The main slot is added first because an auxiliary slot with no main before it is
        // invalid.
        auto main = store.Add(4003);  // main 2 + 5, hookable
        ASSERT_TRUE(main);
        ASSERT_TRUE(main->AddWeapon(nullptr, 10100));
        auto slot = store.Add(static_cast<int32_t>(row.ID));
        ASSERT_TRUE(slot) << "WeaponSlot " << row.ID;
        ASSERT_TRUE(slot->AddWeapon(nullptr, 10100));
        EXPECT_EQ(slot->_state, S::NORMAL) << "WeaponSlot " << row.ID;
        EXPECT_GT(store.GetSlotTriggerValue2(slot.get()), 0) << "WeaponSlot " << row.ID << " never fires";
        engine.world.Destroy(&hero->gameObject());
    }
}

}  // namespace
}  // namespace cb::test
