// Damage intake: health arithmetic, numbers and flashes, the be-hit weapon triggers, the health
// bar, and the rule that a combatant dies once per life.
#include "CharacterFixture.h"
#include "platform/random/Random.h"

namespace cb {
namespace {

using test::CharacterWorld;
using test::EventCounter;
using test::MakeBuff;

// One request to show a number, recorded in the order in which the damage code made it.
struct Number {
    BloodTextKind kind;
    Vec3 position;
    int32_t amount;
};

class HealthTest : public CharacterWorld {
protected:
    // The level links are bound here and the characters are spawned by the tests, so nothing a
    // character reports is missed. The lambdas write into members of the fixture, which the tests
    // then read.
    void SetUp() override {
        LoadTables();
        CharacterLinks::Of(engine.world).level.ShowBloodText = [this](BloodTextKind kind, Vec3 p,
                                                                      int32_t amount) {
            numbers.push_back({kind, p, amount});
        };
        CharacterLinks::Of(engine.world).level.DropItemAt = [this](int64_t roleId, Vec3 p) {
            drops.emplace_back(roleId, p);
        };
        // Whether this link is bound decides who announces the lost game. A test that wants the
        // hero to raise the event itself has to unbind it first.
        CharacterLinks::Of(engine.world).level.GameFailed = [this] { ++gameFailed; };
        CharacterLinks::Of(engine.world).level.SetLevelState = [this](LevelStates s) {
            levelStates.push_back(s);
        };
    }
    // Counts the deaths the health announces.
    int* CountDeaths(HeroCharacter* c) {
        auto counter = std::make_shared<int>(0);
        keep.push_back(counter);
        // The handler in place is copied before it is replaced and called after counting, so the
        // death still runs its normal course. Call this after the spawn, because it wraps the
        // handler that the character has by then.
        auto original = c->Health()->OnDeath;
        c->Health()->OnDeath = [counter, original](bool drop) {
            ++*counter;
            original(drop);
        };
        // The plain pointer stays valid until the fixture goes away, because keep shares ownership
        // of the counter. It can be read even after the character has been destroyed.
        return counter.get();
    }

    std::vector<Number> numbers;
    std::vector<std::pair<int64_t, Vec3>> drops;
    std::vector<LevelStates> levelStates;
    int gameFailed = 0;
    std::vector<std::shared_ptr<int>> keep;
};

TEST_F(HealthTest, DamageHealCriticalNumbersAndFlash) {
    HeroCharacter* hero = SpawnHero({1, 2});
    HeroHealth* health = hero->Health();
    BloodBar* bar = hero->transform().Find("BloodBar")->gameObject().GetComponent<BloodBar>();
    int* deaths = CountDeaths(hero);

    health->OnDamage(*hero, 10, false, 1);
    EXPECT_EQ(health->_cur, 90);
    EXPECT_EQ(hero->attribute->CurrentHp, 90);
    EXPECT_FLOAT_EQ(bar->Width(), 0.9f);
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0].kind, BloodTextKind::Hit);
    EXPECT_EQ(numbers[0].amount, 10);
    EXPECT_EQ(numbers[0].position, Vec3(1, 2.5f, 0));  // at "DamageTrigger"
    EXPECT_TRUE(hero->ShareRedRunning());
    // Lets the red flash run out. Otherwise the check after the heal could not tell a flash
    // started by the heal from the rest of this one.
    Frames(30);

    // A heal past the maximum stops at it: a health number, no flash.
    health->OnDamage(*hero, -30, false, 0);
    EXPECT_EQ(health->_cur, 100);
    EXPECT_EQ(numbers.back().kind, BloodTextKind::Health);
    // The number shows the 30 that were asked for, although only 10 fitted below the maximum: 90 +
    // 30 is cut to 100.
    EXPECT_EQ(numbers.back().amount, 30);
    EXPECT_FALSE(hero->ShareRedRunning());

    health->OnDamage(*hero, 50, true, 1);
    EXPECT_EQ(numbers.back().kind, BloodTextKind::Critical);
    EXPECT_TRUE(hero->ShareRedRunning());
    Frames(30);

    // 50/100 takes 80: health 0 (never below), one death, bar at 0, a hit number 80, a red flash.
    health->OnDamage(*hero, 80, false, 1);
    EXPECT_EQ(health->_cur, 0);
    EXPECT_EQ(hero->attribute->CurrentHp, 0);
    EXPECT_EQ(*deaths, 1);
    EXPECT_FLOAT_EQ(bar->Width(), 0.0f);
    EXPECT_EQ(numbers.back().kind, BloodTextKind::Hit);
    // The number is the full damage of the hit, not the 50 health that were really lost.
    EXPECT_EQ(numbers.back().amount, 80);
    EXPECT_TRUE(hero->ShareRedRunning());
    EXPECT_EQ(hero->State, HeroCharacterState::DEATH);
}

