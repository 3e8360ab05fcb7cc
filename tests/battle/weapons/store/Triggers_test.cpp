// Slot triggers: trigger values with their per-copy bonus and cap, the hit and disappear rolls of
// the bullet-side rules, the be-hit and death triggers raised by real damage and real deaths, and
// the periodic trigger of flying bullets.
#include <cmath>

#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/HeroHealth.h"
#include "battle/weapons/BulletTriggers.h"
#include "battle/weapons/EmitterBase.h"
#include "battle/weapons/store/StoreTest.h"

namespace cb::test {
namespace {

using S = WeaponSlotState;
const auto M = SlotId::Main;

// --- Trigger values ---------------------------------------------------------------------------

TEST_F(StoreTest, TriggerValueGrowsPerValidCopyUpToItsCap) {
    Load();
    HeroWeaponStore& store = StoreOf(SpawnHero());
    BuildRow(store, {{SlotId::MainWide, true}, {SlotId::HitBonus, true}});
    auto first = store.slots[1];
    EXPECT_FLOAT_EQ(store.GetSlotTriggerValue2(first.get()), 4000) << "3000 + 1000 × 1";
    BuildRow(store, {{SlotId::HitBonus, true}});
    EXPECT_FLOAT_EQ(store.GetSlotTriggerValue2(first.get()), 5000) << "3000 + 1000 × 2";
    BuildRow(store, {{SlotId::HitBonus, true}});
    EXPECT_FLOAT_EQ(store.GetSlotTriggerValue2(first.get()), 5000) << "6000 capped to 5000";

    // Copies that are not valid do not count.
    ASSERT_TRUE(store.slots[2]->UnEquip());  // breaks the chain: copies 2 and 3 become invalid
    EXPECT_EQ(States(store),
              (std::vector<S>{S::NORMAL, S::NORMAL, S::ERROR_NONE_EQUIP, S::ERROR_PRE_SLOT_INVALID}));
    EXPECT_FLOAT_EQ(store.GetSlotTriggerValue2(first.get()), 4000);
    EXPECT_FLOAT_EQ(store.GetSlotTriggerValue2(store.slots[3].get()), 4000)
        << "counted over the store, itself invalid";

    // A TriggerValue_3 that is not three parts leaves the plain value; no slot gives 0.
    BuildRow(store, {{SlotId::HitTwoParts, true}});
    EXPECT_FLOAT_EQ(store.GetSlotTriggerValue2(store.slots[4].get()), 3000);
    EXPECT_FLOAT_EQ(store.GetSlotTriggerValue2(nullptr), 0);
}

TEST_F(StoreTest, TriggerRateAddsTheWeaponsEntries) {
    Load();
    HeroWeaponStore& store = StoreOf(SpawnHero());
    BuildRow(store, {{M, true}, {M, false}});
    EXPECT_EQ(store.SlotTriggerRate(*store.slots[0]), 10000);
    EXPECT_EQ(store.SlotTriggerRate(*store.slots[1]), 0) << "no weapon";
    store.AddWeaponPassive(kWeaponOne, kEntryRate);
    store.AddWeaponPassive(kWeaponOne, kEntryRate);
    EXPECT_EQ(store.SlotTriggerRate(*store.slots[0]), 20000);
}

// --- Hit and disappear rolls ------------------------------------------------------------------

class BulletSideTriggers : public StoreTest {
protected:
    void SetUp() override {
        Load();
        hero = SpawnHero();
        monster = SpawnMonster(1, {4, 2});
        store = &StoreOf(hero);
    }
    HeroCharacter* hero = nullptr;
    HeroCharacter* monster = nullptr;
    HeroWeaponStore* store = nullptr;
};

TEST_F(BulletSideTriggers, HitFiresTheHitSlotFromTheEnemysAttachment) {
    BuildRow(*store, {{M, true}, {SlotId::Hit, false}});
    ASSERT_TRUE(store->AddWeapon(1, kWeaponTwo));  // weapon two's bullets ignore the trigger target
    auto main = store->slots[0];
    for (int i = 0; i < 50; ++i) BulletTriggers::HitTrigger(main.get(), *monster);
    ASSERT_EQ(store->_events.size(), 50u) << "value 10000 × rate 10000 beats every draw";
    const WeaponEvent& e = store->_events.front();
    EXPECT_EQ(e._slot, store->slots[1]);
    EXPECT_NEAR(e._start.x, 4, 1e-4);
    EXPECT_NEAR(e._start.y, 2.4, 1e-4) << "the monster's weapon attachment node";
    EXPECT_EQ(e._unique, monster->Unique);
    EXPECT_EQ(e._whiteEnemy.Get(), monster);
    EXPECT_TRUE(e.isTriggerd);
    EXPECT_EQ(e.attr.Get(), hero->attribute.Get());

    // With a weapon whose bullets may hit the trigger target, nobody is excluded.
    store->_events.clear();
    ASSERT_TRUE(store->AddWeapon(1, kWeaponOne));
    BulletTriggers::HitTrigger(main.get(), *monster);
    ASSERT_EQ(store->_events.size(), 1u);
    EXPECT_FALSE(store->_events.front()._whiteEnemy);
}

TEST_F(BulletSideTriggers, HitChanceIsValueTimesRate) {
    BuildRow(*store, {{M, true}, {SlotId::Hit, false}});
    ASSERT_TRUE(store->AddWeapon(1, kWeaponQuarter));  // rate 2500
    constexpr int kHits = 4000;
    for (int i = 0; i < kHits; ++i) BulletTriggers::HitTrigger(store->slots[0].get(), *monster);
    // A quarter of the hits, give or take five standard deviations (~137).
    EXPECT_NEAR(static_cast<double>(store->_events.size()), kHits / 4.0, 140.0);
}

TEST_F(BulletSideTriggers, EachTriggerKindConsidersOnlyItsOwnSlots) {
    BuildRow(*store, {{M, true}, {SlotId::Disapear, true}});
    Ref<HeroCharacter> last(monster);
    BulletTriggers::HitTrigger(store->slots[0].get(), *monster);
    double clock = -100;
    EXPECT_EQ(BulletTriggers::AutoTrigger(store->slots[0].get(), {}, 0, clock), 0);
    EXPECT_TRUE(store->_events.empty()) << "a disappear slot ignores hits and the periodic clock";
    BulletTriggers::DisapearTrigger(store->slots[0].get(), {1, 1, 0}, nullptr, last);
    EXPECT_EQ(store->_events.size(), 1u);
    EXPECT_EQ(clock, -100) << "no periodic event, the clock is untouched";
}

TEST_F(BulletSideTriggers, DisappearFiresFromTheVanishPointAwayFromTheLastEnemy) {
    BuildRow(*store, {{M, true}, {SlotId::Disapear, false}});
    ASSERT_TRUE(store->AddWeapon(1, kWeaponTwo));
    auto main = store->slots[0];

    // Gone at its pierce limit: the last enemy is left out and excluded, and the bullet forgets it.
    Ref<HeroCharacter> last(monster);
    BulletTriggers::DisapearTrigger(main.get(), {7, 8, 0}, monster, last);
    ASSERT_EQ(store->_events.size(), 1u);
    WeaponEvent e = store->_events.front();
    EXPECT_EQ(e._slot, store->slots[1]);
    EXPECT_NEAR(e._start.x, 7, 1e-5);
    EXPECT_NEAR(e._start.y, 8, 1e-5);
    EXPECT_EQ(e._unique, monster->Unique);
    EXPECT_EQ(e._whiteEnemy.Get(), monster);
    EXPECT_FALSE(last) << "cleared after an event with an enemy";

    // Gone by time or bounds: nobody is left out.
    store->_events.clear();
    Ref<HeroCharacter> keep(monster);
    BulletTriggers::DisapearTrigger(main.get(), {1, 0, 0}, nullptr, keep);
    ASSERT_EQ(store->_events.size(), 1u);
    EXPECT_EQ(store->_events.front()._unique, -1);
    EXPECT_FALSE(store->_events.front()._whiteEnemy);
    EXPECT_TRUE(keep) << "only an event with an enemy clears it";
}

TEST_F(BulletSideTriggers, ASlotFromADestroyedCharacterRaisesNothing) {
    BuildRow(*store, {{M, true}, {SlotId::Hit, true}});
    std::shared_ptr<CharacterWeaponSlot> kept = store->slots[0];  // as a flying bullet keeps it
    engine.world.Destroy(&hero->gameObject());
    Frames(1);
    EXPECT_TRUE(kept->GetTriggerList().empty()) << "the store let go of the rest of its row";
    BulletTriggers::HitTrigger(kept.get(), *monster);
    Ref<HeroCharacter> last;
    BulletTriggers::DisapearTrigger(kept.get(), {}, nullptr, last);
    double clock = 0;
    EXPECT_EQ(BulletTriggers::AutoTrigger(kept.get(), {}, 0, clock), 0);
    BulletTriggers::HitTrigger(nullptr, *monster);
}

// --- Be-hit and death triggers through real damage ------------------------------------------

TEST_F(StoreTest, BeingHitWithTheRightDamageTypeQueuesTheSlot) {
    Load();
    HeroCharacter* hero = SpawnHero();
    HeroWeaponStore& store = StoreOf(hero);
    BuildRow(store, {{M, true}, {SlotId::BeHit, false}});
    ASSERT_TRUE(store.AddWeapon(1, kWeaponTwo));
    HeroHealth* health = hero->Health();
    ASSERT_NE(health, nullptr);

    health->OnDamage(*hero, 5, false, 1);
    EXPECT_TRUE(store._events.empty()) << "damage type 1, the slot waits for 5";
    health->OnDamage(*hero, 5, false, 5);
    ASSERT_EQ(store._events.size(), 1u);
    const WeaponEvent& e = store._events.front();
    EXPECT_EQ(e._slot, store.slots[1]);
    EXPECT_EQ(e._unique, -1);
    EXPECT_TRUE(e.isTriggerd);
    EXPECT_FALSE(e._whiteEnemy);
    EXPECT_NEAR(e._start.x, 0, 1e-6) << "an auxiliary slot's shoot position is the zero point";

    // The queued event fires the slot's weapon at the next frame of a running level.
    SetState(LevelStates::Test_Running);
    Frames(1);
    EXPECT_TRUE(store._events.empty());
    EXPECT_EQ(store.slots[1]->weapon->_emitter->SpawnedBullets(), 1u);
    EXPECT_EQ(ActiveObjects("Bullet_Two").size(), 1u);

    // A lethal blow raises no be-hit trigger.
    health->OnDamage(*hero, 1000, false, 5);
    EXPECT_TRUE(store._events.empty());
}

TEST_F(StoreTest, BeHitSlotsThatAreNotValidStayQuiet) {
    Load();
    HeroCharacter* hero = SpawnHero();
    HeroWeaponStore& store = StoreOf(hero);
    BuildRow(store, {{SlotId::BeHit, true}, {M, true}});
    EXPECT_EQ(store.slots[0]->_state, S::ERROR_PRE_SLOT_INVALID);
    hero->Health()->OnDamage(*hero, 5, false, 5);
    EXPECT_TRUE(store._events.empty());
}

TEST_F(StoreTest, DeathSlotsFireByTheirValue) {
    AddMonsterRow(2, "100001|150001", "1|2", 10);
    AddMonsterRow(3, "100001|151001", "1|2", 10);
    Load();
    SetState(LevelStates::Test_Running);
    int always = 0, never = 0;
    for (int i = 0; i < 20; ++i) {
        HeroCharacter* sure = SpawnMonster(2, {static_cast<float>(i), 0});
        HeroCharacter* none = SpawnMonster(3, {static_cast<float>(i), 5});
        sure->Health()->OnDamage(*sure, 100, false, 1);
        none->Health()->OnDamage(*none, 100, false, 1);
        always += static_cast<int>(StoreOf(sure)._events.size());
        never += static_cast<int>(StoreOf(none)._events.size());
        if (i == 0) {
            // The dying monster's store hands the death event to the slot's weapon at its next
            // frame; a dead owner's queued shot leaves once the launcher interval (0.1 s) is up.
            HeroWeaponStore& store = StoreOf(sure);
            ASSERT_EQ(store._events.size(), 1u);
            EXPECT_EQ(store._events.front()._slot, store.slots[1]);
            Frames(1);
            EXPECT_TRUE(store._events.empty());
            EXPECT_EQ(store.slots[1]->weapon->_emitter->QueuedShots().size(), 1u);
            RunFor(0.12);
            EXPECT_EQ(store.slots[1]->weapon->_emitter->SpawnedBullets(), 1u);
        }
    }
    EXPECT_EQ(always, 20) << "value 10000 beats every draw";
    EXPECT_EQ(never, 0) << "value 0 beats none";
}

// --- The periodic trigger of flying bullets ---------------------------------------------------

class PeriodicTrigger : public StoreTest {
protected:
    // The main slot never fires by itself (trigger value 0); one triggered use makes one staying
    // bullet of weapon one at (2, 3), whose trigger list holds `next`.
    void Build(int32_t next) {
        Load();
        hero = SpawnHero();
        store = &StoreOf(hero);
        BuildRow(*store, {{SlotId::MainSilent, true}, {next, false}});
        ASSERT_TRUE(store->AddWeapon(1, kWeaponTwo));  // cool-down 500 ms
        SetState(LevelStates::Test_Running);
        Frames(1);
        store->TriggerEvent({2, 3, 0}, -1, nullptr, *store->slots[0], true);
        Frames(1);
        ASSERT_EQ(ActiveObjects("Bullet_One").size(), 1u);
        spawnedAt = Now();
    }
    uint64_t Fired() const { return store->slots[1]->weapon->_emitter->SpawnedBullets(); }

