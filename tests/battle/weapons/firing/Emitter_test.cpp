// Emitters: the fan, cool-down, range and muzzle rules; uses and queued shots released over real
// frames (auto cool-down counted from the last shot, the launcher interval, waiting for a target),
// the target search with its replace rule, layers, the wind-up and the fire sound.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "FiringBattle.h"
#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/HeroMovement.h"
#include "battle/characters/PlayerMoveController.h"
#include "battle/weapons/Bullet.h"
#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/EmitterBase.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "platform/core/Layers.h"
#include "platform/log/Log.h"
#include "platform/log/RepeatedLog.h"
#include "platform/time/Time.h"

namespace cb {
namespace {

using test::BattleTables;
using test::BattleWorld;
using test::FiringBattle;
using test::FiringTables;

constexpr int32_t kMainSlot = 5001;  // main, auto, trigger value 10000
constexpr int32_t kDummy = 1;        // the training dummy: a million health, does not move
constexpr int32_t kRivetGun = 10100;
constexpr int32_t kScatterBlaster = 10200;
constexpr int32_t kShockMortar = 11600;

float AngleOf(Vec2 v) {
    return std::atan2(v.y, v.x) * 180.0f / 3.14159265f;
}

float AngleBetween(Vec2 from, Vec2 to) {
    float d = AngleOf(to) - AngleOf(from);
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

TEST(EmitterRules, FanAnglesAlternateAroundTheAim) {
    struct Case {
        int32_t count;
        float spread;
        std::vector<float> angles;
    } cases[] = {
        {1, 15, {0}},
        {3, 15, {0, -15, 15}},
        {4, 15, {7.5f, -7.5f, 22.5f, -22.5f}},
        {5, 10, {0, -10, 10, -20, 20}},
        {2, 180, {90, -90}},
    };
    for (const Case& c : cases)
        for (int32_t i = 0; i < c.count; ++i)
            EXPECT_FLOAT_EQ(EmitterBase::FanAngle(i, c.count, c.spread), c.angles[static_cast<size_t>(i)])
                << c.count << " bullets, bullet " << i;
}

TEST(EmitterRules, CooldownRangeAndMuzzle) {
    EXPECT_FLOAT_EQ(EmitterBase::CooldownSeconds(1000, 2500, 0, 10000), 0.8f);
    EXPECT_FLOAT_EQ(EmitterBase::CooldownSeconds(1000, 2500, 0, 20000), 0.4f);
    EXPECT_FLOAT_EQ(EmitterBase::CooldownSeconds(1000, 2000, 500, 10000), 0.8f);  // the addition counts too
    EXPECT_EQ(EmitterBase::CooldownSeconds(1000, 0, 0, 0), std::numeric_limits<float>::infinity());

    EXPECT_FLOAT_EQ(EmitterBase::SearchRange(30000, 5000, 0), 45000);
    EXPECT_FLOAT_EQ(EmitterBase::SearchRange(30000, 2500, 2500), 45000);
    EXPECT_FLOAT_EQ(EmitterBase::SearchRange(0, 5000, 0), 10000);        // radius 1
    EXPECT_FLOAT_EQ(EmitterBase::SearchRange(30000, -20000, 0), 10000);  // not above 0

    // (1 + (2000 + 0) / 10000) × 15000 / 10000 × 5000 / 10000 = 0.9
    EXPECT_FLOAT_EQ(EmitterBase::MuzzleOffset(2000, 0, 15000, 5000), 0.9f);
    EXPECT_FLOAT_EQ(EmitterBase::MuzzleOffset(0, 0, 10000, 0), 0);
}

// Game times at which the emitter of `slot` released bullets, over `frames` frames.
std::vector<double> ReleaseTimes(BattleWorld& w, const std::shared_ptr<CharacterWeaponSlot>& slot,
                                 int frames) {
    std::vector<double> times;
    EmitterBase* e = w.Emitter(slot);
    uint64_t seen = e ? e->SpawnedBullets() : 0;
    for (int i = 0; i < frames; ++i) {
        w.Frames(1);
        if (!e) break;
        for (; seen < e->SpawnedBullets(); ++seen) times.push_back(Time::time());
    }
    return times;
}

TEST(Emitter, AutoSlotFiresOnItsCooldownCountedFromTheLastShot) {
    struct Case {
        int64_t heroCooldown;
        int64_t slotTriggerValue;
        double gap;
    } cases[] = {{2500, 10000, 0.8}, {2500, 20000, 0.4}, {0, 10000, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "cool-down bonus " << c.heroCooldown << ", trigger value " << c.slotTriggerValue);
        BattleTables t = FiringTables();
        t.Row("Player", 1)["Cooldown"] = c.heroCooldown;
        t.Row("Weapon_Launcher", kRivetGun, "LauncherID")["Weapon_Cooldown"] = 1000;
        t.AddRow("WeaponSlot", {{"ID", 5901}, {"TriggerValue_2", c.slotTriggerValue}}, kMainSlot);
        BattleWorld w(FiringBattle(t));
        HeroCharacter* hero = w.SpawnBattleHero({20, 20});
        w.CreateMonster({23, 20}, kDummy);
        auto slot = w.AddSlot(*hero, 5901, kRivetGun);
        ASSERT_TRUE(slot && slot->IsNormal());
        const double start = Time::time();

        std::vector<double> times = ReleaseTimes(w, slot, 200);
        ASSERT_GE(times.size(), 3u);
        EXPECT_LE(times[0], start + 2.0 / 60);  // the first use leaves at once
        // Each next use is queued once the cool-down has passed and leaves at the store's next
        // dispatch: within two frames of it.
        for (size_t i = 1; i < times.size(); ++i) {
            EXPECT_GE(times[i] - times[i - 1], c.gap - 1e-6) << "shot " << i;
            EXPECT_LE(times[i] - times[i - 1], c.gap + 2.0 / 60 + 1e-6) << "shot " << i;
        }
        EXPECT_FLOAT_EQ(w.Emitter(slot)->cooldown, static_cast<float>(c.gap));
    }
}

TEST(Emitter, AShotThatCannotBeMadeIsLoggedOnceAndCountedEveryTimeAfter) {
    BattleTables t = FiringTables();
    t.Row("Weapon_Bullet", 1)["Prefab"] = "NoSuchBullet";  // the rivet gun's bullet
    BattleWorld w(FiringBattle(t));
    HeroCharacter* hero = w.SpawnBattleHero({20, 20});
    w.CreateMonster({23, 20}, kDummy);
    auto slot = w.AddSlot(*hero, kMainSlot, kRivetGun);
    ASSERT_TRUE(slot && slot->IsNormal());
    const std::string message =
        "Weapon_Bullet 1: bullet template 'NoSuchBullet' could not be instanced; the shot is lost";
    LogCapture log;
    w.Frames(300);  // five seconds of a gun that fires every second or so
    EXPECT_EQ(log.Count(message), 1u);
    EXPECT_GE(RepeatedLog::Repeats(message), 2u) << "every later shot is counted";
}

TEST(Emitter, IntervalSplitsAUseIntoSingleShotsAndTheNextUseWaitsForTheLastOne) {
    BattleTables t = FiringTables();
    auto& launcher = t.Row("Weapon_Launcher", kRivetGun, "LauncherID");
    launcher["Weapon_Interval"] = 200;
    launcher["ProjectileNum"] = 3;
    launcher["Weapon_Cooldown"] = 1000;
    BattleWorld w(FiringBattle(t));
    HeroCharacter* hero = w.SpawnBattleHero({20, 20});
    w.CreateMonster({23, 20}, kDummy);
    auto slot = w.AddSlot(*hero, kMainSlot, kRivetGun);

    std::vector<double> times = ReleaseTimes(w, slot, 150);
    ASSERT_GE(times.size(), 6u);
    const double frame = 1.0 / 60 + 1e-6;
    // One use: three single-bullet shots 0.2 s apart (the first at once).
    EXPECT_NEAR(times[1] - times[0], 0.2, frame);
    EXPECT_NEAR(times[2] - times[1], 0.2, frame);
    // The next use: a cool-down after the third shot (and the store's dispatch), then again 0.2 s
    // apart.
    EXPECT_GE(times[3] - times[2], 1.0 - 1e-6);
    EXPECT_LE(times[3] - times[2], 1.0 + 2 * frame);
    EXPECT_NEAR(times[4] - times[3], 0.2, frame);
    EXPECT_NEAR(times[5] - times[4], 0.2, frame);
}

TEST(Emitter, UntriggeredShotWaitsForATargetUnlessTheLauncherFiresBlind) {
    // Rivet gun: TargetMode 1, range 6. The only monster stands 10 away.
    {
        BattleWorld w(FiringBattle());
        HeroCharacter* hero = w.SpawnBattleHero({20, 20});
        HeroCharacter* dummy = w.CreateMonster({30, 20}, kDummy);
        auto slot = w.AddSlot(*hero, kMainSlot, kRivetGun);
        w.Frames(60);
        EmitterBase* e = w.Emitter(slot);
        EXPECT_EQ(e->SpawnedBullets(), 0u);
        EXPECT_EQ(e->QueuedShots().size(), 1u) << "the use waits in the queue, retried every frame";
        EXPECT_EQ(w.Bullets(), 0u);
        // Within range now: the waiting shot leaves at once, aimed at it.
        dummy->transform().SetPosition({24, 20, 0});
        w.Frames(1);
        EXPECT_EQ(e->SpawnedBullets(), 1u);
        EXPECT_TRUE(e->QueuedShots().empty());
    }
    // Nail storm: TargetMode 0 fires with no monster at all, in some direction.
    {
        BattleTables t = FiringTables();
        t.Row("Weapon_Launcher", 10900, "LauncherID")["Weapon_Interval"] = 0;
        BattleWorld w(FiringBattle(t));
        HeroCharacter* hero = w.SpawnBattleHero({20, 20});
        auto slot = w.AddSlot(*hero, kMainSlot, 10900);
        w.Frames(2);
        EXPECT_EQ(w.Emitter(slot)->SpawnedBullets(), 4u);
        EXPECT_EQ(w.Bullets(), 4u);
    }
}

TEST(Emitter, AWaitingShotHoldsBackNoQueuedShotThatWouldFindATarget) {
    // Rivet gun: range 6, the dummy 3 away. A slot whose trigger value is 0 never uses the weapon by
    // itself: only the uses queued here are in the queue.
    BattleTables t = FiringTables();
    t.Row("Weapon_Launcher", kRivetGun, "LauncherID")["Weapon_Interval"] = 0;
    t.Row("Weapon_Launcher", kRivetGun, "LauncherID")["ProjectileNum"] = 1;
    t.AddRow("WeaponSlot", {{"ID", 5902}, {"TriggerValue_2", 0}}, kMainSlot);
    BattleWorld w(FiringBattle(t));
    HeroCharacter* hero = w.SpawnBattleHero({20, 20});
    HeroCharacter* dummy = w.CreateMonster({23, 20}, kDummy);
    auto slot = w.AddSlot(*hero, 5902, kRivetGun);
    ASSERT_TRUE(slot && slot->IsNormal());
    EmitterBase* e = w.Emitter(slot);
    w.Frames(2);
    ASSERT_TRUE(e->QueuedShots().empty());

    // The first use leaves the only monster out of its search and waits; the second, from the same
    // slot and searching every monster, leaves the same frame. A triggered shot leaving the dummy
    // out leaves too: it needs no target.
    CharacterAttribute* attr = hero->attribute.Get();
    e->OnUse(*slot, nullptr, Vec3{}, dummy->Unique, attr, false);
    e->OnUse(*slot, nullptr, Vec3{}, -1, attr, false);
    e->OnUse(*slot, nullptr, Vec3{}, dummy->Unique, attr, false);
    e->OnUse(*slot, nullptr, hero->transform().position(), dummy->Unique, attr, true);
    w.Frames(3);
    EXPECT_EQ(e->SpawnedBullets(), 2u);
    ASSERT_EQ(e->QueuedShots().size(), 2u) << "the two uses that leave the dummy out wait";
    for (const BulletInfo& shot : e->QueuedShots()) {
        EXPECT_EQ(shot._unique, dummy->Unique);
        EXPECT_FALSE(shot.bTriggered);
    }
}

TEST(Emitter, AWaitingUntriggeredShotLeavesFromWhereTheSlotIsNowWhileTheHeroWalks) {
    // Rivet gun: range 6; the dummy 12 away, so the use waits in the queue while the hero walks in.
    BattleWorld w(FiringBattle());
    HeroCharacter* hero = w.SpawnBattleHero({20, 20});
    w.CreateMonster({32, 20}, kDummy);
    auto slot = w.AddSlot(*hero, kMainSlot, kRivetGun);
    HeroWeaponStore* store = hero->weapons.Get();
    EmitterBase* e = w.Emitter(slot);
    w.Frames(10);
    ASSERT_EQ(e->QueuedShots().size(), 1u);
    const Vec3 queuedAt = store->GetShootPosition(*slot);

    hero->gameObject().GetComponent<PlayerMoveController>()->joystick = [] { return Vec2(1, 0); };
    ASSERT_TRUE(w.RunUntil([&] { return e->SpawnedBullets() == 1; }, 600));
    const std::vector<GameObject*> bullets = w.Objects("Bullet_RivetGun");
    ASSERT_EQ(bullets.size(), 1u);
    const Vec2 at = bullets[0]->transform().position().xy();
    const Vec3 now = store->GetShootPosition(*slot);
    ASSERT_GT(Vec2::Distance(now.xy(), queuedAt.xy()), 4.0f) << "the hero walked on meanwhile";
    EXPECT_LT(Vec2::Distance(at, now.xy()), 1.0f) << "it leaves from the slot's shoot position now";
}

TEST(Emitter, TargetSearchSkipsTheUniqueAndTheDeadAndKeepsItsReplaceRule) {
    BattleTables t = FiringTables();
    t.Row("Weapon_Launcher", kRivetGun, "LauncherID")["Weapon_Range"] = 20000;  // radius 2
    BattleWorld w(FiringBattle(t));
    HeroCharacter* hero = w.SpawnBattleHero({0.5f, 20});
    auto slot = w.AddSlot(*hero, kMainSlot, kRivetGun);
    EmitterBase* e = w.Emitter(slot);
    const Vec3 start(20, 20, 0);  // a triggered start far from the owner

    HeroCharacter* a = w.CreateMonster({21, 19.5f}, kDummy);    // 1 from the start: in range, first
    HeroCharacter* far = w.CreateMonster({25, 19.5f}, kDummy);  // 5 from the start, beyond the radius
    auto aim = [](HeroCharacter* c) { return c->transform().Find("DamageTrigger"); };

    // A later monster replaces the chosen one when it is nearer to the start than the chosen one
    // is to the owner — without a range test: the far one wins.
    e->FindTarget(start, -1);
    EXPECT_EQ(e->_target.Get(), aim(far));
    EXPECT_FLOAT_EQ(e->range, 20000);

    // Leaving out a's Unique: the far one is alone and out of range.
    e->FindTarget(start, a->Unique);
    EXPECT_EQ(e->_target.Get(), nullptr);
    // Leaving out the far one: a.
    e->FindTarget(start, far->Unique);
    EXPECT_EQ(e->_target.Get(), aim(a));

    // Dead monsters are not searched.
    a->ChangeState(HeroCharacterState::DEATH);
    e->FindTarget(start, far->Unique);
    EXPECT_EQ(e->_target.Get(), nullptr);
}

TEST(Emitter, TheSearchRangeFollowsTheOwnersAttackRangeTheAdditionAndTheLauncherRow) {
    // Rivet gun: range 6 from the launcher row; the dummy 7.5 from the start.
    BattleWorld w(FiringBattle());
    HeroCharacter* hero = w.SpawnBattleHero({0.5f, 20});
    auto slot = w.AddSlot(*hero, kMainSlot, kRivetGun);
    EmitterBase* e = w.Emitter(slot);
    HeroWeaponStore* store = hero->weapons.Get();
    CharacterAttribute* attr = hero->attribute.Get();
    ASSERT_TRUE(e && store && attr);
    HeroCharacter* dummy = w.CreateMonster({27.5f, 20}, kDummy);
    Transform* aim = dummy->transform().Find("DamageTrigger");
    const Vec3 start(20, 20, 0);
    const int32_t weaponId = slot->weapon->WeaponID();

    struct Step {
        const char* change;
        float atkRange;
        int32_t additionRange;
        int64_t weaponRange;
        bool found;
    } steps[] = {
        {"as the rows give it", 0, 0, 60000, false},
        {"the owner's attack range up by half", 5000, 0, 60000, true},
        {"and back", 0, 0, 60000, false},
        {"the weapon's range addition up by half", 0, 5000, 60000, true},
        {"and back", 0, 0, 60000, false},
        {"a longer launcher range", 0, 0, 80000, true},
        {"and back", 0, 0, 60000, false},
    };
    for (const Step& step : steps) {
        attr->RealAtkRange = step.atkRange;
        store->additions.clear();
        if (step.additionRange != 0) {
            WeaponAddition a;
            a.weaponId = weaponId;
            a.range = step.additionRange;
            store->additions.push_back(a);
        }
        e->_data.Weapon_Range = step.weaponRange;
        for (int ask = 0; ask < 2; ++ask) {  // worked out, then kept
            e->FindTarget(start, -1);
            EXPECT_EQ(e->_target.Get(), step.found ? aim : nullptr) << step.change << ", ask " << ask;
            EXPECT_FLOAT_EQ(e->range,
                            EmitterBase::SearchRange(step.weaponRange, step.atkRange, step.additionRange))
                << step.change << ", ask " << ask;
        }
    }
}

TEST(Emitter, MonsterWeaponsSearchTheHeroWithinRange) {
    BattleWorld w(FiringBattle());
    HeroCharacter* hero = w.SpawnBattleHero({20, 20});
    // Spore spit: range 6, the hero's body at its "DamageTrigger" node.
    HeroCharacter* spitter = w.CreateMonster({20, 25}, 4);
    HeroWeaponStore* store = spitter->weapons.Get();
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->slots.size(), 1u);
    EmitterBase* e = w.Emitter(store->slots[0]);
    ASSERT_NE(e, nullptr);
    e->FindTarget(Vec3(20, 25, 0), -1);
    EXPECT_EQ(e->_target.Get(), hero->transform().Find("DamageTrigger"));
    e->FindTarget(Vec3(20, 27, 0), -1);
    EXPECT_EQ(e->_target.Get(), nullptr) << "6.4 units away";
}

TEST(Emitter, AMonstersWaitingShotLeavesTheFrameTheHeroComesInRange) {
    // Spore spit: range 6. The hero starts far off, so the monster's use waits for it.
    BattleWorld w(FiringBattle());
    HeroCharacter* hero = w.SpawnBattleHero({20, 20});
    HeroCharacter* spitter = w.CreateMonster({20, 45}, 4);
    HeroWeaponStore* store = spitter->weapons.Get();
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->slots.size(), 1u);
    EmitterBase* e = w.Emitter(store->slots[0]);
    ASSERT_NE(e, nullptr);
    w.Frames(60);
    EXPECT_EQ(e->SpawnedBullets(), 0u);
    ASSERT_FALSE(e->QueuedShots().empty()) << "the use waits for the hero";
    // Within range of the shoot point now: the waiting shot goes out at the next frame.
    const Vec3 muzzle = store->GetShootPosition(*store->slots[0]);
    hero->transform().SetPosition({muzzle.x, muzzle.y - 4.5f, 0});
    w.Frames(1);
    EXPECT_TRUE(e->QueuedShots().empty());
    ASSERT_TRUE(w.RunUntil([&] { return e->SpawnedBullets() >= 1; }, 120));
}

TEST(Emitter, ATriggeredShotLeavesWhileAMonstersOwnUseWaitsForTheHero) {
    // Spore spit: range 6, the hero far off. A triggered shot needs no target: it leaves at once,
    // and the monster's own use keeps waiting behind it.
    BattleWorld w(FiringBattle());
    w.SpawnBattleHero({20, 20});
    HeroCharacter* spitter = w.CreateMonster({20, 45}, 4);
    HeroWeaponStore* store = spitter->weapons.Get();
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->slots.size(), 1u);
    EmitterBase* e = w.Emitter(store->slots[0]);
    ASSERT_NE(e, nullptr);
    w.Frames(60);
    ASSERT_EQ(e->QueuedShots().size(), 1u) << "the use waits for the hero";
    e->OnUse(*store->slots[0], nullptr, spitter->transform().position(), -1, spitter->attribute.Get(), true);
    ASSERT_TRUE(w.RunUntil([&] { return e->SpawnedBullets() >= 1; }, 120));
    ASSERT_EQ(e->QueuedShots().size(), 1u);
    EXPECT_FALSE(e->QueuedShots()[0].bTriggered) << "the monster's own use still waits";
}

