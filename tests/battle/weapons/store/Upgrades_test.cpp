// Weapon upgrade entries: counts per weapon, the additions rebuilt from scratch, the last-entry
// buff id, the entry's buff on the character, sharing between copies, and style scores.
#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/CharacterBuff.h"
#include "battle/weapons/EmitterBase.h"
#include "battle/weapons/store/StoreTest.h"

namespace cb::test {
namespace {

// Load runs before SpawnHero because it builds the battle the hero is spawned into. A table change
// would have to come before Load, so these tests use the store tables as they start. No upgrade
// entry has been taken when a test body begins.
class Upgrades : public StoreTest {
protected:
    void SetUp() override {
        Load();
        hero = SpawnHero();
        store = &StoreOf(hero);
    }
    HeroCharacter* hero = nullptr;
    HeroWeaponStore* store = nullptr;
};

// Before its first entry a weapon has level 0, an empty level string and null pointers for both
// its entries and its addition, so callers must check for null.
TEST_F(Upgrades, EntriesSumIntoOneAdditionPerWeapon) {
    EXPECT_EQ(store->WeaponLevel(kWeaponOne), 0);
    EXPECT_EQ(store->WeaponLevelString(kWeaponOne), "");
    EXPECT_EQ(store->GetWeaponPassives(kWeaponOne), nullptr);
    EXPECT_EQ(store->FindAddition(kWeaponOne), nullptr);

    store->AddWeaponPassive(kWeaponOne, kEntryA);
    store->AddWeaponPassive(kWeaponOne, kEntryA);
    store->AddWeaponPassive(kWeaponOne, kEntryB);
    store->AddWeaponPassive(kWeaponTwo, kEntryB);

    const WeaponAddition* one = store->FindAddition(kWeaponOne);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->power, 4500) << "2 × 2000 + 500";
    EXPECT_EQ(one->projectileNum, 2);
    EXPECT_EQ(store->WeaponLevel(kWeaponOne), 3);
    EXPECT_EQ(store->WeaponLevelString(kWeaponOne), "+3");
    ASSERT_NE(store->GetWeaponPassives(kWeaponOne), nullptr);
    EXPECT_EQ(*store->GetWeaponPassives(kWeaponOne),
              (HeroWeaponStore::PassiveEntries{{kEntryA, 2}, {kEntryB, 1}}));

    // Weapon two took only B: power 500 and no projectile, so nothing of weapon one's two A
    // entries leaks across.
    const WeaponAddition* two = store->FindAddition(kWeaponTwo);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->power, 500);
    EXPECT_EQ(two->projectileNum, 0);
    // Four entries were taken for two weapons; appending per call would leave four additions here
    // instead of two.
    ASSERT_EQ(store->additions.size(), 2u) << "one per weapon, rebuilt, not appended";
    EXPECT_EQ(store->additions[0].weaponId, kWeaponOne);
}

// The rebuild walks the entries by ascending id, A (20001) before B (20002). Each overwrites
// buffId, so B's 0 replaces A's 7, while buffValue adds up.
TEST_F(Upgrades, TheLastEntryNamesTheBuffWhileBonusesSum) {
    store->AddWeaponPassive(kWeaponOne, kEntryA);  // Buff 7, BuffValue 100
    EXPECT_EQ(store->FindAddition(kWeaponOne)->buffId, 7);
    EXPECT_EQ(store->FindAddition(kWeaponOne)->buffValue, 100);
    store->AddWeaponPassive(kWeaponOne, kEntryB);  // Buff 0, later in the map
    EXPECT_EQ(store->FindAddition(kWeaponOne)->buffId, 0);
    EXPECT_EQ(store->FindAddition(kWeaponOne)->buffValue, 100);
    // A second A only raises the count at its existing key, so B still comes last. The value
    // becomes 2 × 100 + 0 = 200.
    store->AddWeaponPassive(kWeaponOne, kEntryA);
    EXPECT_EQ(store->FindAddition(kWeaponOne)->buffId, 0) << "map order, not the order taken";
    EXPECT_EQ(store->FindAddition(kWeaponOne)->buffValue, 200);
}

TEST_F(Upgrades, TakingAnEntryAppliesItsBuffToTheCharacter) {
    ASSERT_FLOAT_EQ(hero->attribute->RealCoolDown, 0);
    store->AddWeaponPassive(kWeaponOne, kEntryA);  // buff 7: cool-down +2500
    EXPECT_FLOAT_EQ(hero->attribute->RealCoolDown, 2500);
    ASSERT_EQ(hero->buffs->buffList.size(), 1u);
    // B turns the addition's buffId to 0, but the buff A already put on the hero stays in the
    // list.
    store->AddWeaponPassive(kWeaponOne, kEntryB);  // no buff
    EXPECT_EQ(hero->buffs->buffList.size(), 1u);
}

TEST_F(Upgrades, CopiesOfAWeaponShareTheirUpgrades) {
    BuildRow(*store, {{SlotId::Main, true}, {SlotId::Main, true}});
    // The entry is taken after both copies are built, so emitters that already exist must see the
    // rebuilt addition.
    store->AddWeaponPassive(kWeaponOne, kEntryB);
    for (auto& s : store->slots) EXPECT_EQ(s->weapon->_emitter->weaponAddition().power, 500);
}

TEST_F(Upgrades, BrokenEntriesAreLoggedAndCountedAsZero) {
    LogCapture log;
    // A value that can't be parsed costs only its own field: thrust from the same row still
    // counts.
    store->AddWeaponPassive(kWeaponOne, kEntryBad);  // BuffValue "lots", thrust 3
    EXPECT_EQ(store->FindAddition(kWeaponOne)->buffValue, 0);
    EXPECT_EQ(store->FindAddition(kWeaponOne)->thrust, 3);
    EXPECT_TRUE(log.ContainsText("lots"));
    store->AddWeaponPassive(kWeaponOne, 99999);  // no such row: counted, adds nothing
    EXPECT_EQ(store->WeaponLevel(kWeaponOne), 2);
    EXPECT_EQ(store->FindAddition(kWeaponOne)->thrust, 3);
    EXPECT_TRUE(log.ContainsText("99999"));
}

TEST_F(Upgrades, StyleScoresAddTheWeaponsBaseAndItsEntries) {
    BuildRow(*store, {{SlotId::Main, true}});
    // The same weapon object is asked before and after the upgrades, so its score must follow the
    // store's current entries.
    const CharacterWeapon& weapon = *store->slots[0]->weapon;  // StyleAndBase "3_10|5_4"
    EXPECT_EQ(weapon.StyleScore({3}), 10);
    EXPECT_EQ(weapon.StyleScore({3, 5}), 14);
    EXPECT_EQ(weapon.StyleScore({8}), 0);
    store->AddWeaponPassive(kWeaponOne, kEntryA);  // StyleAndAddition "3_2"
    EXPECT_EQ(weapon.StyleScore({3}), 12);
    EXPECT_EQ(weapon.StyleScore({3, 5}), 16);
    store->AddWeaponPassive(kWeaponOne, kEntryA);
    EXPECT_EQ(weapon.StyleScore({3, 5}), 16) << "an entry counts once however often it was taken";
    // A style listed twice is counted twice: 2 + 2 = 4.
    EXPECT_EQ(store->GetWeaponPassivesStyleScore(kWeaponOne, {3, 3}), 4);
    EXPECT_EQ(store->GetWeaponPassivesStyleScore(kWeaponTwo, {3}), 0);
}

}  // namespace
}  // namespace cb::test
