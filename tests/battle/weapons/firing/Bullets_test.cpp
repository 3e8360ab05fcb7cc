// Projectiles over real frames: size, facing and spin; straight flight; the lifetime, range and
// bounds ends with their removal; the out-and-back course; the bouncing re-aim through real
// contacts; the charge dash of the shooter.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FiringBattle.h"
#include "battle/characters/HeroHealth.h"
#include "battle/weapons/BounceBullet.h"
#include "battle/weapons/CircleRoundBullet.h"
#include "battle/weapons/CollisionBullet.h"
#include "battle/weapons/DropBullet.h"
#include "battle/weapons/EmitterBase.h"
#include "battle/weapons/LineBullet.h"
#include "platform/time/Time.h"

namespace cb {
namespace {

using test::BattleTables;
using test::BattleWorld;
using test::FiringBattle;
using test::FiringTables;

constexpr int32_t kDummy = 1;
constexpr int32_t kRivet = 10100;   // line bullet
constexpr int32_t kTesla = 10400;   // bouncing bullet
constexpr int32_t kWrench = 10300;  // out-and-back bullet

TEST(BulletRules, ScaleFacingAndSpeed) {
    EXPECT_FLOAT_EQ(Bullet::Scale(15000, 2000, 0), 1.8f);
    EXPECT_FLOAT_EQ(Bullet::Scale(10000, 0, 5000), 1.5f);
    EXPECT_FLOAT_EQ(Bullet::Scale(10000, 0, 0), 1.0f);

    struct Case {
        Vec2 dir;
        float degrees;
    } cases[] = {{{1, 0}, 0}, {{0, 1}, 90}, {{-1, 0}, 180}, {{0, -1}, -90}, {{-1, -1}, -135}, {{0, 0}, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(Bullet::FacingAngle(c.dir), c.degrees, 1e-4f) << c.dir.x << "," << c.dir.y;

    EXPECT_FLOAT_EQ(Bullet::Speed(120000, 0), 12.0f);
    EXPECT_FLOAT_EQ(Bullet::Speed(120000, 30000), 15.0f);
}

TEST(Bullets, LineBulletFliesStraightFacingItsCourse) {
    BattleWorld w(FiringBattle());
    HeroCharacter* hero = w.SpawnBattleHero({5, 5});
    Weapon_Bullet row = w.BulletRow(kRivet);  // 12 units/s, IsRotate 1
    row.Weapon_Duration = -1;
    row.BulletDisappearMode = 0;
    auto b = w.Spawn<LineBullet>(row, hero, {0, -2}, {20, 40});
    GameObject* obj = b->_bullet.Get();
    ASSERT_NE(obj, nullptr);
    EXPECT_NEAR(obj->transform().Find("Model")->localRotation(), -90, 1e-4f);

    w.Frames(30);
    const Vec2 p = obj->transform().position().xy();
    EXPECT_NEAR(p.x, 20, 1e-4f);
    EXPECT_NEAR(p.y, 40 - 12 * 0.5f, 1e-3f);
    EXPECT_TRUE(w.level->HasBullet(b.get()));
}

// A course changed in flight (a bounce, an emitter's re-aim) is flown from the next frame on: the
// bullet keeps no stale direction, also when the new one is zero or too short to count.
TEST(Bullets, ALineBulletTurnedInFlightFliesItsNewCourse) {
    BattleWorld w(FiringBattle());
    HeroCharacter* hero = w.SpawnBattleHero({5, 5});
    Weapon_Bullet row = w.BulletRow(kRivet);  // 12 units/s
    row.Weapon_Duration = -1;
    row.BulletDisappearMode = 0;
    auto b = w.Spawn<LineBullet>(row, hero, {0, -2}, {20, 40});
    GameObject* obj = b->_bullet.Get();
    ASSERT_NE(obj, nullptr);
    w.Frames(5);
    struct Case {
        Vec2 dir;
        Vec2 unit;  // the course flown
    } cases[] = {
        {{3, 4}, {0.6f, 0.8f}},   {{3, 4}, {0.6f, 0.8f}},  // the same course twice
        {{-5, 0}, {-1, 0}},       {{0, 0}, {0, 0}},        // zero: it stands
        {{0, 0.000001f}, {0, 0}},                          // too short to count
        {{0, -0.5f}, {0, -1}},    {{-0.0f, -0.5f}, {0, -1}},
    };
    for (const Case& c : cases) {
        b->_dir = c.dir;
        const Vec2 before = obj->transform().position().xy();
        w.Frames(1);
        const Vec2 step = obj->transform().position().xy() - before;
        EXPECT_NEAR(step.x, c.unit.x * 12.0f / 60, 1e-5f) << c.dir.x << "," << c.dir.y;
        EXPECT_NEAR(step.y, c.unit.y * 12.0f / 60, 1e-5f) << c.dir.x << "," << c.dir.y;
    }
    EXPECT_TRUE(w.level->HasBullet(b.get()));
}

TEST(Bullets, SpinningModelTurnsWithTheClock) {
    BattleWorld w(FiringBattle());
    HeroCharacter* hero = w.SpawnBattleHero({5, 5});
    Weapon_Bullet row = w.BulletRow(kRivet);
    row.IsRotate = 2;
    row.Weapon_Duration = -1;
    row.BulletDisappearMode = 0;
    auto b = w.Spawn<DropBullet>(row, hero, {1, 0}, {20, 30});
    w.Frames(7);
    const float expected = static_cast<float>(std::fmod(Time::time() * 3000.0, 360.0));
    EXPECT_NEAR(b->_bullet->transform().Find("Model")->localRotation(), expected, 0.05f);
    EXPECT_FLOAT_EQ(b->_bullet->transform().position().x, 20) << "a dropped bullet stays put";
}

// Seconds from spawning until the bullet left the registry (or -1 within `maxFrames`).
double SecondsAlive(BattleWorld& w, const std::shared_ptr<Bullet>& b, int maxFrames) {
    const double start = Time::time();
    for (int i = 0; i < maxFrames; ++i) {
        w.Frames(1);
        if (!w.level->HasBullet(b.get())) return Time::time() - start;
    }
    return -1;
}

TEST(Bullets, LifetimeEnds) {
    struct Case {
        int64_t durationMs;
        int32_t additionMs;
        double seconds;  // -1: still alive after 5 s
    } cases[] = {{0, 0, 0.2}, {500, 0, 0.5}, {500, 250, 0.75}, {-1, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Weapon_Duration " << c.durationMs << " + " << c.additionMs);
        BattleWorld w(FiringBattle());
        HeroCharacter* hero = w.SpawnBattleHero({5, 5});
        Weapon_Bullet row = w.BulletRow(kRivet);
        row.Weapon_Duration = c.durationMs;
        row.BulletDisappearMode = 0;
        WeaponAddition add;
        add.duration = c.additionMs;
        auto b = w.Spawn<DropBullet>(row, hero, {1, 0}, {20, 30}, nullptr, 0, add);
        const double alive = SecondsAlive(w, b, 300);
        if (c.seconds < 0) {
            EXPECT_LT(alive, 0);
        } else {
            EXPECT_GE(alive, c.seconds - 1e-6);
            EXPECT_LE(alive, c.seconds + 1.0 / 60 + 1e-6);
            EXPECT_FALSE(b->canHitNow());
        }
    }
}

TEST(Bullets, RangeEndCountsTheOwnersRangeBonusAndTheAddition) {
    struct Case {
        int64_t heroRange;
        int32_t additionRange;
        float units;
    } cases[] = {{0, 0, 2}, {5000, 0, 3}, {2500, 2500, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range bonus " << c.heroRange << " + " << c.additionRange);
        BattleTables t = FiringTables();
        t.Row("Player", 1)["Range"] = c.heroRange;
        BattleWorld w(FiringBattle(t));
        HeroCharacter* hero = w.SpawnBattleHero({5, 5});
        Weapon_Bullet row = w.BulletRow(kRivet);  // 12 units/s, disappear mode 1
        row.Weapon_Speed = 60000;                 // 0.1 units a frame
        row.Weapon_Duration = -1;
        WeaponAddition add;
        add.range = c.additionRange;
        auto b = w.Spawn<LineBullet>(row, hero, {1, 0}, {10, 30}, nullptr, 20000, add);
        GameObject* obj = b->_bullet.Get();
        Vec2 last = obj->transform().position().xy();
        while (w.level->HasBullet(b.get()) && Time::time() < 30) {
            last = obj->transform().position().xy();
            w.Frames(1);
        }
        // It ended on the first update at or beyond the reach.
        EXPECT_GE(Vec2::Distance(last, {10, 30}), c.units - 1e-3f);
        EXPECT_LT(Vec2::Distance(last, {10, 30}), c.units + 0.1f + 1e-3f);
    }
}

TEST(Bullets, BoundsEndFiftyUnitsOutsideTheWalkableArea) {
    BattleWorld w(FiringBattle());
    HeroCharacter* hero = w.SpawnBattleHero({5, 5});
    std::vector<GameObject*> stopped;
    Bullet::StopAnimation = [&](GameObject& obj) { stopped.push_back(&obj); };
    Weapon_Bullet row = w.BulletRow(kRivet);
    row.Weapon_Duration = -1;
    row.BulletDisappearMode = 0;
    row.Weapon_Speed = 0;
    // The area's right-top tile centre is (39.5, 59.5).
    auto inside = w.Spawn<DropBullet>(row, hero, {1, 0}, {39.5f + 49, 30});
    auto outside = w.Spawn<DropBullet>(row, hero, {1, 0}, {39.5f + 51, 30});
    auto below = w.Spawn<DropBullet>(row, hero, {1, 0}, {20, 0.5f - 51});
    GameObject* outsideObj = outside->_bullet.Get();
    w.Frames(1);
    EXPECT_TRUE(w.level->HasBullet(inside.get()));
    EXPECT_FALSE(w.level->HasBullet(outside.get()));
    EXPECT_FALSE(w.level->HasBullet(below.get()));
    ASSERT_EQ(stopped.size(), 2u) << "the animation of each ended bullet stops";
    EXPECT_EQ(stopped[0], outsideObj);
    Bullet::StopAnimation = {};
    // The object goes 0.3 s after the retirement.
    const double retired = Time::time();
    ASSERT_TRUE(w.RunUntil([&] { return w.Objects("Bullet_RivetGun").size() == 1; }, 60));
    EXPECT_NEAR(Time::time() - retired, 0.3, 2.0 / 60 + 1e-6);
    EXPECT_EQ(w.Objects("Bullet_RivetGun")[0], inside->_bullet.Get());
}

TEST(Bullets, OutAndBackCourse) {
    // Range 4 units, speed 8: full speed for 0.25 s (2 units), a stop 4 units out 0.5 s later,
    // and full speed homeward another 0.5 s later, which it keeps.
    CircleRoundBullet c;
    c.emitterRange = 40000;
    // Init's course set-up without an object: what Init computes from range and speed.
    const float R = 4, S = 8;
    c.v0 = c.v = S;
    c.changeTime = c.ratio * R / S;
    c.a = -S / (R * c.ratio / (S * 0.5f));
    EXPECT_FLOAT_EQ(c.changeTime, 0.25f);
    EXPECT_FLOAT_EQ(c.a, -16.0f);

    const float dt = 1.0f / 600;
    double x = 0;
    float maxX = 0;
    for (int i = 1; i <= 1500; ++i) {
        x += c.Step(dt);
        maxX = std::max(maxX, static_cast<float>(x));
        if (i == 150) {
            EXPECT_NEAR(x, 2.0, 0.02) << "after 0.25 s";
        }
        if (i == 450) {
            EXPECT_NEAR(x, 4.0, 0.03) << "after 0.75 s";
            EXPECT_NEAR(c.v, 0, 0.05f);
        }
        if (i == 750) {
            EXPECT_NEAR(c.v, -8, 0.05f) << "after 1.25 s";
        }
    }
    EXPECT_NEAR(maxX, 4.0f, 0.03f);
    EXPECT_NEAR(c.v, -8, 0.05f) << "keeps flying homeward at its start speed";
}

TEST(Bullets, OutAndBackBulletOverRealFrames) {
    BattleWorld w(FiringBattle());
    HeroCharacter* hero = w.SpawnBattleHero({5, 5});
    Weapon_Bullet row = w.BulletRow(kWrench);
    row.Weapon_Speed = 80000;  // 8 units/s
    row.Weapon_Duration = -1;
    auto b = w.Spawn<CircleRoundBullet>(row, hero, {0, 3}, {20, 20}, nullptr, 40000, {}, 40000);
    EXPECT_FLOAT_EQ(b->changeTime, 0.25f);
    GameObject* obj = b->_bullet.Get();
    float farthest = 0;
    for (int i = 0; i < 60; ++i) {  // 1 s
        w.Frames(1);
        farthest = std::max(farthest, obj->transform().position().y - 20);
    }
    EXPECT_NEAR(farthest, 4.0f, 0.1f);
    EXPECT_NEAR(obj->transform().position().x, 20, 1e-4f);
    w.Frames(60);  // 2 s: back at the start after 1.5 s, then on homeward at 8 units/s
    EXPECT_NEAR(obj->transform().position().y, 20 - 4.0f, 0.15f);
    EXPECT_NEAR(b->v, -8, 0.2f);
}

TEST(Bullets, BouncingBulletReaimsAtTheMonsterNearestToTheOneItHit) {
    // The hero's tesla bolt at a dummy; another dummy stands off to the side: after the first hit
    // the bolt turns from the first dummy toward the second and strikes it too.
    BattleWorld w(FiringBattle());
    HeroCharacter* hero = w.SpawnBattleHero({5, 5});
    HeroCharacter* first = w.CreateMonster({20, 30}, kDummy);
    HeroCharacter* second = w.CreateMonster({24, 33}, kDummy);
    w.CreateMonster({35, 30}, kDummy);  // farther from the first one
    Weapon_Bullet row = w.BulletRow(kTesla);
    row.Weapon_Duration = -1;
    auto b = w.Spawn<BounceBullet>(row, hero, {1, 0}, {15, 30.5f});
    const int32_t firstHp = first->Health()->_cur, secondHp = second->Health()->_cur;
    ASSERT_TRUE(w.RunUntil([&] { return first->Health()->_cur < firstHp; }, 120));
    const Vec2 turned = b->_dir.Normalized();
    const Vec2 toSecond = (second->transform().position() - first->transform().position()).xy().Normalized();
    EXPECT_NEAR(turned.x, toSecond.x, 1e-4f);
    EXPECT_NEAR(turned.y, toSecond.y, 1e-4f);
    EXPECT_NEAR(Vec2::Distance(b->startPos(), first->transform().position().xy()), 0.6f, 0.35f)
        << "the range is measured from the hit point now";
    ASSERT_TRUE(w.RunUntil([&] { return second->Health()->_cur < secondHp; }, 120));
    EXPECT_EQ(b->_damage_cnt, 2);
}

TEST(Bullets, BouncingBulletWithNoOtherMonsterTakesARandomCourse) {
    BattleWorld w(FiringBattle());
    HeroCharacter* hero = w.SpawnBattleHero({5, 5});
    HeroCharacter* only = w.CreateMonster({20, 30}, kDummy);
    Weapon_Bullet row = w.BulletRow(kTesla);
    auto b = w.Spawn<BounceBullet>(row, hero, {1, 0}, {15, 30.5f});
    const int32_t hp = only->Health()->_cur;
    ASSERT_TRUE(w.RunUntil([&] { return only->Health()->_cur < hp; }, 120));
    const Vec2 d = b->_dir;
    EXPECT_GT(d.Magnitude(), 0);
    EXPECT_LE(std::fabs(d.x), 1.0f);
    EXPECT_LE(std::fabs(d.y), 1.0f);
    EXPECT_FALSE(d.x == 1 && d.y == 0) << "a new course";
}

TEST(Bullets, ChargeDashesTheShooter) {
    // Steam ram with speed 60000 and duration 500: after its 0.4 s wind-up the hero dashes 3 units
    // at 6 units per second toward the monster, then walks again; the charge stays registered.
    BattleTables t = FiringTables();
    auto& row = t.Row("Weapon_Bullet", 10600, "BulletID");
    row["Weapon_Speed"] = 60000;
    row["Weapon_Duration"] = 500;
    BattleWorld w(FiringBattle(t));
    HeroCharacter* hero = w.SpawnBattleHero({10, 20});
    // Its body level with the shoot point: a dash along +x.
    w.CreateMonster({14, 20.2f}, kDummy);
    auto slot = w.AddSlot(*hero, 5001, 10600);
    ASSERT_TRUE(w.RunUntil([&] { return hero->Dashing(); }, 300));
    const double dashStart = Time::time();
    const Vec2 from = hero->transform().position().xy();
    EXPECT_FLOAT_EQ(hero->_forward_speed, 6.0f);
    EXPECT_FALSE(hero->ModelTriggerEnabled()) << "the body's trigger is off while dashing";
    ASSERT_TRUE(w.RunUntil([&] { return !hero->Dashing(); }, 120));
    const double took = Time::time() - dashStart;
    const Vec2 to = hero->transform().position().xy();
    // The dash ends at the shoot point + 3 units along the aim (the shoot point is 0.2 above).
    EXPECT_NEAR(to.x, 13.0f, 0.02f);
    EXPECT_NEAR(to.y, 20.2f, 0.02f);
    EXPECT_NEAR(Vec2::Distance(from, to), 3.0f, 0.25f);
    EXPECT_NEAR(took, 0.5, 2.0 / 60 + 1e-6);
    EXPECT_TRUE(hero->ModelTriggerEnabled());
    EXPECT_EQ(w.Bullets(), 1u);
    EXPECT_TRUE(w.Objects("Bullet_SteamRam").empty()) << "a charge has no object";
    (void)slot;
}

}  // namespace
}  // namespace cb