TEST_F(HealthTest, NothingIsProcessedBeforeTheHealthRuns) {
    GameObject* obj = engine.world.CreateObject("Bare");
    HeroCharacter* c = obj->AddComponent<HeroCharacter>();
    HeroHealth* health = obj->AddComponent<HeroHealth>();
    // The values are set by hand because this object never went through Init. bRun is the gate: 20
    // damage against 10 health would kill if OnDamage went on.
    health->_cur = health->_max = 10;
    health->OnDamage(*c, 20, false, 0);
    EXPECT_EQ(health->_cur, 10);
    EXPECT_TRUE(numbers.empty());
}

// A be-hit slot for the tests: always-firing unless a chance is given.
struct SlotSpec {
    // For a be-hit slot, type is 2, value1 is the damage type it answers to, and the chance is
    // value2 × rate / 10000. With 10000 in both, that is 10000 out of 10000, so it fires on each
    // matching hit.
    int64_t type, value1, value2, rate;
    bool normal;
};

TEST_F(HealthTest, BeHitSlotsReactToTheirDamageTypeOnly) {
    HeroCharacter* hero = SpawnHero();
    std::vector<SlotSpec> specs = {
        {2, 1, 10000, 10000, true},   // 0: reacts to damage type 1
        {2, 0, 10000, 10000, true},   // 1: reacts to type 0 (damage over time, pick-ups)
        {2, 1, 10000, 10000, false},  // 2: not NORMAL
        {3, 1, 10000, 10000, true},   // 3: a death trigger, not a be-hit one
        {0, 1, 10000, 10000, true},   // 4: an auto slot
    };
    std::vector<int> fired(specs.size(), 0);
    CharacterLinks::Of(engine.world).weapons.Slots = [&](HeroCharacter& c) {
        EXPECT_EQ(&c, hero);
        std::vector<TriggerSlotView> views;
        for (size_t i = 0; i < specs.size(); ++i) {
            TriggerSlotView v{specs[i].type, specs[i].value1, specs[i].value2,
                              specs[i].rate, specs[i].normal, {}};
            // The index is captured by value because i moves on, and each slot must count in its
            // own element. The views are built anew at each call, while fired outlives them.
            v.fire = [&fired, i] { ++fired[i]; };
            views.push_back(v);
        }
        return views;
    };
    HeroHealth* health = hero->Health();
    health->OnDamage(*hero, 5, false, 1);
    EXPECT_EQ(fired, (std::vector<int>{1, 0, 0, 0, 0}));
    health->OnDamage(*hero, 5, false, 2);
    // Damage type 2 matches no value1 in the list, so the counts do not move.
    EXPECT_EQ(fired, (std::vector<int>{1, 0, 0, 0, 0}));

    // A restore pick-up and a damage-over-time tick both come with type 0.
    BattleReward restore;
    restore.Type = 2;
    restore.Parameter = 5;
    hero->PickUp(restore);
    EXPECT_EQ(fired, (std::vector<int>{1, 1, 0, 0, 0}));
    hero->buffs->UpdateBuff(MakeBuff(60, "1000_3"), BuffSourceEnum::WEAPON, BuffAttrbuteTypeEnum::Dot, 3, -1,
                            0);
    // Long enough for one tick and too short for a second, so slot 1 goes from 1 to 2.
    RunFor(1.1);
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 0, 0, 0}));

    // The lethal hit fires no be-hit slot; the death slot fires with the death.
    health->OnDamage(*hero, 1000, false, 1);
    // Slot 0 answers to damage type 1 and would have matched this hit, yet it stays at 1 because
    // the hit kills.
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 0, 1, 0}));
}