TEST(Emitter, FanIsAimedAtTheTargetAndLeavesFromTheMuzzleOnTheShootersLayer) {
    BattleTables t = FiringTables();
    t.Row("Player", 1)["Size"] = 2000;  // muzzle (1 + 0.2) × 0.9 × 0.5 = 0.54
    BattleWorld w(FiringBattle(t));
    HeroCharacter* hero = w.SpawnBattleHero({20, 20});
    HeroCharacter* dummy = w.CreateMonster({20, 24}, kDummy);
    auto slot = w.AddSlot(*hero, kMainSlot, kScatterBlaster);
    HeroWeaponStore* store = hero->weapons.Get();
    const Vec3 start = store->GetShootPosition(*slot);
    // Aimed at the centre of the dummy's body.
    const Vec2 aim = (dummy->transform().position() - start).xy();

    ASSERT_TRUE(w.RunUntil([&] { return w.Objects("Bullet_ScatterBlaster").size() == 3; }, 5));
    std::vector<float> angles;
    for (GameObject* b : w.Objects("Bullet_ScatterBlaster")) {
        const Vec2 off = b->transform().position().xy() - start.xy();
        EXPECT_NEAR(off.Magnitude(), 0.54f, 1e-3f) << "spawned at the muzzle offset";
        angles.push_back(AngleBetween(aim, off));
        EXPECT_EQ(b->layer, Layers::NameToLayer("PlayerProjectile"));
        EXPECT_EQ(b->transform().Find("Model")->gameObject().layer, Layers::NameToLayer("PlayerProjectile"));
        EXPECT_NEAR(b->transform().localScale().x, 0.9f * 1.2f, 1e-5f);
    }
    // Bullet i turns clockwise by 0, −15, +15 degrees: clockwise is a negative angle.
    ASSERT_EQ(angles.size(), 3u);
    EXPECT_NEAR(angles[0], 0, 0.01f);
    EXPECT_NEAR(angles[1], 15, 0.01f);
    EXPECT_NEAR(angles[2], -15, 0.01f);
    // One fire sound for the whole fan.
    EXPECT_EQ(std::count(w.sounds.begin(), w.sounds.end(), "SE_Battle_Fire_Kinetic"), 1);

    // A monster's bullets fly on the monsters' projectile layer.
    HeroCharacter* spitter = w.CreateMonster({20, 16}, 4);
    ASSERT_NE(spitter, nullptr);
    ASSERT_TRUE(w.RunUntil([&] { return !w.Objects("Bullet_SporeSpit").empty(); }, 10));
    EXPECT_EQ(w.Objects("Bullet_SporeSpit")[0]->layer, Layers::NameToLayer("EnemyProjectile"));
}

