// The row check: each slot's state under the first-match rules, power sums (64-bit), trigger
// lists and the numbering of valid main slots, over real characters and their weapon stores.
#include <climits>

#include "battle/weapons/store/StoreTest.h"

namespace cb::test {
namespace {

using S = WeaponSlotState;

struct RowCase {
    const char* name;
    int64_t limit;                              // the hero's MaxWeaponSlot
    std::vector<std::pair<int32_t, bool>> row;  // slot row id, holds a weapon
    std::vector<S> states;
    std::vector<int64_t> totalUsed;
};

void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.name;
}

class RowCheck : public StoreTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowCheck, StatesAndPower) {
    const RowCase& c = GetParam();
    PlayerRow()["MaxWeaponSlot"] = c.limit;
    Load();
    HeroCharacter* hero = SpawnHero();
    HeroWeaponStore& store = StoreOf(hero);
    BuildRow(store, c.row);
    EXPECT_EQ(States(store), c.states);
    std::vector<int64_t> used;
    for (auto& s : store.slots) used.push_back(s->totalUsed);
    EXPECT_EQ(used, c.totalUsed);
    int64_t mains = 0;
    for (auto& s : store.slots)
        if (s->IsMain()) mains += s->totalUsed;
    EXPECT_EQ(store.TotalUsedPower(), mains);
}

const auto M = SlotId::Main;
const auto A = SlotId::Hit;

