// The built-in player's choices on small situations: where it pushes the joystick, how it reads the
// slot row, where a bag weapon goes, and what it buys.
#include <gtest/gtest.h>

#include "autoplay/AutoPlanner.h"

namespace cb {
namespace {

using S = WeaponSlotState;

// Tests that put the hero at {15, 20} have it in the middle of the 30 by 40 area, far from the
// edges, so only what they add can steer it. Whatever is not set here keeps its default, and the
// default hpShare counts as unhurt.
SteerSituation Arena(Vec2 hero) {
    SteerSituation s;
    s.hero = hero;
    s.areaMin = {0, 0};
    s.areaMax = {30, 40};
    return s;
}

// Compares directions only, whatever the lengths: 1 is the same way, 0 a right angle, -1 the
// opposite way.
float Cos(Vec2 a, Vec2 b) {
    return Vec2::Dot(a.Normalized(), b.Normalized());
}

TEST(AutoSteering, WalksTowardADropWhenNoMonsterIsNear) {
    SteerSituation s = Arena({15, 20});
    s.drops.push_back({{18, 24}, false});
    s.threats.push_back({{5, 5}, 1});  // far away
    Vec2 v = ChooseJoystick(s);
    // The drop lies (3, 4) from the hero, 5 units away, while the monster is about 18 away. A
    // cosine above 0.95 allows some 18 degrees off the straight line.
    EXPECT_GT(Cos(v, Vec2{3, 4}), 0.95f) << v.x << "," << v.y;
    EXPECT_NEAR(v.Magnitude(), SteerTuning{}.joystickLength, 1e-3f);
}

TEST(AutoSteering, BacksAwayFromAMonsterThatComesClose) {
    SteerSituation s = Arena({15, 20});
    s.threats.push_back({{16, 20}, 1});    // one unit to the right
    s.drops.push_back({{17, 20}, false});  // behind the monster: not now
    Vec2 v = ChooseJoystick(s);
    EXPECT_LT(v.x, 0) << "away from the monster";
    // Below -0.5 means more than 120 degrees away from the monster's direction, so a retreat that
    // also steps sideways still passes.
    EXPECT_LT(Cos(v, Vec2{1, 0}), -0.5f);
    EXPECT_FALSE(ChooseDrop(s)) << "a monster stands on the drop";
}

TEST(AutoSteering, SkipsGuardedOrFarDropsAndKeepsHealthForWhenHurt) {
    SteerSituation s = Arena({15, 20});
    // The order matters, because ChooseDrop answers with an index into this list: 2 is the health
    // drop.
    s.drops = {{{25, 20}, false},  // 10 away: too far
               {{15, 23}, false},  // guarded below
               {{13, 20}, true}};  // health
    // One unit from the second drop but four from the hero, so it guards the drop without forcing
    // a retreat.
    s.threats.push_back({{15, 24}, 1});
    EXPECT_FALSE(ChooseDrop(s)) << "unhurt: the health restore waits";
    s.hpShare = 0.4f;
    // The optional is checked before the next line dereferences it; an empty one must stop the
    // test here.
    ASSERT_TRUE(ChooseDrop(s));
    EXPECT_EQ(*ChooseDrop(s), 2u);
    Vec2 v = ChooseJoystick(s);
    EXPECT_LT(v.x, 0);
}

TEST(AutoSteering, StaysInsideTheAreaWhenPressedAgainstAnEdge) {
    // The monster pushes left, toward the left edge half a unit away: the edge and the side-step win.
    SteerSituation s = Arena({0.5f, 20});
    s.threats.push_back({{2.0f, 20}, 1});
    Vec2 v = ChooseJoystick(s);
    // Zero is accepted for x, so the next check asks for movement along y. Either way along the
    // edge will do, as abs drops the sign.
    EXPECT_GE(v.x, 0) << v.x << "," << v.y;
    EXPECT_GT(std::abs(v.y), 0) << "slides along the edge";
}

TEST(AutoSteering, StandsWhenNothingHappensAndClosesInOnFarMonsters) {
    SteerSituation s = Arena({15, 20});
    EXPECT_EQ(ChooseJoystick(s), Vec2{});
    // Distance decides between three answers: a monster 10 units off is approached, one at 4.5
    // leaves the hero standing, and one at 1, as in the test above, drives it back. The standing
    // cases expect an exact zero vector, not just a small one.
    s.threats.push_back({{15, 30}, 1});
    EXPECT_GT(ChooseJoystick(s).y, 0) << "toward the swarm, so the weapons reach it";
    s.threats = {{{15, 24.5f}, 1}};  // in reach, not in danger
    EXPECT_EQ(ChooseJoystick(s), Vec2{});
}

TEST(AutoSteering, StepsAwayFromAShotThatComesClose) {
    SteerSituation s = Arena({15, 20});
    s.shots.push_back({15, 19});  // one unit below
    Vec2 v = ChooseJoystick(s);
    EXPECT_GT(v.y, 0) << v.x << "," << v.y;
    s.shots = {{15, 17}};  // three units away: no matter yet
    EXPECT_EQ(ChooseJoystick(s), Vec2{});
}

TEST(AutoSteering, SurroundedItStillMoves) {
    SteerSituation s = Arena({15, 20});
    // With all four at one unit the opposite sides would balance out. The one below stands at 1.2,
    // which gives the planner one direction to prefer.
    for (Vec2 d : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 1}, Vec2{0, -1.2f}}) s.threats.push_back({s.hero + d, 1});
    Vec2 v = ChooseJoystick(s);
    EXPECT_GT(v.Magnitude(), 0);
    EXPECT_LT(v.y, 0) << "out through the widest gap, toward the furthest monster";
}

