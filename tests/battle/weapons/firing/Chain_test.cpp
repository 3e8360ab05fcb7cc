// Chains and the end of a battle, over real frames and contacts: a HIT slot firing its weapon from
// the monster that was hit at another monster; a DISAPEAR slot firing from the point where a
// piercing bullet vanished, past the monster it ended on; monsters' weapons wearing the hero down
// until its death sequence raises GameFailed.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "FiringBattle.h"
#include "app/HeroGameEvents.h"
#include "battle/characters/HeroHealth.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/EmitterBase.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "platform/time/Time.h"

namespace cb {
namespace {

using test::BattleTables;
using test::BattleWorld;
using test::FiringBattle;
using test::FiringTables;

constexpr int32_t kDummy = 1;
constexpr int32_t kRivet = 10100;  // line, range 6, pierce 1
constexpr int32_t kDrill = 11500;  // line, range 3.5, pierces everything

int32_t Lost(HeroCharacter* c) {
    return c->Health()->_max - c->Health()->_cur;
}

TEST(Chain, HitSlotFiresFromTheHitMonsterAtAnotherOne) {
    BattleTables t = FiringTables();
    t.Row("Weapon_Bullet", kRivet, "BulletID")["Weapon_Critical"] = -1;
    BattleWorld w(FiringBattle(t));
    HeroCharacter* hero = w.SpawnBattleHero({20, 20});
    HeroCharacter* a = w.CreateMonster({25, 20}, kDummy);  // 5 from the hero: the gun's target
    HeroCharacter* b = w.CreateMonster({28, 20}, kDummy);  // 8 from the hero, 3 from a
    auto main = w.AddSlot(*hero, 5001, kRivet);
    auto hooked = w.AddSlot(*hero, 2002, kDrill);  // HIT, trigger value 10000: every hit
    ASSERT_TRUE(main->IsNormal());
    ASSERT_TRUE(hooked->IsNormal());
    ASSERT_EQ(main->GetTriggerList().size(), 1u);

    // The drill's first bullet leaves from a's weapon attachment toward b (a is left out).
    std::optional<Vec2> drillSpawn;
    ASSERT_TRUE(w.RunUntil(
        [&] {
            if (!drillSpawn)
                if (auto d = w.Objects("Bullet_DrillLance"); !d.empty())
                    drillSpawn = d[0]->transform().position().xy();
            return drillSpawn.has_value();
        },
        120));
    EXPECT_EQ(Lost(a), 12) << "the gun's one hit so far";
    const Vec2 attachment = a->transform().Find("Model/WeaponAttachment")->position().xy();
    EXPECT_NEAR(Vec2::Distance(*drillSpawn, attachment), 0.84f, 0.01f) << "at the drill's muzzle offset";
    EXPECT_GT(drillSpawn->x, attachment.x) << "toward b";
    ASSERT_TRUE(w.RunUntil([&] { return Lost(b) > 0; }, 60));
    EXPECT_EQ(Lost(b) % 18, 0) << "drill damage 10 × 18000 / 10000";
    // The hero's own gun never reaches b.
    EXPECT_EQ(w.Emitter(hooked)->SpawnedBullets() > 0, true);
}

TEST(Chain, DisappearSlotFiresFromTheVanishPointPastTheMonsterItEndedOn) {
    BattleTables t = FiringTables();
    auto& rivet = t.Row("Weapon_Bullet", kRivet, "BulletID");
    rivet["Weapon_Critical"] = -1;
    // One shot within the test: the first use leaves 2.5 s into the game, the next one 2.5 s later.
    t.Row("Weapon_Launcher", kRivet, "LauncherID")["Weapon_Cooldown"] = 2500;
    auto& drill = t.Row("Weapon_Bullet", kDrill, "BulletID");
    drill["Weapon_Critical"] = -1;
    drill["IgnoreTriggerTarget"] = 1;
    t.AddRow("WeaponSlot", {{"ID", 5903}, {"TriggerValue_2", 10000}, {"TriggerValue_3", ""}},
             7003);  // DISAPEAR
    BattleWorld w(FiringBattle(t));
    HeroCharacter* hero = w.SpawnBattleHero({20, 20.2f});
    HeroCharacter* a = w.CreateMonster({25, 20.4f}, kDummy);
    HeroCharacter* b = w.CreateMonster({27, 20.4f}, kDummy);  // behind a, 2 from it
    auto main = w.AddSlot(*hero, 5001, kRivet);
    auto hooked = w.AddSlot(*hero, 5903, kDrill);
    ASSERT_TRUE(hooked->IsNormal());

    // Follow the gun's bullet until the drill's appears.
    std::optional<Vec2> rivetLast, drillSpawn;
    ASSERT_TRUE(w.RunUntil(
        [&] {
            if (auto r = w.Objects("Bullet_RivetGun"); !r.empty() && !drillSpawn)
                rivetLast = r[0]->transform().position().xy();
            if (auto d = w.Objects("Bullet_DrillLance"); !d.empty())
                drillSpawn = d[0]->transform().position().xy();
            return drillSpawn.has_value();
        },
        120));
    ASSERT_TRUE(rivetLast.has_value());
    EXPECT_EQ(Lost(a), 12) << "hit once by the gun, which ended there";
    EXPECT_NEAR(Vec2::Distance(*drillSpawn, *rivetLast), 0.84f, 0.01f)
        << "from where the gun's bullet vanished";
    // The drill flies through a (its excluded enemy) and strikes b.
    ASSERT_TRUE(w.RunUntil([&] { return Lost(b) > 0; }, 60));
    EXPECT_EQ(Lost(b), 18);
    EXPECT_EQ(Lost(a), 12) << "the drill never hits the monster the gun ended on";
    (void)main;
}

TEST(Chain, MonsterBitesKillTheHeroAndTheDeathSequenceRaisesGameFailed) {
    BattleTables t = FiringTables();
    t.Row("Player", 1)["Hp"] = 12;
    BattleWorld w(FiringBattle(t));
    HeroCharacter* hero = w.SpawnBattleHero({20, 20});
    // A moss crawler (attack 5; its bite reaches 0.9 and comes every 0.9 s) next to the hero.
    HeroCharacter* crawler = w.CreateMonster({20.6f, 20}, 2);
    ASSERT_EQ(crawler->weapons->slots.size(), 1u);

    std::vector<double> failed;
    EventListener<HeroGameEvents> listener;
    listener.Listen([&](const HeroGameEvents& e) {
        if (e.EventType == HeroGameEventTypes::GameFailed) failed.push_back(Time::time());
    });
    std::vector<int32_t> seen;
    ASSERT_TRUE(w.RunUntil(
        [&] {
            if (seen.empty() || seen.back() != hero->Health()->_cur) seen.push_back(hero->Health()->_cur);
            return hero->State == HeroCharacterState::DEATH;
        },
        600));
    const double died = Time::time();
    EXPECT_EQ((std::vector<int32_t>{12, 7, 2, 0}), seen) << "three bites of 5";
    EXPECT_EQ(w.level->CurrentLevelState, LevelStates::End);
    EXPECT_TRUE(failed.empty());

    ASSERT_TRUE(w.RunUntil([&] { return !failed.empty(); }, 300));
    EXPECT_NEAR(failed[0] - died, 3.5, 2.0 / 60 + 1e-6);
    w.Frames(30);
    EXPECT_EQ(failed.size(), 1u);
    EXPECT_EQ(hero->Health()->_cur, 0);
}

}  // namespace
}  // namespace cb
