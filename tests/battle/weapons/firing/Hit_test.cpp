// Hit resolution over real trigger contacts: the damage of hero and monster weapons with criticals
// and floors, heals, knock-back against the monster's weight, the hero's hit cool-down, on-hit
// buffs strengthened by upgrade entries and scaled for damage over time, and the stops that leave
// a contact without any effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FiringBattle.h"
#include "app/Util.h"
#include "battle/characters/CharacterBuff.h"
#include "battle/characters/HeroHealth.h"
#include "battle/level/BloodText.h"
#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/DropBullet.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "battle/weapons/LineBullet.h"
#include "platform/random/Random.h"
#include "platform/time/Time.h"

namespace cb {
namespace {

using test::BattleTables;
using test::BattleWorld;
using test::FiringBattle;
using test::FiringTables;

constexpr int32_t kDummy = 1;
constexpr int32_t kRivet = 10100;
constexpr int32_t kBite = 19100;
constexpr int32_t kHealingSpring = 11300;
constexpr int32_t kFlameJet = 10700;
// Counted in ten-thousandths: 2000 multiplies the damage by 1.2.
constexpr int32_t kDamageEntry = 29001;  // Affixe_Damage 2000
constexpr int32_t kBuffEntry = 29002;    // strengthens buff 1303

// The numbers on screen of one kind ("BloodText_Hit", "BloodText_Critical", "BloodText_Health").
std::vector<std::string> Numbers(BattleWorld& w, const std::string& kind) {
    // Inactive objects are skipped, as are those without a "Text" child that carries a BloodText,
    // so only numbers that are switched on count.
    std::vector<std::string> out;
    for (GameObject* g : w.Objects(kind))
        if (g->activeSelf())
            if (Transform* t = g->transform().Find("Text"))
                if (auto* text = t->gameObject().GetComponent<BloodText>()) out.push_back(text->text);
    return out;
}

// Compares whole strings: "18" does not match "180".
int Count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

// An attack of 100 keeps the expected damages whole. The upgrade copies row 20001 but zeroes its
// power bonus, so only the damage multiplier acts on the results.
BattleTables DamageTables() {
    BattleTables t = FiringTables();
    t.Row("Player", 1)["Attack"] = 100;
    t.Row("Player", 1)["Hp"] = 1000000;
    t.AddRow("Weapon_Passive_Upgrade", {{"ID", kDamageEntry}, {"Affixe_Power", 0}, {"Affixe_Damage", 2000}},
             20001);
    return t;
}

// Attack 100 × power 15000 / 10000 = 150, × 1.2 from the upgrade = 180, and × 15000 / 10000 on a
// critical = 270. A chance of -1 lies below every draw, whereas 0 would still strike critically on
// a draw of 0; 10000 makes each hit critical.
TEST(Hit, HeroWeaponDamageWithTheUpgradeMultiplierAndCriticals) {
    struct Case {
        int64_t critical;
        int32_t damage;
        const char* kind;
    } cases[] = {{-1, 180, "BloodText_Hit"}, {10000, 270, "BloodText_Critical"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Weapon_Critical " << c.critical);
        BattleTables t = DamageTables();
        // The row has to be edited before FiringBattle takes its snapshot of the tables. Bullet
        // rows are looked up by BulletID, not by the default key.
        auto& row = t.Row("Weapon_Bullet", kRivet, "BulletID");
        row["Weapon_Power"] = 15000;
        row["Weapon_Critical"] = c.critical;
        row["Weapon_CriticalDamage"] = 15000;
        BattleWorld w(FiringBattle(t));
        HeroCharacter* hero = w.SpawnBattleHero({20, 20});
        HeroCharacter* dummy = w.CreateMonster({23, 20}, kDummy);
        auto slot = w.AddSlot(*hero, 5001, kRivet);
        hero->weapons->AddWeaponPassive(kRivet, kDamageEntry);
        const int32_t before = dummy->Health()->_cur;
        // Real frames: the gun finds the dummy, its bullet flies and touches it.
        ASSERT_TRUE(w.RunUntil([&] { return dummy->Health()->_cur < before; }, 120));
        // RunUntil stops at the first frame in which health has dropped, so the difference is a
        // single bullet's damage and just one number and one hit sound are expected.
        EXPECT_EQ(before - dummy->Health()->_cur, c.damage);
        EXPECT_EQ(Count(Numbers(w, c.kind), std::to_string(c.damage)), 1);
        EXPECT_EQ(Count(w.sounds, c.critical > 0 ? "SE_Battle_HitCrt_Kinetic" : "SE_Battle_Hit_Kinetic"), 1);
        (void)slot;
    }
}

// The first seed whose first draw of Util::Random(0, 10000) is `r`.
uint64_t SeedDrawing(int32_t r) {
    // Tries seeds upward from 1 and leaves the shared generator one draw past the seed it found,
    // so the caller must seed again before using it. With about 10000 possible draws, a match
    // usually turns up after some ten thousand tries, far below the limit.
    for (uint64_t seed = 1; seed < 2000000; ++seed) {
        Random::Instance().Seed(seed);
        if (Util::Random(0, 10000) == r) return seed;
    }
    ADD_FAILURE() << "no seed draws " << r;
    return 0;
}

TEST(Hit, CriticalChanceIncludesItsBoundDraw) {
    // Weapon_Critical 2000 strikes critically for draws 0 … 2000: 2001 in 10000. Weapon_Critical 0
    // still does for the draw 0.
    struct Case {
        int64_t critical;
        int32_t draw;
        bool crit;
    } cases[] = {{2000, 2000, true}, {2000, 2001, false}, {0, 0, true}, {0, 1, false}};
    // One world serves all four cases, because the damage is computed directly and no bullet has
    // to fly. Hero, dummy and bullets stand far apart, and no frame runs between the cases.
    BattleWorld w(FiringBattle(DamageTables()));
    HeroCharacter* hero = w.SpawnBattleHero({5, 5});
    HeroCharacter* dummy = w.CreateMonster({30, 30}, kDummy);
    auto slot = w.AddSlot(*hero, 5001, kRivet);
    hero->weapons->AddWeaponPassive(kRivet, kDamageEntry);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Weapon_Critical " << c.critical << ", draw " << c.draw);
        Weapon_Bullet row = w.BulletRow(kRivet);
        row.Weapon_Power = 15000;
        row.Weapon_Critical = c.critical;
        row.Weapon_CriticalDamage = 15000;
        // Dereferenced without a check: the addition exists because AddWeaponPassive was called
        // for this weapon above.
        WeaponAddition add = *hero->weapons->FindAddition(kRivet);
        auto b = w.Spawn<LineBullet>(row, hero, {1, 0}, {5, 40}, slot, 0, add);
        const uint64_t seed = SeedDrawing(c.draw);
        // Seeded after the spawn and right before ComputeDamage, so the critical roll is the first
        // draw. A new random draw placed ahead of that roll inside ComputeDamage would break these
        // cases.
        Random::Instance().Seed(seed);
        bool critical = false;
        const float damage = b->ComputeDamage(*dummy, critical);
        EXPECT_EQ(critical, c.crit);
        EXPECT_EQ(static_cast<int32_t>(damage), c.crit ? 270 : 180);
    }
}

// Attack 30 - defence 10 - armour 10 = 10 for the strong monster. The weak one would reach 5 - 20
// = -15 and is raised to 1. With power 0 that floor does not apply and the result stays negative,
// which the last part of the test relies on.
TEST(Hit, MonsterWeaponsSubtractDefenceAndArmourWithAFloorOfOne) {
    BattleTables t = FiringTables();
    t.Row("Player", 1)["Defense"] = 10;
    // Defence comes from the Player row, but armour comes from this buff; the assertions below
    // confirm that both reach 10 before any damage is computed.
    t.AddRow("Buff", {{"ID", 9901},
                      {"NonUnique", 0},
                      {"MutexID", 0},
                      {"MutexLv", 0},
                      {"MaxStack", 1},
                      {"Value", "4_10"},
                      {"Time", -1},
                      {"Interval", 0}});
    t.Row("Monster", 2)["Atk"] = 30;
    // A copy of monster 2 under its own ids, so the two shooters differ only in attack.
    t.AddRow("Monster", {{"ID", 902}, {"MonsterID", 902}, {"Atk", 5}}, 2);
    BattleWorld w(FiringBattle(t));
    HeroCharacter* hero = w.SpawnBattleHero({20, 20});
    ASSERT_TRUE(hero->buffs->ApplyRow(*w.data->GetBuffConfig(9901), BuffSourceEnum::SUPPORT));
    ASSERT_EQ(hero->attribute->RealArmor, 10);
    ASSERT_EQ(hero->attribute->RealDef, 10);
    HeroCharacter* strong = w.CreateMonster({30, 40}, 2);
    HeroCharacter* weak = w.CreateMonster({32, 40}, 902);

    struct Case {
        HeroCharacter* shooter;
        int64_t power;
        float damage;
    } cases[] = {{strong, 10000, 10}, {weak, 10000, 1}, {weak, 0, -2.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "attack " << c.shooter->attribute->RealAtk << ", power " << c.power);
        Weapon_Bullet row = w.BulletRow(kBite);
        row.Weapon_Power = c.power;
        row.Weapon_Critical = 10000;  // monsters never strike critically
        // Placed well away from the hero, so no contact changes his health while the values are
        // computed directly.
        auto b = w.Spawn<DropBullet>(row, c.shooter, {1, 0}, {5, 50});
        // Starts as true to prove that ComputeDamage itself writes false for a monster's weapon.
        bool critical = true;
        EXPECT_FLOAT_EQ(b->ComputeDamage(*hero, critical), c.damage);
        EXPECT_FALSE(critical);
    }

    // A real bite: the hero's health takes the 10.
    const int32_t before = hero->Health()->_cur;
    // A fresh row from the table, without the power and critical changes made in the loop; it must
    // still give the 10 of the first case.
    Weapon_Bullet bite = w.BulletRow(kBite);
    w.Spawn<DropBullet>(bite, strong, {1, 0}, hero->transform().position().xy());
    w.Frames(2);
    EXPECT_EQ(before - hero->Health()->_cur, 10);
    // A bite that computes nothing positive deals nothing at all, but still counts as a hit.
    bite.Weapon_Power = 0;
    w.Frames(30);  // past the hero's hit cool-down
    const int32_t now = hero->Health()->_cur;
    auto none = w.Spawn<DropBullet>(bite, weak, {1, 0}, hero->transform().position().xy());
    w.Frames(2);
    EXPECT_EQ(hero->Health()->_cur, now);
    EXPECT_EQ(none->_damage_cnt, 1);
}

// Follows one healing hit through health, numbers and knock-back. The dummy's weight is 0, so
// nothing is taken off the thrust.
TEST(Hit, HealingBulletHealsWithoutCriticalButStillKnocksBack) {
    BattleTables t = FiringTables();
    t.Row("Monster", kDummy)["Weight"] = 0;
    auto& row = t.Row("Weapon_Bullet", kRivet, "BulletID");
    row["EffectTag"] = 2;
    row["Weapon_Critical"] = 10000;  // the roll still multiplies; the heal just never shows as one
    row["Weapon_Thrust"] = 2;
    BattleWorld w(FiringBattle(t));
    HeroCharacter* hero = w.SpawnBattleHero({5, 20});
    HeroCharacter* dummy = w.CreateMonster({20, 20}, kDummy);
    // The dummy is hurt first, because a target at full health has no room to show the 18 healed.
    dummy->Health()->OnDamage(*dummy, 500000, false, 0);
    const int32_t hurt = dummy->Health()->_cur;
    const Vec2 at = dummy->transform().position().xy();
    w.Frames(30);
    // Hero attack 10 × power 12000 / 10000 = 12, × 1.5 from the roll: 18, healed.
    w.Spawn<DropBullet>(w.BulletRow(kRivet), hero, {1, 0}, at + Vec2(0, 0.5f));
    w.Frames(2);
    EXPECT_EQ(dummy->Health()->_cur, hurt + 18);
    EXPECT_EQ(Count(Numbers(w, "BloodText_Health"), "18"), 1);
    EXPECT_TRUE(Numbers(w, "BloodText_Critical").empty());
    w.Frames(10);
    // The hero stands 15 units to the left, so a push away from him raises x.
    EXPECT_GT(dummy->transform().position().x, at.x + 0.2f) << "pushed away from the hero";
}

// The strength is thrust minus weight: 2 - 3 = -1 moves nothing, 2 - 1 = 1 pushes the dummy.
TEST(Hit, KnockBackStrengthIsLessTheMonstersWeight) {
    struct Case {
        int64_t weight;
        bool moves;
    } cases[] = {{3, false}, {1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Weight " << c.weight << ", thrust 2");
        BattleTables t = FiringTables();
        t.Row("Monster", kDummy)["Weight"] = c.weight;
        BattleWorld w(FiringBattle(t));
        HeroCharacter* hero = w.SpawnBattleHero({5, 20});
        HeroCharacter* dummy = w.CreateMonster({20, 20}, kDummy);
        const Vec2 at = dummy->transform().position().xy();
        Weapon_Bullet row = w.BulletRow(kRivet);
        row.Weapon_Thrust = 2;
        w.Spawn<DropBullet>(row, hero, {1, 0}, at + Vec2(0, 0.5f));
        w.Frames(15);
        // Rules out a miss, which would also leave the heavy dummy where it stood.
        EXPECT_LT(dummy->Health()->_cur, dummy->Health()->_max) << "the hit counted";
        const float moved = Vec2::Distance(dummy->transform().position().xy(), at);
        if (c.moves) {
            // 0.08 s is 4.8 frames at 60 per second, so the push cannot end exactly on a frame.
            // The tolerance of 0.06 is slightly more than the 0.05 units covered in one frame.
            EXPECT_NEAR(moved, 0.08f * 3, 0.06f);  // strength 1: 3 units/s for 0.08 s
        } else {
            EXPECT_LT(moved, 1e-5f);
        }
    }
}

// Plays bite, blocked bite, heal and bite again on one hero. Each damaging bite is worth the
// crawler's attack of 5, and the cool-down lies between the two waits used here.
TEST(Hit, HeroTakesOneDamagingHitPerCooldownButHealsAnyTime) {
    BattleTables t = FiringTables();
    // A crawler that neither walks nor bites by itself: it only lends its attack to the bites below.
    t.AddRow("Monster",
             {{"ID", 903}, {"MonsterID", 903}, {"Atk", 5}, {"Mov", 0}, {"Weapon", "0"}, {"WeaponSlot", "0"}},
             2);
    BattleWorld w(FiringBattle(t));
    HeroCharacter* hero = w.SpawnBattleHero({20, 20});
    HeroCharacter* crawler = w.CreateMonster({35, 45}, 903);
    HeroHealth* health = hero->Health();
    const Vec2 at = hero->transform().position().xy();
    // Each call spawns a new bullet on the hero's spot, so a missing loss of health comes from the
    // cool-down and not from a bullet already used up.
    auto bite = [&] { w.Spawn<DropBullet>(w.BulletRow(kBite), crawler, {1, 0}, at); };

    bite();
    w.Frames(2);
    EXPECT_EQ(health->_cur, 195);
    w.Frames(10);  // 0.2 s after the first bite
    bite();
    w.Frames(2);
    EXPECT_EQ(health->_cur, 195) << "inside the 0.33 s cool-down";
    // A healing spring (hero attack 10 × power 100000) is not held back by the cool-down.
    w.Spawn<DropBullet>(w.BulletRow(kHealingSpring), hero, {1, 0}, at);
    w.Frames(2);
    // The spring is worth 10 × 100000 / 10000 = 100, but health stops at its maximum: 195 goes to
    // 200.
    EXPECT_EQ(health->_cur, 200);
    w.Frames(10);  // 0.4 s after the first bite
    bite();
    w.Frames(2);
    // The blocked bite came only about 0.23 s before this one. That this one hurts shows that
    // neither the blocked bite nor the heal restarted the cool-down.
    EXPECT_EQ(health->_cur, 195);
}

// Fixes the order of two steps inside Hit: the time stamp comes first, the pierce check second.
// Swapping them would leave the stamp at -100 and fail the last check.
TEST(Hit, TheHerosCoolDownIsStampedBeforeThePierceLimitStopsAHit) {
    BattleTables t = FiringTables();
    t.AddRow("Monster",
             {{"ID", 903}, {"MonsterID", 903}, {"Atk", 5}, {"Mov", 0}, {"Weapon", "0"}, {"WeaponSlot", "0"}},
             2);
    BattleWorld w(FiringBattle(t));
    HeroCharacter* hero = w.SpawnBattleHero({20, 20});
    HeroCharacter* crawler = w.CreateMonster({35, 45}, 903);
    w.Frames(30);
    Weapon_Bullet row = w.BulletRow(kBite);
    row.Weapon_Through = 0;  // spent from the start: the pierce limit stops its every hit
    // Spawned far from the hero, so the direct call to Hit below is the only contact.
    auto spent = w.Spawn<DropBullet>(row, crawler, {1, 0}, {5, 45});
    hero->LastBeHitedTime = -100;  // the cool-down is long over
    const int32_t before = hero->Health()->_cur;
    spent->Hit(*hero);
    EXPECT_EQ(hero->Health()->_cur, before) << "no damage from a spent bullet";
    // No frame runs between Hit and this check, so the clock still shows the moment of the
    // contact.
    EXPECT_FLOAT_EQ(hero->LastBeHitedTime, static_cast<float>(Time::time()))
        << "but the contact started the hero's cool-down first";
}

// Separates the parts of a hit that depend on positive damage (health, knock-back, statistics)
// from the on-hit buff, which does not.
TEST(Hit, ANotPositiveDamageHurtsAndPushesNothingButTheBuffStillLands) {
    BattleWorld w(FiringBattle());
    HeroCharacter* hero = w.SpawnBattleHero({5, 5});
    auto slot = w.AddSlot(*hero, 5001, kFlameJet);
    HeroCharacter* dummy = w.CreateMonster({30, 40}, kDummy);
    const Vec2 at = dummy->transform().position().xy();
    Weapon_Bullet row = w.BulletRow(kFlameJet);
    // Guards the content row: the search at the end looks for this very buff id.
    ASSERT_EQ(row.Buff, "1303");
    row.Weapon_Power = 0;  // 0 damage
    // A chance of 0 can still roll a critical on a draw of 0, but multiplying a damage of 0
    // changes nothing.
    row.Weapon_Critical = 0;
    row.Weapon_Thrust = 5;  // would push the dummy if the hit were damaging
    int statistics = 0;
    auto b = w.Spawn<DropBullet>(row, hero, {1, 0}, at, slot);
    // Set before any frame runs, so a report from the first contact would be counted too.
    b->damageStatistics = [&](int32_t) { ++statistics; };
    // A quarter of a second, well beyond the 0.08 s a push lasts, so any knock-back would have
    // shown by now.
    w.Frames(15);
    EXPECT_EQ(dummy->Health()->_cur, dummy->Health()->_max);
    EXPECT_LT(Vec2::Distance(dummy->transform().position().xy(), at), 1e-5f) << "no knock-back";
    EXPECT_EQ(statistics, 0);
    bool buffed = false;
    for (const auto& buff : dummy->buffs->buffList) buffed = buffed || buff->ID == 1303;
    EXPECT_TRUE(buffed) << "the on-hit buff is applied whatever the damage";
}

// One hero fires the same shot before and after gaining the upgrade. Only the second buff may
// carry the bonuses, so the upgrade must not be added any earlier.
TEST(Hit, OnHitBuffScalesDamageOverTimeByTheShotsAttackAndTakesUpgradeBonuses) {
    BattleTables t = FiringTables();
    t.Row("Player", 1)["Attack"] = 80;
    t.Row("Player", 1)["Hp"] = 1000000;
    t.Row("Buff", 1303)["Value"] = "1000_500";
    // BuffValue and BuffTime are added to the buff's own numbers: 500 + 500 for the value and 3000
    // + 1000 for the duration. Affixe_Power is 0, so the copied row brings no power bonus along.
    t.AddRow("Weapon_Passive_Upgrade",
             {{"ID", kBuffEntry},
              {"Affixe_Power", 0},
              {"Buff", 1303},
              {"BuffValue", "500"},
              {"BuffTime", "1000"},
              {"BuffInterval", "0"}},
             20001);
    BattleWorld w(FiringBattle(t));
    HeroCharacter* hero = w.SpawnBattleHero({5, 5});
    auto slot = w.AddSlot(*hero, 5001, kFlameJet);
    HeroCharacter* plain = w.CreateMonster({30, 40}, kDummy);
    // Each shot gets a dummy of its own, so the second buff never meets the first in the same
    // list.
    HeroCharacter* strengthened = w.CreateMonster({30, 30}, kDummy);
    // Returns null when the character does not carry the buff. The pointer belongs to the list and
    // is only good while the buff stays in it.
    auto buffOf = [](HeroCharacter* c) -> const BuffStruct* {
        for (const auto& b : c->buffs->buffList)
            if (b->ID == 1303) return b.get();
        return nullptr;
    };

    // The slot is passed along so that the bullet belongs to the hero's weapon, the one the
    // upgrade is later added to.
    w.Spawn<DropBullet>(w.BulletRow(kFlameJet), hero, {1, 0}, plain->transform().position().xy(), slot);
    w.Frames(2);
    const BuffStruct* first = buffOf(plain);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->_value, 4) << "80 × 500 / 10000";
    EXPECT_EQ(first->_duration, 3000);
    EXPECT_EQ(first->source, BuffSourceEnum::WEAPON);

    hero->weapons->AddWeaponPassive(kFlameJet, kBuffEntry);
    w.Spawn<DropBullet>(w.BulletRow(kFlameJet), hero, {1, 0}, strengthened->transform().position().xy(),
                        slot);
    w.Frames(2);
    const BuffStruct* second = buffOf(strengthened);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->_value, 8) << "80 × (500 + 500) / 10000";
    EXPECT_EQ(second->_duration, 4000);