    HeroCharacter* hero = nullptr;
    HeroWeaponStore* store = nullptr;
    double spawnedAt = 0;
};

TEST_F(PeriodicTrigger, FiresEveryPeriodFromTheBullet) {
    Build(SlotId::BulletAuto);
    std::vector<double> times;
    uint64_t seen = Fired();
    while (Now() < spawnedAt + 2.25) {
        Frames(1);
        if (Fired() != seen) {
            seen = Fired();
            times.push_back(Now() - spawnedAt);
            for (GameObject* shot : ActiveObjects("Bullet_Two")) {
                EXPECT_NEAR(shot->transform().position().x, 2, 1e-4) << "from the flying bullet";
                EXPECT_NEAR(shot->transform().position().y, 3, 1e-4);
            }
        }
    }
    ASSERT_EQ(times.size(), 4u) << "0.5 s apart over 2.25 s";
    for (size_t i = 0; i < times.size(); ++i) {
        double previous = i == 0 ? 0 : times[i - 1];
        EXPECT_GE(times[i] - previous, 0.5 - 1e-6);
        EXPECT_LT(times[i] - previous, 0.5 + 2.5 / 60);
    }
}

TEST_F(PeriodicTrigger, OtherSlotKindsAreNotFiredByTheClock) {
    Build(SlotId::Hit);
    RunFor(2);
    EXPECT_EQ(Fired(), 0u);
    EXPECT_TRUE(store->_events.empty());
}

TEST_F(PeriodicTrigger, ThePeriodFollowsCoolDownBonusesAndTheTriggerValue) {
    Build(SlotId::BulletAuto);
    const CharacterWeaponSlot& slot = *store->slots[1];
    EXPECT_NEAR(BulletTriggers::AutoTriggerPeriod(slot, 0), 0.5, 1e-9);
    EXPECT_NEAR(BulletTriggers::AutoTriggerPeriod(slot, 2500), 0.5 / 1.25, 1e-9) << "the bullet's addition";
    store->AddWeaponPassive(kWeaponTwo, kEntryA);  // its buff: cool-down +2500 on the hero
    EXPECT_FLOAT_EQ(hero->attribute->RealCoolDown, 2500);
    EXPECT_NEAR(BulletTriggers::AutoTriggerPeriod(slot, 2500), 0.5 / 1.5, 1e-9);
    // No weapon or a trigger value of 0: never.
    EXPECT_TRUE(std::isinf(BulletTriggers::AutoTriggerPeriod(*store->slots[0], 0)));
}

}  // namespace
}  // namespace cb::test
