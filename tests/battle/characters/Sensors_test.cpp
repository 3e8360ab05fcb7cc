// The sensors around a combatant, over the real physics world: the hero's attack-range circle,
// the pick-up radius growing with its bonus, and the monster's contact blocker.
#include <cmath>

#include "CharacterFixture.h"

namespace cb {
namespace {

using test::CharacterWorld;
using test::MakeBuff;

TEST_F(CharacterWorld, AttackRangeCircleShowsTheReachOfAutoWeapons) {
    LoadTables();
    std::vector<AutoWeaponRange> weapons = {{20000, 0}, {30000, 0}};
    CharacterLinks::Of(engine.world).weapons.AutoWeaponRanges = [&](HeroCharacter&) { return weapons; };
    HeroCharacter* hero = SpawnHero({2, 1});
    auto* circle = hero->gameObject().GetComponent<DetectionCtrl>();
    ASSERT_NE(circle, nullptr);
    engine.Frame(kStep);
    EXPECT_FLOAT_EQ(circle->Radius(), 3.0f);
    LineRenderer* line = circle->lineRenderer.Get();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->loop);
    EXPECT_FLOAT_EQ(line->startWidth, 0.1f);
    ASSERT_EQ(line->positionCount(), 50);
    Vec2 centre(2, 1.5f);  // "DamageTrigger"
    for (int i = 0; i < 50; ++i) {
        Vec3 p = line->GetPosition(i);
        EXPECT_NEAR(Vec2::Distance(p.xy(), centre), 3.0f, 1e-4) << i;
        EXPECT_EQ(p.z, 0);
    }
    EXPECT_NEAR(line->GetPosition(0).x, 5.0f, 1e-4);  // θ = 0
    EXPECT_NEAR(line->GetPosition(0).y, 1.5f, 1e-4);
    EXPECT_NEAR(line->GetPosition(12).x, 2.0f + 3.0f * std::cos(12 * 7.2f * kDeg2Rad), 1e-4);

    hero->attribute->RealAtkRange = 5000;
    engine.Frame(kStep);
    EXPECT_FLOAT_EQ(circle->Radius(), 4.5f);
    weapons[1].additionRange = 5000;  // the weapon's own range addition
    engine.Frame(kStep);
    EXPECT_FLOAT_EQ(circle->Radius(), 6.0f);
    weapons.clear();
    engine.Frame(kStep);
    EXPECT_FLOAT_EQ(circle->Radius(), 0.0f);

