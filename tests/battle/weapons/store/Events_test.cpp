// The store's frame update: the event queue is drained only while the level runs, oldest first,
// before the emitters run; events for slots that stopped working by then are dropped.
#include <algorithm>

#include "battle/characters/CharacterAttribute.h"
#include "battle/weapons/EmitterBase.h"
#include "battle/weapons/store/StoreTest.h"

namespace cb::test {
namespace {

using S = WeaponSlotState;

// The main slot never fires by itself; the auxiliary holds weapon two, which releases one queued
// triggered shot per frame (interval 100 ms), each a short-lived bullet where the event started.
class EventQueue : public StoreTest {
protected:
    void SetUp() override {
        Load();
        hero = SpawnHero();
        store = &StoreOf(hero);
        BuildRow(*store, {{SlotId::MainSilent, true}, {SlotId::BulletAuto, false}});
        ASSERT_TRUE(store->AddWeapon(1, kWeaponTwo));
        aux = store->slots[1];
    }
    void Queue(float x) { store->TriggerEvent({x, 0, 0}, -1, nullptr, *aux, true); }
    uint64_t Fired() const { return aux->weapon->_emitter->SpawnedBullets(); }
    // The x of every live bullet of weapon two.
    std::vector<float> ShotXs() const {
        std::vector<float> xs;
        for (GameObject* o : ActiveObjects("Bullet_Two")) xs.push_back(o->transform().position().x);
        std::sort(xs.begin(), xs.end());
        return xs;
    }

    HeroCharacter* hero = nullptr;
    HeroWeaponStore* store = nullptr;
    std::shared_ptr<CharacterWeaponSlot> aux;
};

TEST_F(EventQueue, WaitsWhileTheLevelIsNotRunning) {
    Queue(1);
    for (LevelStates s : {LevelStates::Prepare, LevelStates::Pause, LevelStates::Fix, LevelStates::End}) {
        SetState(s);
        Frames(3);
        EXPECT_EQ(store->_events.size(), 1u) << "state " << static_cast<int>(s);
    }
    EXPECT_EQ(Fired(), 0u);

    // A running wave drains it.
    level->WaveTimes = {1000};
    level->wave = 1;
    level->waveSec = 1000;
    SetState(LevelStates::Running);
    Frames(1);
    EXPECT_TRUE(store->_events.empty());
    EXPECT_EQ(store->DispatchedEvents(), 1u);
    EXPECT_EQ(Fired(), 1u) << "dispatched before the emitters run, so it fires in the same frame";
}

TEST_F(EventQueue, OldestFirst) {
    Queue(1);
    Queue(2);
    Queue(3);
    SetState(LevelStates::Test_Running);
    Frames(1);
    EXPECT_TRUE(store->_events.empty()) << "the whole queue is handed over in one frame";
    EXPECT_EQ(ShotXs(), (std::vector<float>{1}));
    Frames(1);
    EXPECT_EQ(ShotXs(), (std::vector<float>{1, 2}));
    Frames(1);
    EXPECT_EQ(ShotXs(), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(ActiveObjects("Bullet_One").size(), 0u) << "the silent main slot never fired";
}

TEST_F(EventQueue, SlotsThatStoppedWorkingDropTheirEvents) {
    Queue(1);
    ASSERT_TRUE(aux->UnEquip());
    SetState(LevelStates::Test_Running);
    Frames(1);
    EXPECT_TRUE(store->_events.empty());
    EXPECT_EQ(store->DispatchedEvents(), 0u);

    // Back in place, but moved to the front of the row: no main before it.
    ASSERT_TRUE(aux->ChangeWeapon(bag.front()));
    Queue(2);
    aux->ChangeSlotPositon(*aux, *store->slots[0]);
    EXPECT_EQ(aux->_state, S::ERROR_PRE_SLOT_INVALID);
    Frames(1);
    EXPECT_EQ(store->DispatchedEvents(), 0u);
    EXPECT_TRUE(ShotXs().empty());

    // Valid again: a later event goes through to whatever weapon the slot holds now.
    aux->ChangeSlotPositon(*aux, *store->slots[1]);
    ASSERT_EQ(aux->_state, S::NORMAL);
    Queue(3);
    Frames(1);
    EXPECT_EQ(store->DispatchedEvents(), 1u);
    EXPECT_EQ(ShotXs(), (std::vector<float>{3}));
}

TEST_F(EventQueue, EventsCarryTheStoresAttributeBlock) {
    Queue(1);
    ASSERT_EQ(store->_events.size(), 1u);
    EXPECT_EQ(store->_events.front().attr.Get(), hero->attribute.Get());
    EXPECT_EQ(store->_events.front()._slot, aux);
    // A slot made outside a row cannot be queued.
    CharacterWeaponSlot loose;
    LogCapture log;
    store->TriggerEvent({}, -1, nullptr, loose, true);
    EXPECT_EQ(store->_events.size(), 1u);
    EXPECT_TRUE(log.ContainsText("does not belong"));
}

TEST_F(EventQueue, AutoSlotsQueueTheirOwnUses) {
    // Weapon one's own cool-down (1000 ms) queues an untriggered use; it waits for a target.
    BuildRow(*store, {{SlotId::Main, true}});
    auto autoSlot = store->slots[2];
    SetState(LevelStates::Test_Running);
    RunFor(1.1);
    EXPECT_EQ(store->DispatchedEvents(), 1u);
    EXPECT_EQ(autoSlot->weapon->_emitter->QueuedShots().size(), 1u) << "no monster in range yet";
    SpawnMonster(1, {2, 2});
    Frames(1);
    EXPECT_TRUE(autoSlot->weapon->_emitter->QueuedShots().empty());
    EXPECT_EQ(ActiveObjects("Bullet_One").size(), 1u);
}

}  // namespace
}  // namespace cb::test