// --- The row ---

RowSlot Main(int64_t self, int64_t hook, bool weapon, int64_t hookable = 1) {
    // Filled by position: slotType 0 for a main slot, then hookable, selfBlock, hook and the
    // weapon flag. The integers would still compile if swapped, so keep the order in step with
    // RowSlot.
    return RowSlot{0, hookable, self, hook, weapon};
}
RowSlot Aux(bool weapon, int64_t self = 1, int64_t hookable = 1) {
    // The weapon flag comes first here, unlike in Main, so Aux(true, 2) is an armed slot with a
    // selfBlock of 2. The hook value is always 0.
    return RowSlot{1, hookable, self, 0, weapon};
}

TEST(AutoRow, PredictsTheRowCheck) {
    struct Case {
        const char* name;
        std::vector<RowSlot> row;
        int64_t limit;
        std::vector<S> expected;
    };
    // States are listed left to right, since an auxiliary slot depends on the chain before it. A
    // main slot with hook 2 carries two auxiliary slots of 1, and the third gets
    // ERROR_NOT_ENOUGH_SLOT. An empty slot reports ERROR_NONE_EQUIP itself and makes the auxiliary
    // slot behind it invalid. The limit of 10 stays out of the way except in the power case, where
    // three slots of 1 meet a limit of 2 and only the last one fails.
    const std::vector<Case> cases = {
        {"aux first", {Aux(true), Main(1, 2, true)}, 10, {S::ERROR_PRE_SLOT_INVALID, S::NORMAL}},
        {"main with two aux",
         {Main(1, 2, true), Aux(true), Aux(true)},
         10,
         {S::NORMAL, S::NORMAL, S::NORMAL}},
        {"third aux has no room",
         {Main(1, 2, true), Aux(true), Aux(true), Aux(true)},
         10,
         {S::NORMAL, S::NORMAL, S::NORMAL, S::ERROR_NOT_ENOUGH_SLOT}},
        {"empty aux breaks the chain",
         {Main(1, 2, true), Aux(false), Aux(true)},
         10,
         {S::NORMAL, S::ERROR_NONE_EQUIP, S::ERROR_PRE_SLOT_INVALID}},
        {"not hookable", {Main(1, 0, true, 0), Aux(true)}, 10, {S::NORMAL, S::ERROR_PRE_CAN_NOT_HANG_UP}},
        {"power limit",
         {Main(1, 2, true), Main(1, 2, true), Main(1, 2, true)},
         2,
         {S::NORMAL, S::NORMAL, S::ERROR_NOT_ENOUGH_TOTAL_SLOT}},
        {"empty main", {Main(1, 2, false), Aux(true)}, 10, {S::ERROR_NONE_EQUIP, S::ERROR_PRE_SLOT_INVALID}},
    };
    for (const Case& c : cases) EXPECT_EQ(PredictRowStates(c.row, c.limit), c.expected) << c.name;
}