INSTANTIATE_TEST_SUITE_P(
    Rules, RowCheck,
    ::testing::Values(
        // Main 1+2 with three hookable 1-block auxiliaries: 1 + 3 > 3 for the third.
        RowCase{"GroupRoomRunsOut",
                10,
                {{M, true}, {A, true}, {A, true}, {A, true}},
                {S::NORMAL, S::NORMAL, S::NORMAL, S::ERROR_NOT_ENOUGH_SLOT},
                {3, 1, 1, 0}},
        RowCase{"AuxiliaryFirst", 10, {{A, true}, {M, true}}, {S::ERROR_PRE_SLOT_INVALID, S::NORMAL}, {0, 1}},
        RowCase{"AfterUnhookableAuxiliary",
                10,
                {{M, true}, {SlotId::HitNoHook, true}, {A, true}},
                {S::NORMAL, S::NORMAL, S::ERROR_PRE_CAN_NOT_HANG_UP},
                {2, 1, 0}},
        // Both rules fail for the slot before: not hookable comes first.
        RowCase{"UnhookableAndInvalidBeforeAnAuxiliary",
                10,
                {{M, true}, {SlotId::HitNoHook, false}, {A, true}},
                {S::NORMAL, S::ERROR_NONE_EQUIP, S::ERROR_PRE_CAN_NOT_HANG_UP},
                {1, 0, 0}},
        RowCase{"AfterUnhookableMain",
                10,
                {{SlotId::MainNoHook, true}, {A, true}},
                {S::NORMAL, S::ERROR_PRE_CAN_NOT_HANG_UP},
                {1, 0}},
        // The fourth auxiliary has no room; the fifth follows an invalid (hookable) one.
        RowCase{"AfterInvalidHookableAuxiliary",
                10,
                {{M, true}, {A, true}, {A, true}, {A, true}, {A, true}},
                {S::NORMAL, S::NORMAL, S::NORMAL, S::ERROR_NOT_ENOUGH_SLOT, S::ERROR_PRE_SLOT_INVALID},
                {3, 1, 1, 0, 0}},
        RowCase{"EmptyAuxiliaryBreaksTheChain",
                10,
                {{M, true}, {A, false}, {A, true}},
                {S::NORMAL, S::ERROR_NONE_EQUIP, S::ERROR_PRE_SLOT_INVALID},
                {1, 0, 0}},
        RowCase{"TotalLimit",
                3,
                {{M, true}, {M, true}, {M, true}, {M, true}},
                {S::NORMAL, S::NORMAL, S::NORMAL, S::ERROR_NOT_ENOUGH_TOTAL_SLOT},
                {1, 1, 1, 0}},
        // An empty main slot costs nothing, so it pushes no later slot over the limit.
        RowCase{"EmptyMainCostsNothing",
                3,
                {{M, true}, {M, false}, {M, true}, {M, true}},
                {S::NORMAL, S::ERROR_NONE_EQUIP, S::NORMAL, S::NORMAL},
                {1, 0, 1, 1}},
        // Over the limit and empty: the limit rule comes first.
        RowCase{"OverLimitBeforeEmpty",
                3,
                {{M, true}, {M, true}, {M, true}, {M, false}},
                {S::NORMAL, S::NORMAL, S::NORMAL, S::ERROR_NOT_ENOUGH_TOTAL_SLOT},
                {1, 1, 1, 0}},
        // An auxiliary over the limit reports the limit, not its group.
        RowCase{"AuxiliaryOverLimit",
                2,
                {{M, true}, {A, true}, {A, true}},
                {S::NORMAL, S::NORMAL, S::ERROR_NOT_ENOUGH_TOTAL_SLOT},
                {2, 1, 0}},
        // Earlier slots take precedence: the invalid second main leaves its auxiliary without a
        // valid slot before it, while the limit still has room for the auxiliary itself.
        RowCase{"GroupOfAnInvalidMain",
                2,
                {{M, true}, {SlotId::MainBig, true}, {A, true}},
                {S::NORMAL, S::ERROR_NOT_ENOUGH_TOTAL_SLOT, S::ERROR_PRE_SLOT_INVALID},
                {1, 0, 0}},
        // Blocks beyond 32 bits: 3e9 + 3e9 fits 7e9, a third does not.
        RowCase{"SixtyFourBitSums",
                7000000000LL,
                {{SlotId::MainBig, true}, {SlotId::MainBig, true}, {SlotId::MainBig, true}},
                {S::NORMAL, S::NORMAL, S::ERROR_NOT_ENOUGH_TOTAL_SLOT},
                {3000000000LL, 3000000000LL, 0}},
        // Sums at the end of the 64-bit range neither wrap nor admit the slot.
        RowCase{"HugeBlockSaturates",
                INT64_MAX,
                {{M, true}, {SlotId::MainHuge, true}, {M, true}},
                {S::NORMAL, S::ERROR_NOT_ENOUGH_TOTAL_SLOT, S::NORMAL},
                {1, 0, 1}},
        RowCase{"HugeCapacitySaturates",
                10,
                {{SlotId::MainWide, true}, {A, true}, {A, true}},
                {S::NORMAL, S::NORMAL, S::NORMAL},
                {3, 1, 1}}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

TEST_F(StoreTest, MonstersHaveAPowerLimitOf999) {
    AddSlotRow(300001, 0, 999, 0, 1, 0);
    AddMonsterRow(2, "300001|300001", "1|1");
    Load();
    HeroCharacter* monster = SpawnMonster(2);
    HeroWeaponStore& store = StoreOf(monster);
    EXPECT_EQ(store.PowerLimit(), 999);
    EXPECT_EQ(States(store), (std::vector<S>{S::NORMAL, S::ERROR_NOT_ENOUGH_TOTAL_SLOT}));
}

TEST_F(StoreTest, HeroWithoutPlayerRowCanUseNoPower) {
    Load();
    HeroCharacter* hero = SpawnHero();
    hero->RoleID = 99;  // no Player row for this hero
    HeroWeaponStore& store = StoreOf(hero);
    EXPECT_EQ(store.PowerLimit(), 0);
    BuildRow(store, {{M, true}});
    EXPECT_EQ(States(store), (std::vector<S>{S::ERROR_NOT_ENOUGH_TOTAL_SLOT}));
}

TEST_F(StoreTest, TriggerListsHoldTheNextValidAuxiliaryOnly) {
    Load();
    HeroCharacter* hero = SpawnHero();
    HeroWeaponStore& store = StoreOf(hero);
    // main, aux, empty main, main, aux, empty aux
    BuildRow(store, {{M, true}, {A, true}, {M, false}, {M, true}, {A, true}, {A, false}});
    auto& s = store.slots;
    ASSERT_EQ(s[0]->GetTriggerList().size(), 1u);
    EXPECT_EQ(s[0]->GetTriggerList()[0], s[1]);
    EXPECT_TRUE(s[1]->GetTriggerList().empty()) << "a main slot is never in the list before it";
    EXPECT_TRUE(s[2]->GetTriggerList().empty());
    ASSERT_EQ(s[3]->GetTriggerList().size(), 1u);
    EXPECT_EQ(s[3]->GetTriggerList()[0], s[4]);
    EXPECT_TRUE(s[4]->GetTriggerList().empty()) << "an invalid slot is left out";

    // Valid mains are numbered in row order; the empty one is skipped.
    EXPECT_EQ(store.ValideMainCount(), 2);
    EXPECT_EQ(s[0]->mainSlotIndex, 0);
    EXPECT_EQ(s[3]->mainSlotIndex, 1);

    // Arming the empty main renumbers and links nothing new before it.
    ASSERT_TRUE(s[2]->AddWeapon(nullptr, kWeaponOne));
    EXPECT_EQ(store.ValideMainCount(), 3);
    EXPECT_EQ(s[2]->mainSlotIndex, 1);
    EXPECT_EQ(s[3]->mainSlotIndex, 2);
    EXPECT_TRUE(s[1]->GetTriggerList().empty());
}

TEST_F(StoreTest, RowCheckCallsTheDisplayAndFightStyleHooks) {
    int styleUpdates = 0;
    WeaponStoreLinks::Of(engine.world).UpdateFightStyle = [&] { ++styleUpdates; };
    AddMonsterRow(2, "100001", "1");
    Load();
    SpawnMonster(2);
    EXPECT_EQ(styleUpdates, 0) << "a monster's row is no fight style's business";
    HeroCharacter* hero = SpawnHero();
    HeroWeaponStore& store = StoreOf(hero);
    styleUpdates = 0;
    BuildRow(store, {{M, true}, {A, true}});
    EXPECT_EQ(styleUpdates, 4) << "two Adds and two weapons, one check each";

    std::vector<int64_t> capacities;
    store.slots[0]->RefreshStateUI = [&](int64_t c) { capacities.push_back(c); };
    store.slots[1]->RefreshStateUI = [&](int64_t c) { capacities.push_back(-c); };
    store.slots[1]->UnEquip();
    // The main slot hears its capacity once for itself and once for its auxiliary, the auxiliary
    // once for itself.
    EXPECT_EQ(capacities, (std::vector<int64_t>{3, 3, -1}));
}

TEST_F(StoreTest, CanBattleLooksForAnArmedMainSlotWhateverItsState) {
    PlayerRow()["MaxWeaponSlot"] = 1;
    Load();
    HeroCharacter* hero = SpawnHero();
    HeroWeaponStore& store = StoreOf(hero);
    EXPECT_FALSE(store.CanBattle());
    BuildRow(store, {{A, true}});
    EXPECT_FALSE(store.CanBattle()) << "an auxiliary slot cannot start a wave";
    BuildRow(store, {{SlotId::MainBig, true}});
    EXPECT_EQ(store.slots[1]->_state, S::ERROR_NOT_ENOUGH_TOTAL_SLOT);
    EXPECT_TRUE(store.CanBattle());
}

TEST_F(StoreTest, AddRejectsUnknownRowsAndZero) {
    Load();
    HeroCharacter* hero = SpawnHero();
    HeroWeaponStore& store = StoreOf(hero);
    LogCapture log;
    EXPECT_EQ(store.Add(0), nullptr);
    EXPECT_EQ(store.Add(424242), nullptr);
    EXPECT_TRUE(log.ContainsText("424242"));
    EXPECT_TRUE(store.slots.empty());
    EXPECT_FALSE(store.AddWeapon(0, kWeaponOne));
    BuildRow(store, {{M, false}});
    EXPECT_FALSE(store.AddWeapon(0, 777)) << "no Weapon row 777";
    EXPECT_EQ(store.slots[0]->weapon, nullptr);
    EXPECT_TRUE(store.AddWeapon(0, kWeaponOne));
    EXPECT_EQ(store.slots[0]->_state, S::NORMAL);
}

}  // namespace
}  // namespace cb::test
