// The store's row operations: the starting row, shoot positions, reordering, the fight-style
// arrangement, the slot operations with the weapon bag, slot upgrades, and the combatant seam.
#include <algorithm>

#include "battle/characters/CharacterAttribute.h"
#include "battle/weapons/EmitterBase.h"
#include "battle/weapons/store/StoreTest.h"

namespace cb::test {
namespace {

using S = WeaponSlotState;
// With the default rows a Main blocks 1 and offers a hook block of 2, and a Hit blocks 1. One main
// therefore has group room for two such auxiliaries (1 + 2 = 3), and a third is refused.
const auto M = SlotId::Main;
const auto A = SlotId::Hit;

// --- The starting row -------------------------------------------------------------------------

TEST_F(StoreTest, InitBuildsTheRowFromThePlayerRow) {
    // Slot and weapon texts are matched by position. Position 0 gives slot 100001 with weapon 1
    // and position 2 gives slot 110001 with weapon 2. Positions 1 and 3 make no slot, so the row
    // closes up and text position 2 becomes store index 1.
    PlayerRow()["WeaponSlot"] = "100001|0|110001|x";
    PlayerRow()["Weapon"] = "1|2|2|1";
    Load();
    LogCapture log;
    HeroCharacter* hero = SpawnHero();
    HeroWeaponStore& store = StoreOf(hero);
    ASSERT_EQ(store.slots.size(), 2u) << "slot 0 and the text that is not a number make no slot";
    EXPECT_EQ(store.slots[0]->ID(), SlotId::Main);
    ASSERT_TRUE(store.slots[0]->weapon);
    EXPECT_EQ(store.slots[0]->weapon->WeaponID(), kWeaponOne);
    EXPECT_EQ(store.slots[1]->ID(), SlotId::Hit);
    ASSERT_TRUE(store.slots[1]->weapon) << "the weapon at the slot's own position, not the skipped one";
    EXPECT_EQ(store.slots[1]->weapon->WeaponID(), kWeaponTwo);
    // The link has two ends: the slot holds the weapon, and the weapon points back at its slot.
    // Code that moves a weapon has to update both, which the slot operations further down check
    // after each move.
    EXPECT_EQ(store.slots[1]->weapon->slot, store.slots[1].get());
    EXPECT_EQ(States(store), (std::vector<S>{S::NORMAL, S::NORMAL}));
    EXPECT_TRUE(log.ContainsText("\"x\""));
    EXPECT_EQ(store._characterAttribute.Get(), hero->attribute.Get());
    EXPECT_EQ(store._character.Get(), hero);
    EXPECT_EQ(store.slots[0]->_owner.Get(), hero);
    EXPECT_EQ(store.slots[0]->weapon->_owner.Get(), hero);
    // The shoot layouts are collected in child order and hidden.
    ASSERT_EQ(store.shootPositions.size(), 3u);
    EXPECT_EQ(store.shootPositions[1]->gameObject().name, "Two");
    for (auto& layout : store.shootPositions) EXPECT_FALSE(layout->gameObject().activeSelf());
}

TEST_F(StoreTest, TheFirstStageGivesTheHeroTwoMoreSlots) {
    PlayerRow()["WeaponSlot"] = "100001";
    PlayerRow()["Weapon"] = "1";
    AddMonsterRow(2, "100001", "1");
    // The stage has to be chosen before Load(), which puts stageId into the battle setup. The two
    // extra slots are appended behind the table's own slot and start without a weapon.
    stageId = 1;
    Load();
    HeroCharacter* hero = SpawnHero();
    HeroWeaponStore& store = StoreOf(hero);
    ASSERT_EQ(store.slots.size(), 3u);
    EXPECT_EQ(store.slots[1]->ID(), SlotId::FirstStage);
    EXPECT_EQ(store.slots[2]->ID(), SlotId::FirstStage);
    EXPECT_FALSE(store.slots[1]->weapon);
    EXPECT_EQ(StoreOf(SpawnMonster(2)).slots.size(), 1u) << "monsters get no extra slots";
}

TEST_F(StoreTest, TheStoreReadsTheStageFromTheBattleManagerOfItsOwnBattle) {
    PlayerRow()["WeaponSlot"] = "100001";
    Load();
    // The battle manager's own binding, as in the game: it binds its links when it is enabled.
    level->gameObject().SetActive(false);
    // Switching the object off and on after Load() makes the battle manager bind its links once
    // more, so from here the stage comes from CurrentLevelId and not from the fixture's stageId.
    level->gameObject().SetActive(true);
    level->CurrentLevelId = 1;
    EXPECT_EQ(StoreOf(SpawnHero()).slots.size(), 3u) << "stage 1: two more main slots";
    // The stage is looked up when a character is spawned: a hero spawned now gets 1 slot, while
    // the one spawned under stage 1 had 1 + 2 = 3.
    level->CurrentLevelId = 2;
    EXPECT_EQ(StoreOf(SpawnHero()).slots.size(), 1u);
}

TEST_F(StoreTest, MonstersTakeTheirRowFromTheMonsterTable) {
    AddMonsterRow(2, "100001|110001", "1");
    Load();
    HeroWeaponStore& store = StoreOf(SpawnMonster(2));
    ASSERT_EQ(store.slots.size(), 2u);
    EXPECT_TRUE(store.slots[0]->weapon);
    EXPECT_FALSE(store.slots[1]->weapon) << "no weapon text at that position";
    // A position without weapon text still makes a slot. It is reported as unarmed and not as
    // wrongly placed, because the main before it is valid and hookable.
    EXPECT_EQ(States(store), (std::vector<S>{S::NORMAL, S::ERROR_NONE_EQUIP}));
}

// --- Shoot positions --------------------------------------------------------------------------

TEST_F(StoreTest, ShootPositionsFollowTheLayoutForTheNumberOfValidMainSlots) {
    Load();
    HeroCharacter* hero = SpawnHero({10, 0});
    HeroWeaponStore& store = StoreOf(hero);
    // The slot is looked up by index on each call, so the same helper serves the row as it grows.
    // BuildRow appends to the row; it does not replace what earlier calls added.
    auto pos = [&](size_t i) { return store.GetShootPosition(*store.slots[i]); };
    auto near = [](Vec3 a, Vec3 b) { return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f; };

    BuildRow(store, {{M, true}, {A, true}});
    // The expected point is the sum of the offsets: hero x 10 plus P0's 1 gives 11, and the
    // attachment's height gives y 0.25.
    EXPECT_TRUE(near(pos(0), {11, 0.25f, 0})) << "one main: layout 0, child 0";
    EXPECT_TRUE(near(pos(1), {0, 0, 0})) << "auxiliary slots fire from the zero point";

    BuildRow(store, {{M, true}});
    EXPECT_TRUE(near(pos(0), {12, 0.25f, 0})) << "two mains: layout 1, child 0";
    // Index 2 in the row is the second valid main, since the auxiliary at index 1 is not counted.
    // The child is picked by that main number and not by the row index.
    EXPECT_TRUE(near(pos(2), {13, 0.25f, 0})) << "two mains: layout 1, child 1";

    BuildRow(store, {{M, true}});
    // These are the row indexes of the three mains; index 1 is the auxiliary. With three valid
    // mains the third layout is used, and its only point at x 4 gives 10 + 4 = 14 for each of
    // them.
    for (size_t i : {0u, 2u, 3u})
        EXPECT_TRUE(near(pos(i), {14, 0.25f, 0})) << "a one-child layout serves all";

    // More valid mains than layouts: the last layout.
    BuildRow(store, {{M, true}});
    EXPECT_EQ(store.ValideMainCount(), 4);
    EXPECT_TRUE(near(pos(4), {14, 0.25f, 0}));

    // An invalid main slot has no shoot position.
    BuildRow(store, {{M, false}});
    // The empty main fails the row check, so it gets no main number to pick a point with. It is
    // not counted either, and the four valid mains keep their layout.
    EXPECT_TRUE(near(pos(5), {0, 0, 0}));
}

TEST_F(StoreTest, AnEmptyLayoutFiresFromItself) {
    AddMonsterRow(2, "100001|100001", "1|1");
    Load();
    HeroCharacter* monster = SpawnMonster(2, {5, 5});
    HeroWeaponStore& store = StoreOf(monster);
    // The monster template has one layout, "ShootPos", with no children: both mains use it.
    Vec3 p = store.GetShootPosition(*store.slots[1]);
    // The offsets add up from the monster's position (5, 5): 0.4 for the attachment and 0.1 for
    // the layout itself give y 5.5.
    EXPECT_NEAR(p.x, 5, 1e-4);
    EXPECT_NEAR(p.y, 5.5, 1e-4);
}

// --- Reordering -------------------------------------------------------------------------------

class Reorder : public StoreTest {
protected:
    // Five mains of 1 block each stay within the hero's limit of 10, so all of them are valid. The
    // copy in `original` fixes the number of each slot, whatever place it takes in the row later.
    void SetUp() override {
        Load();
        store = &StoreOf(SpawnHero());
        BuildRow(*store, {{M, true}, {M, true}, {M, true}, {M, true}, {M, true}});
        original = store->slots;
    }
    // Gives the row as original numbers, read from front to back. A slot that is not in `original`
    // would show up as original.size(), because find then returns the end.
    std::vector<size_t> Order() const {
        std::vector<size_t> out;
        for (auto& s : store->slots)
            out.push_back(
                static_cast<size_t>(std::find(original.begin(), original.end(), s) - original.begin()));
        return out;
    }
    // Both arguments are original numbers, not current positions. After an earlier move the two
    // can differ, so a second Move in the same test still addresses the same slot objects.
    void Move(size_t from, size_t onto) {
        auto& first = *original[from];
        first.ChangeSlotPositon(first, *original[onto]);  // as the preparation screen calls it
    }
    HeroWeaponStore* store = nullptr;
    std::vector<std::shared_ptr<CharacterWeaponSlot>> original;
};

TEST_F(Reorder, MovingForwardLandsBehindTheTarget) {
    // Slot 0 takes the index that slot 3 had, and slots 1 to 3 close up by one place. Going
    // forward, that puts it behind the target.
    Move(0, 3);
    EXPECT_EQ(Order(), (std::vector<size_t>{1, 2, 3, 0, 4}));
}

TEST_F(Reorder, MovingBackwardLandsInFrontOfTheTarget) {
    // Again the moved slot takes the target's old index, here 0, and slots 0 to 2 shift back by
    // one. Going backward, that puts it in front of the target.
    Move(3, 0);
    EXPECT_EQ(Order(), (std::vector<size_t>{3, 0, 1, 2, 4}));
}

TEST_F(Reorder, NeighboursSwap) {
    Move(2, 3);
    EXPECT_EQ(Order(), (std::vector<size_t>{0, 1, 3, 2, 4}));
    // Slot 2 stands at index 3 by now, so this move passes slot 3 as well: 0 1 3 2 4 becomes 0 2 1
    // 3 4.
    Move(2, 1);
    EXPECT_EQ(Order(), (std::vector<size_t>{0, 2, 1, 3, 4}));
}

TEST_F(Reorder, ForeignSlotsLeaveTheRowAlone) {
    auto stranger = std::make_shared<CharacterWeaponSlot>();
    LogCapture log;
    // The call goes through a slot of the row, but the slot to be moved is the first argument. One
    // that the row does not hold is logged and nothing shifts; a slot moved onto itself on the
    // next line leaves the order alone too.
    original[0]->ChangeSlotPositon(*stranger, *original[2]);
    original[0]->ChangeSlotPositon(*original[1], *original[1]);
    EXPECT_EQ(Order(), (std::vector<size_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(log.ContainsText("not in this row"));
}

TEST_F(Reorder, TheRowIsCheckedAfterAMove) {
    BuildRow(*store, {{A, true}});  // index 5, hooked on main 4
    auto aux = store->slots[5];
    EXPECT_EQ(aux->_state, S::NORMAL);
    // The target is the first slot, so this backward move puts the auxiliary at index 0, in front
    // of all mains.
    aux->ChangeSlotPositon(*aux, *original[0]);
    EXPECT_EQ(store->slots[0], aux);
    EXPECT_EQ(aux->_state, S::ERROR_PRE_SLOT_INVALID) << "an auxiliary first in the row has no main";
    // Trigger lists are rebuilt along with the states. Main 4 had the auxiliary as its follower
    // and must drop it, or it would go on triggering a slot that is no longer behind it.
    EXPECT_TRUE(original[4]->GetTriggerList().empty());
}

// --- Slot operations and the bag --------------------------------------------------------------

TEST_F(StoreTest, UnEquipPutsTheWeaponIntoTheBag) {
    Load();
    HeroWeaponStore& store = StoreOf(SpawnHero());
    BuildRow(store, {{M, true}});
    auto slot = store.slots[0];
    // Keeps hold of the weapon, because UnEquip clears the slot's own pointer and the checks below
    // need the same object.
    auto weapon = slot->weapon;
    EXPECT_TRUE(slot->UnEquip());
    EXPECT_EQ(slot->weapon, nullptr);
    EXPECT_EQ(weapon->slot, nullptr);
    ASSERT_EQ(bag.size(), 1u);
    EXPECT_EQ(bag[0], weapon);
    EXPECT_EQ(slot->_state, S::ERROR_NONE_EQUIP);
    EXPECT_EQ(MainUIRefreshes(), 1);
    EXPECT_FALSE(slot->UnEquip()) << "nothing left to unequip";
    // A call that changes nothing returns false and does not refresh the main UI, so the count
    // stays at 1.
    EXPECT_EQ(MainUIRefreshes(), 1);
}

TEST_F(StoreTest, WithoutABagWeaponsStayInTheirSlots) {
    Load();
    HeroWeaponStore& store = StoreOf(SpawnHero());
    BuildRow(store, {{M, true}});
    // The link is cleared only after the row is armed. From here any operation that would push a
    // weapon out of a slot has to refuse before it changes something, or that weapon would be
    // lost.
    WeaponStoreLinks::Of(engine.world).AddWeaponToBag = nullptr;
    LogCapture log;
    EXPECT_FALSE(store.slots[0]->UnEquip());
    EXPECT_TRUE(store.slots[0]->weapon);
    auto loose = std::make_shared<CharacterWeapon>();
    ASSERT_TRUE(loose->Init(nullptr, kWeaponTwo));
    EXPECT_FALSE(store.slots[0]->ChangeWeapon(loose)) << "the slot's own weapon would have nowhere to go";
    EXPECT_EQ(store.slots[0]->weapon->WeaponID(), kWeaponOne);
    EXPECT_FALSE(store.slots[0]->AddWeapon(nullptr, kWeaponTwo));
    EXPECT_EQ(store.slots[0]->weapon->WeaponID(), kWeaponOne);
    EXPECT_TRUE(log.ContainsText("no weapon bag"));
}

// ChangeWeapon acts on where the given weapon is now (this slot, another slot or the bag) and on
// whether this slot is armed. The steps below build on each other, so the row and the bag left by
// one step are the start of the next. Emitters are compared to tell a plain move from a new
// initialisation.
TEST_F(StoreTest, ChangeWeaponSwapsMovesAndExchangesWithTheBag) {
    Load();
    HeroCharacter* hero = SpawnHero();
    HeroWeaponStore& store = StoreOf(hero);
    BuildRow(store, {{M, true}, {M, false}});
    auto s0 = store.slots[0], s1 = store.slots[1];
    ASSERT_TRUE(s1->AddWeapon(nullptr, kWeaponTwo));
    auto one = s0->weapon, two = s1->weapon;
    auto oneEmitter = one->_emitter, twoEmitter = two->_emitter;

    // The same weapon: nothing.
    int refreshes = MainUIRefreshes();
    EXPECT_FALSE(s0->ChangeWeapon(one));
    EXPECT_EQ(MainUIRefreshes(), refreshes);

    // Slot to occupied slot: the two swap and keep their emitters.
    EXPECT_TRUE(s0->ChangeWeapon(two));
    EXPECT_EQ(s0->weapon, two);
    EXPECT_EQ(s1->weapon, one);
    EXPECT_EQ(two->slot, s0.get());
    EXPECT_EQ(one->slot, s1.get());
    EXPECT_EQ(one->_emitter, oneEmitter);
    EXPECT_EQ(two->_emitter, twoEmitter);
    // Two slots changed, yet the main UI is refreshed once for the whole swap.
    EXPECT_EQ(MainUIRefreshes(), refreshes + 1);

    // Bag to occupied slot: exchanged, the bag weapon keeps its emitter.
    auto fromBag = std::make_shared<CharacterWeapon>();
    ASSERT_TRUE(fromBag->Init(hero, kWeaponOne));
    bag.push_back(fromBag);
    auto bagEmitter = fromBag->_emitter;
    EXPECT_TRUE(s0->ChangeWeapon(fromBag));
    EXPECT_EQ(s0->weapon, fromBag);
    EXPECT_EQ(fromBag->slot, s0.get());
    EXPECT_EQ(fromBag->_emitter, bagEmitter);
    // The size stays at 1 because one weapon left the bag and the displaced one came in. A missing
    // removal would leave fromBag both in the bag and in the slot.
    ASSERT_EQ(bag.size(), 1u);
    EXPECT_EQ(bag[0], two);
    EXPECT_EQ(two->slot, nullptr);

    // Slot to empty slot: the weapon moves, the other slot empties, and it gets a fresh emitter.
    ASSERT_TRUE(s1->UnEquip());  // weapon one into the bag
    EXPECT_TRUE(s1->ChangeWeapon(fromBag));
    EXPECT_EQ(s0->weapon, nullptr);
    EXPECT_EQ(s1->weapon, fromBag);
    EXPECT_NE(fromBag->_emitter, bagEmitter);
    EXPECT_EQ(States(store), (std::vector<S>{S::ERROR_NONE_EQUIP, S::NORMAL}));

    // Bag to empty slot: it leaves the bag and is re-initialised too.
    auto oneEmitterNow = one->_emitter;
    EXPECT_TRUE(s0->ChangeWeapon(one));
    EXPECT_EQ(s0->weapon, one);
    EXPECT_NE(one->_emitter, oneEmitterNow);
    // Weapon one has left the bag for slot 0 and no weapon was displaced, so only two remains.
    ASSERT_EQ(bag.size(), 1u);
    EXPECT_EQ(bag[0], two);
    EXPECT_EQ(States(store), (std::vector<S>{S::NORMAL, S::NORMAL}));
}

TEST_F(StoreTest, AddWeaponIntoAnArmedSlotKeepsTheOldWeaponInTheBag) {
    Load();
    HeroWeaponStore& store = StoreOf(SpawnHero());
    BuildRow(store, {{M, true}});
    auto old = store.slots[0]->weapon;
    EXPECT_TRUE(store.AddWeapon(0, kWeaponTwo));
    EXPECT_EQ(store.slots[0]->weapon->WeaponID(), kWeaponTwo);
    ASSERT_EQ(bag.size(), 1u);
    EXPECT_EQ(bag[0], old);
    EXPECT_EQ(old->slot, nullptr);
}

TEST_F(StoreTest, WeaponKindsCountsDistinctWeaponIds) {
    Load();
    HeroWeaponStore& store = StoreOf(SpawnHero());
    EXPECT_EQ(store.WeaponKindsCount(), 0);
    BuildRow(store, {{M, true}, {M, true}, {M, false}});
    // Two slots hold weapon one and count as one kind; the empty third slot adds nothing.
    EXPECT_EQ(store.WeaponKindsCount(), 1);
    ASSERT_TRUE(store.AddWeapon(2, kWeaponTwo));
    EXPECT_EQ(store.WeaponKindsCount(), 2);
}

TEST_F(StoreTest, UpgradeMovesToTheNextLevelAndRechecks) {
    // The row has to be in the tables before Load(). Its MaxLv permits an upgrade, but the next
    // level is looked up under the following ID, 300001 + 1, and that row does not exist.
    AddSlotRow(300001, 0, 1, 2, 1, 0, 10000, "", 0, 3);  // MaxLv 3 but no row 300002
    Load();
    HeroWeaponStore& store = StoreOf(SpawnHero());
    BuildRow(store, {{M, true}, {A, true}, {A, true}, {A, true}});
    EXPECT_EQ(store.slots[3]->_state, S::ERROR_NOT_ENOUGH_SLOT);
    int changed = 0;
    store.slots[0]->OnDataChanged = [&](CharacterWeaponSlot&) { ++changed; };
    EXPECT_TRUE(store.slots[0]->Upgrade());
    EXPECT_EQ(store.slots[0]->ID(), SlotId::MainLv2);
    EXPECT_EQ(changed, 1);
    // Level 2 raises the hook block from 2 to 3, so the group has 1 + 3 = 4 blocks. The main and
    // three auxiliaries need 1 + 3 = 4, which just fits; at level 1 there were only 3.
    EXPECT_EQ(store.slots[3]->_state, S::NORMAL) << "the larger hook block counts at once";
    EXPECT_FALSE(store.slots[0]->Upgrade()) << "level 2 of MaxLv 2";
    EXPECT_EQ(store.slots[0]->ID(), SlotId::MainLv2);
    EXPECT_EQ(changed, 1);

    BuildRow(store, {{300001, true}});
    LogCapture log;
    // A missing next row makes the upgrade fail with a log entry, and the slot keeps its present
    // row. Index 4 is the slot appended behind the first four.
    EXPECT_FALSE(store.slots[4]->Upgrade());
    EXPECT_EQ(store.slots[4]->ID(), 300001);
    EXPECT_TRUE(log.ContainsText("300002"));
}

TEST_F(StoreTest, ChangeStateTellsTheDisplay) {
    Load();
    HeroWeaponStore& store = StoreOf(SpawnHero());
    BuildRow(store, {{M, true}});
    int changed = 0;
    store.slots[0]->OnDataChanged = [&](CharacterWeaponSlot& s) {
        ++changed;
        // The new state is already stored when the callback runs, so a display can read it from
        // the slot it is handed.
        EXPECT_EQ(s._state, S::ERROR_PRE_SLOT_INVALID);
    };
    store.slots[0]->ChangeState(S::ERROR_PRE_SLOT_INVALID);
    EXPECT_EQ(changed, 1);
    // The bound is the hook block of 2, and reaching it exactly is allowed. The answer comes from
    // the blocks and not from the state, which is an error at this point.
    EXPECT_TRUE(store.slots[0]->CanInsert(2));
    EXPECT_FALSE(store.slots[0]->CanInsert(3));
}

// --- The fight-style arrangement --------------------------------------------------------------

TEST_F(StoreTest, AutoSetPutsTheStylePositionsFirst) {
    Load();
    HeroCharacter* hero = SpawnHero();
    HeroWeaponStore& store = StoreOf(hero);
    BuildRow(store, {{M, true}, {M, false}, {A, true}, {M, false}});
    auto a = store.slots[0], b = store.slots[1], c = store.slots[2], d = store.slots[3];
    ASSERT_TRUE(d->AddWeapon(nullptr, kWeaponTwo));
    auto aWeapon = a->weapon, dWeapon = d->weapon;
    auto fromBag = std::make_shared<CharacterWeapon>();
    ASSERT_TRUE(fromBag->Init(hero, kWeaponOne));
    bag.push_back(fromBag);

    // The pair without a slot and the pair without a weapon place nothing, so c is not pulled
    // forward and stays behind a. The link's lambda captures `style` by reference, which lets the
    // later assignment change what AutoSet reads.
    std::vector<FightStyleSlotWeapon> style = {{d, fromBag}, {b, aWeapon}, {nullptr, dWeapon}, {c, nullptr}};
    WeaponStoreLinks::Of(engine.world).FightStyleList = [&] { return style; };
    store.AutoSet();
    EXPECT_EQ(store.slots, (std::vector<std::shared_ptr<CharacterWeaponSlot>>{d, b, a, c}));
    EXPECT_EQ(d->weapon, fromBag);
    EXPECT_EQ(b->weapon, aWeapon);
    EXPECT_EQ(a->weapon, nullptr) << "its weapon moved to its style position";
    ASSERT_EQ(bag.size(), 1u);
    // The bag weapon was exchanged with the one in d, so dWeapon took its place. Moving aWeapon
    // into the empty b displaced nothing.
    EXPECT_EQ(bag[0], dWeapon);
    // The check runs on the new order: a has lost its weapon and is invalid, and that leaves the
    // auxiliary c behind it without a valid slot before it.
    EXPECT_EQ(States(store),
              (std::vector<S>{S::NORMAL, S::NORMAL, S::ERROR_NONE_EQUIP, S::ERROR_PRE_SLOT_INVALID}));
    EXPECT_EQ(d->mainSlotIndex, 0);
    EXPECT_EQ(b->mainSlotIndex, 1);

    // A style whose first position has no weapon changes nothing.
    style = {{c, nullptr}, {a, aWeapon}};
    store.AutoSet();
    EXPECT_EQ(store.slots, (std::vector<std::shared_ptr<CharacterWeaponSlot>>{d, b, a, c}));
    EXPECT_EQ(b->weapon, aWeapon);
}

TEST_F(StoreTest, AutoSetIgnoresSlotsOutsideTheRowAndRepeats) {
    Load();
    HeroWeaponStore& store = StoreOf(SpawnHero());
    BuildRow(store, {{M, true}, {M, true}});
    auto a = store.slots[0], b = store.slots[1];
    auto stranger = std::make_shared<CharacterWeaponSlot>();
    // The foreign slot takes up no place, so b comes first. Its second mention is ignored,
    // otherwise b would give up its own weapon for the one in a.
    std::vector<FightStyleSlotWeapon> style = {{stranger, a->weapon}, {b, b->weapon}, {b, a->weapon}};
    WeaponStoreLinks::Of(engine.world).FightStyleList = [&] { return style; };
    store.AutoSet();
    EXPECT_EQ(store.slots, (std::vector<std::shared_ptr<CharacterWeaponSlot>>{b, a}));
    EXPECT_EQ(stranger->weapon, nullptr);
}

// --- The combatant seam -----------------------------------------------------------------------

TEST_F(StoreTest, TheCombatantSeamDescribesTheSlots) {
    Load();
    HeroCharacter* hero = SpawnHero({3, 0});
    HeroWeaponStore& store = StoreOf(hero);
    BuildRow(store, {{M, true}, {SlotId::BeHit, true}, {M, false}});
    // The slot was armed with weapon one by BuildRow. Replacing it leaves slot 0 as the only slot
    // that the entry for weapon one, added next, can affect.
    ASSERT_TRUE(store.AddWeapon(1, kWeaponTwo));
    store.AddWeaponPassive(kWeaponOne, kEntryRate);
    auto& weapons = CharacterLinks::Of(engine.world).weapons;
    std::vector<TriggerSlotView> views = weapons.Slots(*hero);
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[1].triggerType, 2);
    EXPECT_EQ(views[1].triggerValue1, 5);
    EXPECT_EQ(views[1].triggerValue2, 10000);
    EXPECT_EQ(views[0].triggerRate, 15000) << "launcher 10000 + the entry's 5000";
    EXPECT_EQ(views[1].triggerRate, 10000) << "weapon two has no entries";
    EXPECT_EQ(views[2].triggerRate, 0) << "no weapon";
    EXPECT_TRUE(views[1].normal);
    EXPECT_FALSE(views[2].normal);

    // Firing through the view does not launch at once: it queues one event in the store, which
    // carries the slot, the start point and the hero's attributes.
    views[0].fire();
    ASSERT_EQ(store._events.size(), 1u);
    const WeaponEvent& e = store._events.front();
    EXPECT_EQ(e._slot, store.slots[0]);
    // One main is valid, so the first layout applies: hero x 3 plus the point's 1 gives 4.
    EXPECT_NEAR(e._start.x, 4, 1e-4) << "the slot's shoot position";
    EXPECT_EQ(e._unique, -1);
    EXPECT_TRUE(e.isTriggerd);
    EXPECT_FALSE(e._whiteEnemy);
    EXPECT_EQ(e.attr.Get(), hero->attribute.Get());

    std::vector<AutoWeaponRange> ranges = weapons.AutoWeaponRanges(*hero);
    // Slot 1 is armed but is not an auto slot, and slot 2 is an auto slot without a weapon, so
    // only slot 0 is left.
    ASSERT_EQ(ranges.size(), 1u) << "auto slots holding a weapon";
    EXPECT_EQ(ranges[0].weaponRange, 50000);
}

}  // namespace
}  // namespace cb::test