TEST(AutoRow, AnAppendedSlotMustWorkWithoutBreakingAnother) {
    std::vector<RowSlot> row = {Main(1, 2, true), Aux(true)};
    // The appended slots hold no weapon and still count as working, although PredictRowStates
    // marks an empty slot ERROR_NONE_EQUIP. The question is whether the slot would work once
    // armed.
    EXPECT_TRUE(AppendedSlotWorks(row, Aux(false), 10));
    EXPECT_TRUE(AppendedSlotWorks(row, Main(1, 2, false), 10));
    row.push_back(Aux(true));
    EXPECT_FALSE(AppendedSlotWorks(row, Aux(false), 10)) << "the main slot is full";
    // The row already uses 3, so a fourth slot of 1 would need 4.
    EXPECT_FALSE(AppendedSlotWorks(row, Main(1, 2, false), 3)) << "over the power limit";
    EXPECT_FALSE(AppendedSlotWorks({Main(1, 0, true, 0)}, Aux(false), 10)) << "nothing hooks there";
}

TEST(AutoRow, MovesARowOnlyWhenTheRowThenWorksBetter) {
    struct Case {
        const char* name;
        std::vector<RowSlot> row;
        // The second index is where the slot ends up after the move, not a position in the old
        // row. Swapping two neighbours can be written two ways, {0, 1} or {1, 0}, and the cases
        // below pin the one that moves the earlier slot back.
        std::optional<std::pair<size_t, size_t>> move;  // from, to
    };
    const std::vector<Case> cases = {
        {"aux before its main: it goes behind",
         {Aux(true), Main(1, 2, true)},
         std::pair<size_t, size_t>{0, 1}},
        {"a working row stays", {Main(1, 2, true), Aux(true)}, std::nullopt},
        {"an empty aux breaks the chain: it goes last",
         {Main(1, 2, true), Aux(false), Aux(true)},
         std::pair<size_t, size_t>{1, 2}},
        {"a main slot that cannot hook, then a working chain",
         {Main(1, 0, true, 0), Main(1, 2, true), Aux(true), Aux(true)},
         std::nullopt},
        {"a lone slot", {Aux(true)}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<RowMove> m = ChooseRowMove(c.row, 10);
        // Both must agree on whether there is a move at all; after that, an empty m means there is
        // nothing more to compare.
        ASSERT_EQ(m.has_value(), c.move.has_value()) << c.name;
        if (!m) continue;
        EXPECT_EQ(m->from, c.move->first) << c.name;
        EXPECT_EQ(m->to, c.move->second) << c.name;
        // The worth has to rise strictly. That way repeated moves cannot lead back to an earlier
        // row and shuffle it forever.
        EXPECT_GT(RowWorth(ApplyRowMove(c.row, *m), 10), RowWorth(c.row, 10)) << c.name;
    }
    // Picking a row up and putting it down elsewhere closes the gap behind it.
    std::vector<RowSlot> row = {Main(1, 2, true), Aux(false), Aux(true, 2)};
    // Slot 0 goes to the end and the other two shift forward: the empty auxiliary slot is now
    // first, the one with selfBlock 2 second and the main slot last.
    std::vector<RowSlot> moved = ApplyRowMove(row, {0, 2});
    EXPECT_EQ(moved[0].hasWeapon, false);
    EXPECT_EQ(moved[1].selfBlock, 2);
    EXPECT_EQ(moved[2].slotType, 0);
}

TEST(AutoEquip, FillsAnEmptyMainSlotFirstWithTheStrongestBagWeapon) {
    // Each entry is main or not, the strength of the weapon held, and whether the slot would work.
    // The empty auxiliary slot stands before the empty main one, so taking the first free slot
    // would fail the test.
    std::vector<EquipSlot> row = {
        {true, 30.0f, true}, {false, std::nullopt, true}, {true, std::nullopt, true}};
    std::optional<EquipMove> m = ChooseEquip(row, {20.0f, 45.0f, 30.0f});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->slot, 2u) << "the empty main slot before the empty auxiliary one";
    EXPECT_EQ(m->bag, 1u);
    // Carries out the first move by hand: 45 is now in the slot and gone from the bag. The bag
    // index in the next answer counts in the shortened list, where 30 is at 1.
    row[2].weapon = 45.0f;
    m = ChooseEquip(row, {20.0f, 30.0f});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->slot, 1u);
    EXPECT_EQ(m->bag, 1u);
}

