// Attribute formulas and the buff list's rules: stacking, uniqueness by source, mutex groups,
// expiry and damage over time, checked over real frames.
#include <functional>

#include "CharacterFixture.h"

namespace cb {
namespace {

using test::CharacterWorld;
using test::MakeBuff;
using T = BuffAttrbuteTypeEnum;

// Builds a buff with just the three fields set that the formula tests vary. The caller moves the
// returned pointer into a list, which then owns it.
std::unique_ptr<BuffStruct> Active(T type, int32_t value, int32_t level = 1) {
    auto b = std::make_unique<BuffStruct>();
    b->_type = type;
    b->_value = value;
    b->level = level;
    return b;
}

// Tests the attribute block alone: no tables, character or live buff list, just UpdateAttributes
// called with lists made by hand. The bases must be set here because no row is loaded.
class AttributeFormulas : public CharacterWorld {
protected:
    AttributeFormulas() {
        attr = engine.world.CreateObject("Attr")->AddComponent<CharacterAttribute>();
        attr->BaseMaxHp = 100;
        // Odd, so that truncation shows: half of 101 is 50.5 and must read back as 50.
        attr->BaseDef = 101;
        attr->BaseMoveSpeed = 9000;
        attr->BaseAtk = 10;
        attr->BaseAtkRange = 1000;
        attr->BaseWeaponSize = 100;
        attr->BaseWeaponSpeed = 200;
        attr->BaseCoolDown = 300;
        attr->BaseCriticalPercent = 400;
        attr->BaseCriticalDamage = 15000;
    }
    CharacterAttribute* attr = nullptr;
};

// Each buff counts as value × level, and percentages of one attribute are summed before they
// scale. 1500×1 + 1500×2 = 4500, in ten-thousandths 0.45, so (100 + 20) × 1.45 = 174. Multiplying
// the two percentages one after the other would give 179 instead.
TEST_F(AttributeFormulas, PercentScalesBasePlusPoints) {
    BuffList list;
    list.push_back(Active(T::MaxHpPercent, 1500, 1));
    list.push_back(Active(T::MaxHpPercent, 1500, 2));
    list.push_back(Active(T::MaxHpPoint, 20));
    attr->UpdateAttributes(list);
    EXPECT_EQ(attr->RealMaxHp, 174);  // int(1.45 × 120)

    list.clear();
    list.push_back(Active(T::MoveSpeedPercent, 5000));
    attr->UpdateAttributes(list);
    EXPECT_FLOAT_EQ(attr->RealMoveSpeed, 1.35f);  // 1.5 × 9000 / 10000
}

// One buff per case, checked against the single field its type should move. HpRestore, Armor and
// PickUpRange have no base set in this fixture, so their result is just value × level, such as 5 ×
// 2 = 10.
TEST_F(AttributeFormulas, EachTypeChangesItsOwnField) {
    struct Case {
        T type;
        int32_t value, level;
        // Returns double so that integer and float attributes fit one table and one tolerance.
        std::function<double(const CharacterAttribute&)> field;
        double expected;
    };
    auto hp = [](const CharacterAttribute& a) { return double(a.RealMaxHp); };
    auto def = [](const CharacterAttribute& a) { return double(a.RealDef); };
    auto atk = [](const CharacterAttribute& a) { return double(a.RealAtk); };
    auto speed = [](const CharacterAttribute& a) { return double(a.RealMoveSpeed); };
    const Case cases[] = {
        {T::MaxHpPoint, 7, 3, hp, 121},
        {T::MaxHpPercent, -5000, 1, hp, 50},
        {T::DefPoint, 9, 1, def, 110},
        {T::DefPercent, -5000, 1, def, 50},  // int(0.5 × 101): truncated
        {T::MoveSpeed, 1000, 1, speed, 1.0},
        {T::AtkPoint, 5, 3, atk, 25},
        {T::AtkPercent, 1500, 1, atk, 11},  // float 1.15 × 10 is just below 11.5
        {T::AtkRange, 2500, 2, [](auto& a) { return double(a.RealAtkRange); }, 6000},
        {T::WeaponSize, 50, 1, [](auto& a) { return double(a.RealWeaponSize); }, 150},
        {T::WeaponSpeed, 50, 1, [](auto& a) { return double(a.RealWeaponSpeed); }, 250},
        {T::Cooldown, -100, 1, [](auto& a) { return double(a.RealCoolDown); }, 200},
        {T::CriticalPercent, 600, 1, [](auto& a) { return double(a.RealCriticalPercent); }, 1000},
        {T::CriticalDamage, 5000, 1, [](auto& a) { return double(a.RealCriticalDamage); }, 20000},
        {T::HpRestore, 5, 2, [](auto& a) { return double(a.RealHpRestore); }, 10},
        {T::Armor, 4, 1, [](auto& a) { return double(a.RealArmor); }, 4},
        {T::PickUpRange, 5000, 1, [](auto& a) { return double(a.RealPickUpRange); }, 5000},
    };
    // The same block serves every case, so each update has to start again from the bases. After
    // the first case leaves 121 health, the -5000 case must give 50, half of the base 100 and not
    // of 121.
    for (const Case& c : cases) {
        BuffList list;
        list.push_back(Active(c.type, c.value, c.level));
        attr->UpdateAttributes(list);
        EXPECT_NEAR(c.field(*attr), c.expected, 1e-4) << "type " << static_cast<int>(c.type);
    }
}

TEST_F(AttributeFormulas, TypesWithoutAnAttributeChangeNothing) {
    BuffList none;
    // Updating with an empty list fills the Real values from the bases alone, which gives the
    // reference for the comparisons below.
    attr->UpdateAttributes(none);
    int32_t hp = attr->RealMaxHp, atk = attr->RealAtk, def = attr->RealDef;
    float speed = attr->RealMoveSpeed, range = attr->RealAtkRange;
    for (T type : {T::WeaponDuration, T::PhysicalDamage, T::ElementalDamage, T::Dot}) {
        BuffList list;
        // Large value and level, so that a type wrongly wired to an attribute would shift it
        // clearly.
        list.push_back(Active(type, 5000, 3));
        attr->UpdateAttributes(list);
        EXPECT_EQ(attr->RealMaxHp, hp);
        EXPECT_EQ(attr->RealAtk, atk);
        EXPECT_EQ(attr->RealDef, def);
        EXPECT_EQ(attr->RealMoveSpeed, speed);
        EXPECT_EQ(attr->RealAtkRange, range);
        EXPECT_EQ(attr->RealPhysicalDamage, 0);
        EXPECT_EQ(attr->RealElementalDamage, 0);
    }
}

TEST_F(AttributeFormulas, InjuryRateFromArmour) {
    // The points fit armour / (armour + 10): 30 / 40 = 0.75 and 5 / 15 = 1/3. Naming std::pair on
    // the first element fixes the list's element type; the plain braces after it can't be deduced
    // alone.
    for (auto [armor, rate] : {std::pair{0, 0.0f}, {10, 0.5f}, {30, 0.75f}, {5, 1.0f / 3}}) {
        attr->RealArmor = armor;
        EXPECT_NEAR(attr->GetInjuryRate(), rate, 1e-6) << armor;
    }
}

// LoadTables must run before a spawn, since the character's Init takes its base values from the
// loaded rows.
TEST_F(CharacterWorld, BaseValuesComeFromTheRowOfTheType) {
    LoadTables();
    HeroCharacter* hero = SpawnHero();
    CharacterAttribute& h = *hero->attribute;
    EXPECT_EQ(h.BaseMaxHp, 100);
    EXPECT_EQ(h.BaseDef, 2);
    EXPECT_EQ(h.BaseAtk, 10);
    EXPECT_EQ(h.BaseWeaponSize, 3);
    EXPECT_EQ(h.BaseWeaponSpeed, 4);
    EXPECT_EQ(h.BaseCoolDown, 5);
    EXPECT_EQ(h.BaseCriticalPercent, 500);
    EXPECT_EQ(h.BaseCriticalDamage, 15000);
    // Speeds in the rows are ten-thousandths of a unit per second: 30000 becomes 3.
    EXPECT_FLOAT_EQ(h.RealMoveSpeed, 3.0f);
    EXPECT_EQ(h.RealMaxHp, 100);
    EXPECT_EQ(h.CurrentHp, 100);

    HeroCharacter* slime = SpawnMonster(1);
    CharacterAttribute& m = *slime->attribute;
    EXPECT_EQ(m.BaseMaxHp, 50);
    EXPECT_EQ(m.BaseAtk, 5);
    EXPECT_FLOAT_EQ(m.RealMoveSpeed, 2.0f);
    // A monster's strength is attack, health and speed alone.
    EXPECT_EQ(m.BaseDef, 0);
    EXPECT_EQ(m.BaseCriticalDamage, 0);
    EXPECT_EQ(m.BaseAtkRange, 0);
    EXPECT_EQ(m.RealDef, 0);
}

// --- The buff list on a live character -----------------------------------------------------

class BuffList_ : public CharacterWorld {
protected:
    // The counter is hooked in after SpawnHero, so hand-overs during the hero's Init are not
    // counted and a test starts from zero.
    void SetUp() override {
        LoadTables();
        hero = SpawnHero();
        list = hero->buffs.Get();
        attr = hero->attribute.Get();
        // Count the hand-overs to the attribute block.
        auto original = list->BuffUpdate;
        // The earlier callback is held by copy and still called. Without that call the attributes
        // would stop following the list, and calling list->BuffUpdate here instead would recurse
        // without end.
        list->BuffUpdate = [this, original](const BuffList& l) {
            ++updates;
            original(l);
        };
    }
    HeroCharacter* hero = nullptr;
    CharacterBuff* list = nullptr;
    CharacterAttribute* attr = nullptr;
    int updates = 0;
};

TEST_F(BuffList_, UniqueBuffStacksToItsLimitThenOnlyRestartsItsTime) {
    Buff row = MakeBuff(10, "0_10", /*time*/ 5000, 0, /*maxStack*/ 3);
    for (int i = 0; i < 3; ++i) list->UpdateBuff(row, BuffSourceEnum::PASSIVE, T::MaxHpPoint, 10, 5000, 0);
    ASSERT_EQ(list->buffList.size(), 1u);
    // The list holds its buffs through pointers, so this one stays valid for as long as the buff
    // is in the list.
    BuffStruct* buff = list->buffList[0].get();
    EXPECT_EQ(buff->level, 3);
    EXPECT_EQ(attr->RealMaxHp, 130);
    EXPECT_EQ(updates, 3);
    float firstEnd = buff->removeTime;

    // Half a second must pass, or the restarted end time would equal the first one and the
    // comparison below would fail.
    Frames(30);
    // At the limit: new amount and end time, but no recomputation.
    list->UpdateBuff(row, BuffSourceEnum::PASSIVE, T::MaxHpPoint, 20, 5000, 0);
    EXPECT_EQ(buff->level, 3);
    // The amount comes from the argument, not from the row's text, which still says "0_10".
    EXPECT_EQ(buff->_value, 20);
    EXPECT_GT(buff->removeTime, firstEnd);
    EXPECT_NEAR(buff->removeTime, Now() + 5.0, 1e-3);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(attr->RealMaxHp, 130);
    // Forces the recomputation that the call at the limit left out: 100 + 3 × 20 = 160.
    list->RefreshBuffByQuest();
    EXPECT_EQ(attr->RealMaxHp, 160);
}

TEST_F(BuffList_, BuffsWhoseIdsDifferOnlyBeyond32BitsAreKeptApart) {
    Buff low = MakeBuff(7, "0_10", -1, 0, 3);
    // Cut to 32 bits, both ids would be 7, and the second call would stack on the first buff
    // instead of adding one.
    Buff high = MakeBuff(7 + (int64_t{1} << 32), "0_10", -1, 0, 3);
    list->UpdateBuff(low, BuffSourceEnum::PASSIVE, T::MaxHpPoint, 10, -1, 0);
    list->UpdateBuff(high, BuffSourceEnum::PASSIVE, T::MaxHpPoint, 10, -1, 0);
    ASSERT_EQ(list->buffList.size(), 2u) << "two rows, two buffs";
    std::set<int64_t> ids;
    for (const auto& b : list->buffList) {
        EXPECT_EQ(b->level, 1);
        ids.insert(b->ID);
    }
    EXPECT_EQ(ids, (std::set<int64_t>{low.ID, high.ID}));
}

TEST_F(BuffList_, UniquenessDecidesWhetherAnotherSourceAddsAnInstance) {
    // Unique: every source stacks on the first instance.
    Buff unique = MakeBuff(20, "200_1", -1, 0, 5, /*nonUnique*/ 0);
    list->UpdateBuff(unique, BuffSourceEnum::PASSIVE, T::AtkPoint, 1, -1, 0);
    list->UpdateBuff(unique, BuffSourceEnum::WEAPON, T::AtkPoint, 1, -1, 0);
    ASSERT_EQ(list->buffList.size(), 1u);
    EXPECT_EQ(list->buffList[0]->level, 2);

    // Non-unique from A, then B twice: A, B, B. A again stacks on the first.
    Buff shared = MakeBuff(21, "200_1", -1, 0, 5, /*nonUnique*/ 1);
    // These calls follow the unique buff, which keeps index 0, so the shared instances start at
    // index 1.
    list->UpdateBuff(shared, BuffSourceEnum::SUPPORT, T::AtkPoint, 1, -1, 0);
    list->UpdateBuff(shared, BuffSourceEnum::WEAPON, T::AtkPoint, 1, -1, 0);
    // Adds a second WEAPON instance although one is already there: here only the source of the
    // first instance gets stacking.
    list->UpdateBuff(shared, BuffSourceEnum::WEAPON, T::AtkPoint, 1, -1, 0);
    list->UpdateBuff(shared, BuffSourceEnum::SUPPORT, T::AtkPoint, 1, -1, 0);
    ASSERT_EQ(list->buffList.size(), 4u);
    EXPECT_EQ(list->buffList[1]->source, BuffSourceEnum::SUPPORT);
    EXPECT_EQ(list->buffList[1]->level, 2);
    EXPECT_EQ(list->buffList[2]->source, BuffSourceEnum::WEAPON);
    EXPECT_EQ(list->buffList[3]->source, BuffSourceEnum::WEAPON);
    EXPECT_EQ(list->buffList[2]->level, 1);
    // Base 10, the unique buff at level 2, the SUPPORT instance at level 2, and two WEAPON
    // instances at level 1: 16.
    EXPECT_EQ(attr->RealAtk, 10 + 2 + 2 + 1 + 1);
}

TEST_F(BuffList_, MutexGroupKeepsTheStrongerAndReplacesInPlace) {
    list->UpdateBuff(MakeBuff(30, "0_20", -1, 0, 3, 0, /*mutex*/ 7, /*lv*/ 2), BuffSourceEnum::PASSIVE,
                     T::MaxHpPoint, 20, -1, 0);
    // The same id stacks even inside its mutex group; replacement is for another id of the group.
    // Two levels of 20 give 140.
    list->UpdateBuff(MakeBuff(30, "0_20", -1, 0, 3, 0, 7, 2), BuffSourceEnum::PASSIVE, T::MaxHpPoint, 20, -1,
                     0);
    ASSERT_EQ(list->buffList.size(), 1u);
    BuffStruct* held = list->buffList[0].get();
    EXPECT_EQ(held->level, 2);
    EXPECT_EQ(attr->RealMaxHp, 140);
    int before = updates;

    // Weaker: dropped without effect.
    list->UpdateBuff(MakeBuff(31, "0_5", -1, 0, 3, 0, 7, 1), BuffSourceEnum::WEAPON, T::MaxHpPoint, 5, -1, 0);
    EXPECT_EQ(list->buffList.size(), 1u);
    EXPECT_EQ(held->ID, 30);
    EXPECT_EQ(updates, before);

    // Equal or stronger: the same object takes the new buff at stack level 1.
    for (auto [id, lv, amount] : {std::tuple{32, 2, 7}, std::tuple{33, 3, 1000}}) {
        // The order of the pairs matters: after strength 3 is held, the buff of strength 2 would
        // be dropped as weaker. No frames run in this test, so the 3000 ms can't expire.
        list->UpdateBuff(MakeBuff(id, "100_0", 3000, 0, 3, 0, 7, lv), BuffSourceEnum::WEAPON, T::MaxHpPercent,
                         amount, 3000, 0);
        ASSERT_EQ(list->buffList.size(), 1u);
        EXPECT_EQ(list->buffList[0].get(), held);
        EXPECT_EQ(held->ID, id);
        EXPECT_EQ(held->level, 1);
        EXPECT_EQ(held->mutexLevel, lv);
        EXPECT_EQ(held->source, BuffSourceEnum::WEAPON);
        EXPECT_EQ(held->_type, T::MaxHpPercent);
    }
    // Both the old 40 points and the first replacement's 7 are gone; only 1000 at level 1 counts.
    EXPECT_EQ(attr->RealMaxHp, 110);  // 1.1 × 100
    EXPECT_EQ(updates, before + 2);

    // A buff of another group does not touch it.
    list->UpdateBuff(MakeBuff(40, "0_1", -1, 0, 1, 0, 8, 1), BuffSourceEnum::WEAPON, T::MaxHpPoint, 1, -1, 0);
    EXPECT_EQ(list->buffList.size(), 2u);
}

TEST_F(BuffList_, ExpiryAtTheNextCheckRecomputesOnce) {
    // A time of 0 still takes effect until the next check, so its 30 is part of the 142 below. A
    // time of -1 never expires.
    list->UpdateBuff(MakeBuff(50, "0_30", 0), BuffSourceEnum::WEAPON, T::MaxHpPoint, 30, 0, 0);
    list->UpdateBuff(MakeBuff(51, "0_5", -1), BuffSourceEnum::SUPPORT, T::MaxHpPoint, 5, -1, 0);
    list->UpdateBuff(MakeBuff(52, "0_7", 2500), BuffSourceEnum::WEAPON, T::MaxHpPoint, 7, 2500, 0);
    EXPECT_EQ(attr->RealMaxHp, 142);
    int before = updates;

    // Just before the first check everything is still there.
    Frames(55);
    // 55 frames are about 0.92 s. The 0 ms buff is overdue but stays, because expiry is looked at
    // about once a second.
    EXPECT_EQ(list->buffList.size(), 3u);
    RunFor(0.2);  // the first check: the 0 ms buff goes
    ASSERT_EQ(list->buffList.size(), 2u);
    EXPECT_EQ(list->buffList[0]->ID, 51);
    EXPECT_EQ(attr->RealMaxHp, 112);
    EXPECT_EQ(updates, before + 1);

    RunFor(1.0);  // second check (t ≈ 2): nothing expires, nothing is recomputed
    EXPECT_EQ(updates, before + 1);
    // The buff outlives its 2.5 s by about half a second, until the check that follows its end.
    RunFor(1.0);  // third check (t ≈ 3): the 2.5 s buff goes
    ASSERT_EQ(list->buffList.size(), 1u);
    EXPECT_EQ(attr->RealMaxHp, 105);
    EXPECT_EQ(updates, before + 2);

    RunFor(5.0);  // the permanent one stays
    EXPECT_EQ(list->buffList.size(), 1u);
    EXPECT_EQ(updates, before + 2);
}

TEST_F(CharacterWorld, DotDealsOneLevelsAmountOncePerCheck) {
    LoadTables();
    HeroCharacter* slime = SpawnMonster(1);  // 50 health
    HeroHealth* health = slime->Health();
    std::vector<std::pair<double, int>> drops;  // (time, health after)
    int last = health->_cur;
    // The 500 ms interval is shorter than the one-second gap between checks. A tick falls due
    // twice per gap, yet one is dealt.
    Buff dot = MakeBuff(60, "1000_12", -1, /*interval*/ 500, /*maxStack*/ 3);
    slime->buffs->UpdateBuff(dot, BuffSourceEnum::WEAPON, T::Dot, 12, -1, 500);
    slime->buffs->UpdateBuff(dot, BuffSourceEnum::WEAPON, T::Dot, 12, -1, 500);  // level 2: still 12 a tick
    // Steps frame by frame instead of using RunFor, so that each drop is recorded with the time of
    // its own frame.
    for (int i = 0; i < 200; ++i) {
        engine.Frame(1.0 / 60);
        if (health->_cur != last) {
            drops.emplace_back(Now(), health->_cur);
            last = health->_cur;
        }
    }
    // 200 frames ≈ 3.3 s: three checks, one tick each, the first at the first check.
    ASSERT_EQ(drops.size(), 3u);
    EXPECT_NEAR(drops[0].first, 1.0, 0.05);
    EXPECT_NEAR(drops[1].first, 2.0, 0.05);
    EXPECT_NEAR(drops[2].first, 3.0, 0.08);
    // 50 - 12 = 38. If the amount grew with the stack level, the first tick would leave 26.
    EXPECT_EQ(drops[0].second, 38);
    EXPECT_EQ(drops[1].second, 26);
    EXPECT_EQ(drops[2].second, 14);
}

// Accepts exactly two whole numbers joined by one underscore; the amount may be negative.
TEST(BuffValueText, ReadsTypeAndAmount) {
    struct Case {
        const char* text;
        bool ok;
        int32_t type, amount;
    };
    for (const Case& c : {Case{"0_60", true, 0, 60}, Case{"1000_-5", true, 1000, -5},
                          Case{"300_1500", true, 300, 1500}, Case{"", false, 0, 0}, Case{"12", false, 0, 0},
                          Case{"1_2_3", false, 0, 0}, Case{"a_1", false, 0, 0}, Case{"1_", false, 0, 0}}) {
        // Preset to 99 to show that a failed parse writes 0 to both outputs. For "1_" even the
        // readable type 1 must not be left behind.
        int32_t type = 99, amount = 99;
        EXPECT_EQ(CharacterBuff::ParseBuffValue(c.text, type, amount), c.ok) << c.text;
        EXPECT_EQ(type, c.type) << c.text;
        EXPECT_EQ(amount, c.amount) << c.text;
    }
}

}  // namespace
}  // namespace cb