    // The circle follows the hero, and a new point count lays the points out again.
    weapons = {{20000, 0}};
    hero->attribute->RealAtkRange = 0;
    hero->transform().SetPosition(Vec3(-1, 4, 0));
    circle->pointCnt = 4;
    engine.Frame(kStep);
    ASSERT_EQ(line->positionCount(), 4);
    const Vec2 expected[] = {{1, 4.5f}, {-1, 6.5f}, {-3, 4.5f}, {-1, 2.5f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(line->GetPosition(i).x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(line->GetPosition(i).y, expected[i].y, 1e-4) << i;
    }
}

TEST_F(CharacterWorld, PickUpRadiusGrowsWithTheBonusWithinASecond) {
    LoadTables();
    HeroCharacter* hero = SpawnHero();
    auto* trigger = hero->transform().Find("PickUpTrigger")->gameObject().GetComponent<CircleCollider2D>();
    auto* check = trigger->gameObject().GetComponent<PickUpCheck>();
    RunFor(1.5);
    EXPECT_FLOAT_EQ(trigger->radius, 2.0f);
    EXPECT_FLOAT_EQ(check->_originRadius, 2.0f);
    EXPECT_EQ(check->characterAttribute.Get(), hero->attribute.Get());

    hero->buffs->UpdateBuff(MakeBuff(70, "5_5000"), BuffSourceEnum::PASSIVE,
                            BuffAttrbuteTypeEnum::PickUpRange, 5000, -1, 0);
    RunFor(1.0);
    EXPECT_FLOAT_EQ(trigger->radius, 3.0f);
    // Growth is from the original radius, not compounding.
    RunFor(3.0);
    EXPECT_FLOAT_EQ(trigger->radius, 3.0f);
}

TEST_F(CharacterWorld, PickUpRadiusIsCheckedOncePerSecond) {
    LoadTables();
    HeroCharacter* hero = SpawnHero();
    auto* trigger = hero->transform().Find("PickUpTrigger")->gameObject().GetComponent<CircleCollider2D>();
    auto* check = trigger->gameObject().GetComponent<PickUpCheck>();
    RunFor(1.5);
    // Just after a check, the bonus arrives.
    const float last = check->lastCheckTime;
    for (int i = 0; i < 120 && check->lastCheckTime == last; ++i) engine.Frame(kStep);
    const float checkedAt = check->lastCheckTime;
    ASSERT_NE(checkedAt, last);
    hero->buffs->UpdateBuff(MakeBuff(70, "5_5000"), BuffSourceEnum::PASSIVE,
                            BuffAttrbuteTypeEnum::PickUpRange, 5000, -1, 0);
    int frames = 0;
    while (trigger->radius == 2.0f && frames < 120) {
        engine.Frame(kStep);
        ++frames;
    }
    EXPECT_FLOAT_EQ(trigger->radius, 3.0f);
    EXPECT_GE(frames, 59) << "the radius waits for the next check";
    EXPECT_NEAR(check->lastCheckTime - checkedAt, 1.0f, kStep + 1e-3) << "a second after the last one";
}

class NearCheckTest : public CharacterWorld {
protected:
    void SetUp() override {
        LoadTables();
        auto grid = std::make_shared<WanderGrid>();
        CharacterLinks::Of(engine.world).level.Grid = [grid] {
            return std::shared_ptr<const WanderGrid>(grid);
        };
        hero = SpawnHero({0, 0});
    }
    HeroCharacter* hero = nullptr;
};

TEST_F(NearCheckTest, AMonsterStopsWhereItFirstTouchedTheHero) {
    HeroCharacter* rat = SpawnMonster(2, {3, 0});  // always approaches, 1 unit per second
    // Bodies touch below 0.4 + 0.35 = 0.75 apart; the pick-up range (radius 2) is no obstacle.
    RunFor(5);
    float x = Pos(rat).x;
    EXPECT_GT(x, 0.7f);
    EXPECT_LE(x, 0.75f);
    RunFor(3);
    EXPECT_NEAR(Pos(rat).x, x, 1.0f / 60 + 1e-4f);

    // A knock-back into the hero is undone too while the contact lasts.
    // Each physics step puts it back, so it never gets more than one frame's push (5 units per
    // second) closer, where unblocked it would move 0.4 in the knock-back's 0.08 s.
    rat->BeatBack({5, 0, 0}, 2);
    for (int i = 0; i < 5; ++i) {
        engine.Frame(kStep);
        EXPECT_GT(Pos(rat).x, x - 5.0f / 60 - 1e-4f) << i;
    }
    Frames(5);
    EXPECT_NEAR(Pos(rat).x, x, 1.0f / 60 + 1e-4f);

    // The hero steps away: the contact ends and the monster follows again.
    hero->transform().SetPosition({-3, 0, 0});
    RunFor(1);
    EXPECT_LT(Pos(rat).x, x - 0.5f);
}

TEST_F(NearCheckTest, OtherLayersDoNotBlock) {
    // Two monsters crossing each other are not held (the Enemy layer is not the Player layer).
    hero->transform().SetPosition({-20, 0, 0});
    HeroCharacter* a = SpawnMonster(2, {0, 0});
    HeroCharacter* b = SpawnMonster(2, {0.3f, 0});
    RunFor(1);
    EXPECT_LT(Pos(a).x, -0.9f);
    EXPECT_LT(Pos(b).x, -0.6f);
}

}  // namespace
}  // namespace cb