TEST(AutoEquip, SwapsOnlyForAClearlyStrongerWeaponAndSkipsUnusableSlots) {
    std::vector<EquipSlot> row = {{true, 30.0f, true}, {true, 50.0f, true}, {false, std::nullopt, false}};
    // 32 against 30 is a gain of about 7 percent, too little for a swap. Slot 2 is empty but
    // marked as not working, so it is no way out either.
    EXPECT_FALSE(ChooseEquip(row, {32.0f})) << "barely stronger; the empty slot would not work";
    std::optional<EquipMove> m = ChooseEquip(row, {32.0f, 60.0f});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->slot, 0u) << "replaces the weakest";
    EXPECT_EQ(m->bag, 1u);
    EXPECT_FALSE(ChooseEquip(row, {}));
}

// --- The shop ---

OfferView Offer(OfferKind kind, int32_t price, float strength = 0) {
    // The other fields keep their defaults; tests set soldOut, free, equipped or slotWorks
    // afterwards where a case depends on them.
    OfferView o;
    o.kind = kind;
    o.price = price;
    o.strength = strength;
    return o;
}

TEST(AutoShop, BuysTheBestOfferItCanAfford) {
    LoadoutView l;
    // 40 gold rules out the stronger weapon at 55 and the passive at 60, which leaves the one at
    // 35. At 30 gold that one is out of reach too.
    l.gold = 40;
    l.usableEmptySlots = 1;
    l.weakestEquipped = 20;
    std::vector<OfferView> offers = {Offer(OfferKind::Weapon, 55, 55), Offer(OfferKind::Weapon, 35, 35),
                                     Offer(OfferKind::Passive, 60)};
    std::optional<size_t> pick = ChooseOffer(offers, l);
    ASSERT_TRUE(pick);
    EXPECT_EQ(*pick, 1u) << "the only one the gold pays for";
    l.gold = 30;
    EXPECT_FALSE(ChooseOffer(offers, l)) << "nothing affordable";
    l.gold = 1000;
    offers[0].soldOut = true;
    // An empty optional never equals a value, so this also checks that something was picked.
    EXPECT_EQ(ChooseOffer(offers, l), 1u) << "sold out offers are passed over";
}

TEST(AutoShop, TakesTheFreeOfferFirstAndLeavesWhatItCannotUse) {
    LoadoutView l;
    l.gold = 500;
    // Each offer is blocked for its own reason while gold is plentiful: the bag and the passive
    // places are full, and slotWorks is still unset on the slot.
    l.bagCount = 5;  // full bag
    l.spareWeapons = 5;
    l.weakestEquipped = 30;
    l.passiveCount = 4;  // passive places full
    std::vector<OfferView> offers = {Offer(OfferKind::Weapon, 10, 80), Offer(OfferKind::Passive, 10),
                                     Offer(OfferKind::Slot, 20)};
    EXPECT_FALSE(ChooseOffer(offers, l)) << "no room for the weapon or the passive; the slot would not work";
    offers[2].slotWorks = true;
    EXPECT_EQ(ChooseOffer(offers, l), 2u);
    // An upgrade to an equipped weapon needs no room in the full bag. It is added last and has the
    // highest price, so neither its place in the list nor its price tag can explain the pick.
    OfferView free = Offer(OfferKind::WeaponUpgrade, 90, 40);
    free.free = true;
    free.equipped = true;
    offers.push_back(free);
    EXPECT_EQ(ChooseOffer(offers, l), 3u);
}

TEST(AutoShop, RefreshesOnlyWhenNothingIsWorthBuyingAndGoldRemains) {
    LoadoutView l;
    l.gold = 50;
    l.passiveCount = 4;
    std::vector<OfferView> junk = {Offer(OfferKind::Passive, 30)};
    // The last three arguments are the refresh price, the refreshes already made in this break and
    // the gold that must remain. Here 50 - 6 leaves 44, above 40, while a price of 12 leaves only
    // 38.
    EXPECT_TRUE(ShouldRefresh(junk, l, 6, 0, 40));
    EXPECT_FALSE(ShouldRefresh(junk, l, 12, 0, 40)) << "would leave too little to buy with";
    EXPECT_FALSE(ShouldRefresh(junk, l, 6, 3, 40)) << "enough refreshes this break";
    l.passiveCount = 0;
    // Only 10 has to remain here and 44 would, so the refusal can come only from the passive,
    // which now has a free place.
    EXPECT_FALSE(ShouldRefresh(junk, l, 6, 0, 10)) << "the passive is worth buying first";
}