    // A Buff number without a row applies nothing.
    Weapon_Bullet none = w.BulletRow(kFlameJet);
    none.Buff = "987654";
    HeroCharacter* third = w.CreateMonster({20, 40}, kDummy);
    w.Spawn<DropBullet>(none, hero, {1, 0}, third->transform().position().xy(), slot);
    w.Frames(2);
    // The lost health proves that the bullet did touch, so the empty list below is due to the
    // unknown buff id and not to a miss.
    EXPECT_LT(third->Health()->_cur, third->Health()->_max);
    EXPECT_TRUE(third->buffs->buffList.empty());
}

// Every trace a hit can leave is checked: health, buffs, sound, hit count and last enemy. A
// contact that is ignored must stop before the first of them.
TEST(Hit, IgnoredContactsHaveNoEffectAtAll) {
    BattleWorld w(FiringBattle());
    HeroCharacter* hero = w.SpawnBattleHero({20, 20});
    HeroCharacter* dummy = w.CreateMonster({30, 40}, kDummy);
    const Vec2 dummyAt = dummy->transform().position().xy() + Vec2(0, 0.5f);
    // Carries a buff so that a contact let through by mistake would show in the buff lists as well
    // as in the health.
    Weapon_Bullet burning = w.BulletRow(kRivet);
    burning.Buff = "1303";

    // The excluded enemy.
    auto spared = w.Spawn<DropBullet>(burning, hero, {1, 0}, dummyAt);
    // Set after the spawn but before the first frame, so the exclusion is in place when the
    // contact is resolved.
    spared->_whiteEnemy = Ref<HeroCharacter>(dummy);
    // A hero bullet touching the hero (its TargetTag is monsters only).
    auto own = w.Spawn<DropBullet>(burning, hero, {1, 0}, hero->transform().position().xy());
    w.Frames(3);
    EXPECT_EQ(dummy->Health()->_cur, dummy->Health()->_max);
    EXPECT_EQ(hero->Health()->_cur, hero->Health()->_max);
    EXPECT_TRUE(dummy->buffs->buffList.empty());
    EXPECT_TRUE(hero->buffs->buffList.empty());
    EXPECT_EQ(Count(w.sounds, "SE_Battle_Hit_Kinetic"), 0);
    EXPECT_EQ(spared->_damage_cnt + own->_damage_cnt, 0);
    EXPECT_FALSE(spared->_lastEnemy);

    // Pierce limit 1: two dummies touched in the same step; only the first contact counts.
    HeroCharacter* one = w.CreateMonster({10, 40}, kDummy);
    // The same position as the first dummy, so both touch the bullet in one step and the pierce
    // limit has to hold within that step, not just between frames.
    HeroCharacter* twin = w.CreateMonster({10, 40}, kDummy);
    auto once = w.Spawn<DropBullet>(w.BulletRow(kRivet), hero, {1, 0}, {10, 40.5f});
    w.Frames(1);
    // Adds two comparisons as 0 or 1. Which dummy is hurt is left open, since the order of
    // contacts within a step is not part of the rule.
    const int hurt =
        (one->Health()->_cur < one->Health()->_max) + (twin->Health()->_cur < twin->Health()->_max);
    EXPECT_EQ(hurt, 1);
    EXPECT_EQ(once->_damage_cnt, 1);
    EXPECT_EQ(Count(w.sounds, "SE_Battle_Hit_Kinetic"), 1);
    w.Frames(1);
    // The test's own pointer keeps the bullet object alive, so the level can still be asked about
    // it after dropping it.
    EXPECT_FALSE(w.level->HasBullet(once.get())) << "gone at its next update";
}

// A bullet's object outlives the bullet by a short delay (its shape stays in the world); a contact
// that begins then has no one to resolve it and changes nothing.
TEST(Hit, AContactAfterItsBulletIsGoneHasNoEffect) {
    BattleWorld w(FiringBattle());
    HeroCharacter* hero = w.SpawnBattleHero({20, 20});
    HeroCharacter* dummy = w.CreateMonster({30, 40}, kDummy);
    Weapon_Bullet burning = w.BulletRow(kRivet);
    burning.Buff = "1303";
    auto bullet =
        w.Spawn<DropBullet>(burning, hero, {1, 0}, dummy->transform().position().xy() + Vec2(0, 0.5f));
    // The handle to the world object is taken while the bullet exists, because the object is
    // checked after the bullet is gone.
    Ref<GameObject> object = bullet->_bullet;
    std::weak_ptr<DropBullet> watch = bullet;
    // Drops the level's hold on the bullet and the next line drops the test's; the expired watch
    // then proves that nothing else owns it. All this happens before the first frame, so the
    // contact can only begin afterwards.
    w.level->ClearBulltes();
    bullet.reset();
    ASSERT_TRUE(watch.expired());
    w.Frames(3);
    // Without this check the test could pass for the wrong reason: had the object vanished with
    // its bullet, there would be no shape left to touch the dummy.
    ASSERT_TRUE(object) << "the object waits out its delay";
    EXPECT_EQ(dummy->Health()->_cur, dummy->Health()->_max);
    EXPECT_TRUE(dummy->buffs->buffList.empty());
    EXPECT_EQ(Count(w.sounds, "SE_Battle_Hit_Kinetic"), 0);
}

}  // namespace
}  // namespace cb