TEST_F(HealthTest, BeHitChanceIsTriggerValueTimesRate) {
    HeroCharacter* hero = SpawnHero();
    // So much health that 400 hits of 1 cannot kill. A death would end the be-hit triggers early.
    hero->Health()->_max = hero->Health()->_cur = 1000000;
    int fired = 0;
    CharacterLinks::Of(engine.world).weapons.Slots = [&](HeroCharacter&) {
        TriggerSlotView v{2, 0, 5000, 6000, true, {}};  // chance 5000 × 6000 / 10000 = 3000
        v.fire = [&fired] { ++fired; };
        return std::vector<TriggerSlotView>{v};
    };
    const uint64_t seed = 424242;
    // Seeded after the spawn, so draws made by the spawn do not matter. From here the shared
    // generator and the local one produce the same sequence.
    Random::Instance().Seed(seed);
    Random expected(seed);
    int predicted = 0;
    for (int i = 0; i < 400; ++i) {
        hero->Health()->OnDamage(*hero, 1, false, 0);
        // This repeats the draw that each hit is expected to make. The counts agree only if
        // OnDamage draws once per hit from the same range; an extra draw would shift the sequence.
        if (expected.Range(0, 10000) < 3000) ++predicted;
    }
    EXPECT_EQ(fired, predicted);
    // 3000 out of 10000 over 400 hits gives about 120, and the bounds leave 40 on each side.
    EXPECT_GT(fired, 80);  // about 30 %
    EXPECT_LT(fired, 160);
}

TEST_F(HealthTest, AMonsterDiesOnceAndDropsOnce) {
    HeroCharacter* slime = SpawnMonster(1, {3, 4});
    int* deaths = CountDeaths(slime);
    int deathSlotFired = 0, neverFired = 0;
    CharacterLinks::Of(engine.world).weapons.Slots = [&](HeroCharacter&) {
        // The rate is 0 in both slots and the first still fires, so a death slot's chance is its
        // value alone, unlike a be-hit slot's.
        TriggerSlotView always{3, 0, 10000, 0, true, {}};  // value 10000 beats every draw
        always.fire = [&deathSlotFired] { ++deathSlotFired; };
        TriggerSlotView never{3, 0, 0, 0, true, {}};  // value 0 beats none
        never.fire = [&neverFired] { ++neverFired; };
        return std::vector<TriggerSlotView>{always, never};
    };
    // Put on before the lethal hit, so that its ticks are still due while the dead monster fades.
    slime->buffs->UpdateBuff(MakeBuff(61, "1000_4"), BuffSourceEnum::WEAPON, BuffAttrbuteTypeEnum::Dot, 4, -1,
                             0);
    HeroHealth* health = slime->Health();
    health->OnDamage(*slime, 60, false, 1);
    ASSERT_EQ(*deaths, 1);
    EXPECT_EQ(deathSlotFired, 1);
    // Remembers how many numbers were shown up to the death. Nothing that happens to the dead
    // monster may add another.
    size_t shown = numbers.size();

    // A damage-over-time tick during the fade, a second hit, a heal and the wave-end clear.
    RunFor(1.1);
    health->OnDamage(*slime, 10, false, 1);
    health->OnDamage(*slime, -10, false, 0);
    health->ProcessDeath(false);
    // Both ways into a death are tried again, through the health and directly on the character,
    // with and without a drop. The first death has settled the matter, so neither may repeat it.
    slime->Death(true);
    EXPECT_EQ(*deaths, 1);
    EXPECT_EQ(deathSlotFired, 1);
    EXPECT_EQ(neverFired, 0);
    EXPECT_EQ(numbers.size(), shown);
    EXPECT_EQ(health->_cur, 0);

    // A Ref turns empty when its object is destroyed. The plain slime pointer would dangle after
    // the fade and must not be used below it.
    Ref<GameObject> obj(&slime->gameObject());
    RunFor(5.0);  // the fade takes 200 frames at the default rate
    EXPECT_FALSE(obj);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].first, 1);
    EXPECT_EQ(drops[0].second, Vec3(3, 4, 0));
}

TEST_F(HealthTest, TheHeroIsReportedLostOnceAfterThreeAndAHalfSeconds) {
    HeroCharacter* hero = SpawnHero();
    EventCounter failedEvents(engine.events, HeroGameEventTypes::GameFailed);
    hero->Health()->OnDamage(*hero, 100, false, 1);
    hero->Health()->OnDamage(*hero, 100, false, 1);
    hero->Health()->ProcessDeath(true);
    // The level is set to End at the moment of death, before the delay starts, and only once for
    // the three attempts.
    EXPECT_EQ(levelStates, (std::vector<LevelStates>{LevelStates::End}));
    double died = Now();
    while (gameFailed == 0 && Now() < died + 10) engine.Frame(1.0 / 60);
    // The wait is checked once per frame, so it can end up to 1/60 s late. The tolerance of 0.02
    // is just above that.
    EXPECT_NEAR(Now() - died, 3.5, 0.02);
    // Longer than a whole delay of 3.5 s, so a second timer started by the repeated deaths would
    // have fired by now.
    RunFor(5);
    EXPECT_EQ(gameFailed, 1);
    EXPECT_EQ(failedEvents.count, 0);  // the level raises it; bound here, so not raised twice
    EXPECT_EQ(levelStates.size(), 1u);
}