TEST(Emitter, WindUpStopsOrKeepsTheShooterWithTheReadyGlowThenFires) {
    for (bool keepsMoving : {false, true}) {
        SCOPED_TRACE(keepsMoving ? "Ready 1|800" : "Ready 0|800");
        BattleTables t = FiringTables();
        t.Row("Weapon_Launcher", kShockMortar, "LauncherID")["Ready"] = keepsMoving ? "1|800" : "0|800";
        BattleWorld w(FiringBattle(t));
        HeroCharacter* hero = w.SpawnBattleHero({20, 20});
        w.CreateMonster({23, 20}, kDummy);
        auto slot = w.AddSlot(*hero, kMainSlot, kShockMortar);
        HeroMovement* movement = hero->Movement();
        ASSERT_NE(movement, nullptr);

        ASSERT_TRUE(w.RunUntil([&] { return !w.skills.empty(); }, 120));
        const double started = Time::time();
        // The skill set of the launcher went to the shooter; the wind-up runs.
        ASSERT_EQ(w.skills.size(), 1u);
        EXPECT_EQ(w.skills[0].first, hero);
        EXPECT_EQ(w.skills[0].second, "Tinker_Prepare_0");
        EXPECT_EQ(hero->State, HeroCharacterState::PREPARE_SKILL);
        EXPECT_TRUE(hero->ShareYellow());
        EXPECT_EQ(movement->Stop, !keepsMoving);
        EXPECT_TRUE(w.Objects("Bullet_ShockMortar").empty());

        ASSERT_TRUE(w.RunUntil([&] { return !w.Objects("Bullet_ShockMortar").empty(); }, 120));
        EXPECT_NEAR(Time::time() - started, 0.8, 1.0 / 60 + 1e-6);
        EXPECT_EQ(hero->State, HeroCharacterState::USE_SKILL);
        EXPECT_FALSE(hero->ShareYellow());
        EXPECT_FALSE(movement->Stop);
        EXPECT_EQ(std::count(w.sounds.begin(), w.sounds.end(), "SE_Battle_Fire_Blast"), 1);
    }
}

}  // namespace
}  // namespace cb