TEST(AutoShop, LocksAWorthwhileOfferJustOutOfReach) {
    LoadoutView l;
    l.gold = 40;
    l.usableEmptySlots = 1;
    std::vector<OfferView> offers = {Offer(OfferKind::Weapon, 70, 70), Offer(OfferKind::Passive, 10)};
    l.passiveCount = 4;  // the passive is of no use
    // The last argument is the gold expected at the next break. A lock needs a price between the
    // two amounts: 70 is more than the 40 in hand and no more than 90, but it is above the 60 of
    // the third check.
    EXPECT_TRUE(ShouldLock(offers, l, false, 90)) << "70 is out of reach now, within reach next break";
    EXPECT_FALSE(ShouldLock(offers, l, true, 90)) << "locked already";
    EXPECT_FALSE(ShouldLock(offers, l, false, 60)) << "out of reach next break too";
    offers[0].soldOut = true;
    EXPECT_FALSE(ShouldLock(offers, l, false, 90)) << "nothing left worth keeping";
    // The offer goes back on sale first; otherwise the last check would pass because it was sold
    // out and not because 80 gold pays for it.
    offers[0].soldOut = false;
    l.gold = 80;
    EXPECT_FALSE(ShouldLock(offers, l, false, 200)) << "affordable now: bought, not locked";
}

TEST(AutoStage, PlaysTheNewestStageAndReplaysAWonOneAfterDefeatsOnIt) {
    // The fields are open, won and defeats, in that order.
    const StageView open{true, false, 0}, won{true, true, 0}, locked{false, false, 0};
    auto lost = [](int32_t defeats) { return StageView{true, false, defeats}; };
    struct Case {
        const char* name;
        std::vector<StageView> stages;
        int32_t defeatsBeforeReplay;
        // An index into stages, counted from 0, not a stage number; nullopt when no stage is open.
        std::optional<size_t> pick;
    };
    // With a limit of 2, one defeat keeps the player on the newest open stage, while two send it
    // back to the newest won one. If none is won it stays where it is, and a limit of 0 turns
    // replays off however many defeats there are.
    const Case cases[] = {
        {"nothing open", {locked, locked}, 2, std::nullopt},
        {"only the first", {open, locked}, 2, 0},
        {"the newest open one", {won, won, open, locked}, 2, 2},
        {"one defeat is not enough", {won, lost(1), locked}, 2, 1},
        {"two defeats: the newest won stage", {won, won, lost(2), locked}, 2, 1},
        {"more defeats still", {won, lost(5)}, 2, 0},
        {"nothing won to go back to", {lost(4), locked}, 2, 0},
        {"replays off", {won, lost(9)}, 0, 1},
        {"every stage won", {won, won}, 2, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseStage(c.stages, c.defeatsBeforeReplay), c.pick) << c.name;
}

TEST(AutoStage, TheDefeatStreakCountsTheLatestBattlesLostOnOneStage) {
    struct Battle {
        int64_t stage;
        bool won;
        int32_t onThree, onTwo;  // the streak on stages 3 and 2 after it
    };
    // The rows build on one another, so their order matters. Only one stage has a streak at a
    // time: the defeat on 2 in the fifth battle clears the 1 that stage 3 had, and a win clears
    // the count altogether.
    const std::vector<Battle> battles{
        {3, false, 1, 0}, {3, false, 2, 0},  // two lost on the newest
        {2, true, 0, 0},                     // the replay ends the streak
        {3, false, 1, 0}, {2, false, 0, 1},  // a defeat elsewhere starts a new one
        {2, false, 0, 2}, {3, true, 0, 0},
    };
    DefeatStreak streak;
    for (size_t i = 0; i < battles.size(); ++i) {
        streak.Record(battles[i].stage, battles[i].won);
        // Both stages are asked after every battle, so a count left behind on the stage that was
        // not played shows up at once.
        EXPECT_EQ(streak.On(3), battles[i].onThree) << "after battle " << i + 1;
        EXPECT_EQ(streak.On(2), battles[i].onTwo) << "after battle " << i + 1;
    }
}

}  // namespace
}  // namespace cb