TEST_F(HealthTest, WithoutABattleManagerTheHeroRaisesGameFailedItself) {
    CharacterLinks::Of(engine.world).level.GameFailed = nullptr;
    HeroCharacter* hero = SpawnHero();
    EventCounter failedEvents(engine.events, HeroGameEventTypes::GameFailed);
    hero->Health()->OnDamage(*hero, 100, false, 1);
    // 3.4 s is just short of the delay and the next 0.2 s cross it, so the event is pinned to the
    // same 3.5 s as in the bound case.
    RunFor(3.4);
    EXPECT_EQ(failedEvents.count, 0);
    RunFor(0.2);
    EXPECT_EQ(failedEvents.count, 1);
    RunFor(4);
    EXPECT_EQ(failedEvents.count, 1);
}

TEST_F(HealthTest, ResetHpStartsANewLife) {
    HeroCharacter* slime = SpawnMonster(2);  // 10 health
    int* deaths = CountDeaths(slime);
    slime->Health()->OnDamage(*slime, 10, false, 1);
    ASSERT_EQ(*deaths, 1);
    // Called before any frame of the fade has run. It fills the health and also lifts the mark of
    // death, without which the next hits would be ignored.
    slime->ResetHp();
    EXPECT_EQ(slime->Health()->_cur, 10);
    slime->Health()->OnDamage(*slime, 4, false, 1);
    EXPECT_EQ(slime->Health()->_cur, 6);
    // 6 damage against 6 health: reaching exactly 0 is a death, and in the new life it is counted
    // again.
    slime->Health()->OnDamage(*slime, 6, false, 1);
    EXPECT_EQ(*deaths, 2);
}

TEST_F(HealthTest, AMonsterClearedWithoutDropFadesAndLeavesNothing) {
    // The alpha falls by this amount each frame: 1, 0.75, 0.5, 0.25, 0. Steps of a quarter are
    // exact in floating point and make the fade last four frames.
    constants->DEAD_ALPHA_DEC = 0.25f;
    HeroCharacter* slime = SpawnMonster(1);
    SpriteRenderer* sprite = slime->Model()->GetComponent<SpriteRenderer>();
    slime->Health()->ProcessDeath(false);
    EXPECT_EQ(slime->State, HeroCharacterState::DEATH);
    EXPECT_EQ(slime->gameObject().GetComponent<Rigidbody2D>(), nullptr);  // the physics body is gone
    Ref<GameObject> obj(&slime->gameObject());
    Frames(1);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.75f);
    Frames(2);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.25f);
    EXPECT_TRUE(obj);
    // The fourth frame brings the alpha to 0, and the fifth leaves time for the object to go.
    Frames(2);
    EXPECT_FALSE(obj);
    EXPECT_TRUE(drops.empty());
}

TEST(BloodBarTest, WidthIsTheShareOfHealth) {
    Engine engine;
    // This test builds its own engine without the character fixture, so the sprite component is
    // registered here before it is added.
    SpriteRenderer::Register();
    GameObject* bar = engine.world.CreateObject("BloodBar");
    GameObject* value = engine.world.CreateObject("Value", &bar->transform());
    auto* sprite = value->AddComponent<SpriteRenderer>();
    // A full width of 1 makes the resulting width equal to the share of health.
    sprite->size = {1, 0.2f};
    auto* b = bar->AddComponent<BloodBar>();
    // Beside the plain shares, 30 / 120 = 0.25 and a full bar, the cases cover health above the
    // maximum, which is cut to 1, below zero, which is cut to 0, and a maximum of 0, which gives
    // an empty bar instead of a division by zero.
    for (auto [cur, max, width] : {std::tuple{30.f, 120.f, 0.25f},
                                   {150.f, 120.f, 1.f},
                                   {-5.f, 120.f, 0.f},
                                   {5.f, 0.f, 0.f},
                                   {120.f, 120.f, 1.f}}) {
        b->SetBar(cur, max);
        EXPECT_FLOAT_EQ(b->Width(), width) << cur << "/" << max;
        EXPECT_FLOAT_EQ(sprite->size.x, width);
        // Only the x size follows the health. The height has to keep the value it had before.
        EXPECT_FLOAT_EQ(sprite->size.y, 0.2f);
        EXPECT_EQ(sprite->drawMode, SpriteDrawMode::Sized);
    }
}

}  // namespace
}  // namespace cb
