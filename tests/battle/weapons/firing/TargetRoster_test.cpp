// Target searches over the enemies' roster: what an emitter and a bouncing bullet choose is what
// the rules give when every monster is read as it stands at the moment of the search, while the
// crowd changes between searches (in the same frame or over frames): monsters move, die, spawn,
// are removed, are reordered, gain or lose their aim node, and the whole container moves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FiringBattle.h"
#include "battle/characters/HeroHealth.h"
#include "battle/weapons/BounceBullet.h"
#include "battle/weapons/EmitterBase.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace cb {
namespace {

using test::BattleTables;
using test::BattleWorld;
using test::FiringBattle;
using test::FiringTables;

constexpr int32_t kMainSlot = 5001;
constexpr int32_t kDummy = 1;    // does not move
constexpr int32_t kCrawler = 2;  // walks up to the hero
constexpr int32_t kRivetGun = 10100;
constexpr int32_t kTesla = 10400;  // a bouncing bullet row

// The rules written out plainly: every child of the container asked for its components at the
// moment of the search.
bool DeadNow(HeroCharacter& c) {
    HeroHealth* h = c.Health();
    return c.State == HeroCharacterState::DEATH || (h && h->Dead());
}

Transform* EmitterRule(Transform& enemies, Vec2 start, Vec2 owner, float range, int64_t unique) {
    Transform* target = nullptr;
    float targetToOwner = 0;
    for (Transform* child : enemies.children()) {
        HeroCharacter* c = child->gameObject().GetComponent<HeroCharacter>();
        if (!c || c->Unique == unique || DeadNow(*c)) continue;
        Transform* node = child->Find("DamageTrigger");
        if (!node) node = child;
        const Vec2 p = node->position().xy();
        const float d = Vec2::Distance(p, start);
        if (target ? d < targetToOwner : d <= range) {
            target = node;
            targetToOwner = Vec2::Distance(p, owner);
        }
    }
    return target;
}

Transform* BounceRule(Transform& enemies, Vec2 from, int64_t unique) {
    Transform* best = nullptr;
    float bestDistance = 0;
    for (Transform* child : enemies.children()) {
        HeroCharacter* c = child->gameObject().GetComponent<HeroCharacter>();
        if (!c || c->Unique == unique) continue;
        const float d = Vec2::Distance(child->position().xy(), from);
        if (!best || d < bestDistance) {
            best = child;
            bestDistance = d;
        }
    }
    return best;
}

std::string NameOf(Transform* t) {
    if (!t) return "none";
    Transform* root =
        t->parent() && t->parent()->gameObject().GetComponent<HeroCharacter>() ? t->parent() : t;
    HeroCharacter* c = root->gameObject().GetComponent<HeroCharacter>();
    return (c ? "monster " + std::to_string(c->Unique) : std::string("?")) + (t == root ? " (root)" : "");
}

TEST(TargetRoster, SearchesSeeTheCrowdAsItStandsWhileItChanges) {
    // Rivet gun with radius 3: a crowd in a 5 × 4 grid, 2 apart, a few of them walking.
    BattleTables t = FiringTables();
    t.Row("Weapon_Launcher", kRivetGun, "LauncherID")["Weapon_Range"] = 30000;
    BattleWorld w(FiringBattle(t));
    HeroCharacter* hero = w.SpawnBattleHero({20, 10});
    auto slot = w.AddSlot(*hero, kMainSlot, kRivetGun);
    EmitterBase* e = w.Emitter(slot);
    ASSERT_NE(e, nullptr);
    std::vector<HeroCharacter*> crowd;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 5; ++col)
            crowd.push_back(w.CreateMonster({14.0f + 2 * col, 24.0f + 2 * row},
                                            (row * 5 + col) % 6 == 3 ? kCrawler : kDummy));
    auto bolt = w.Spawn<BounceBullet>(w.BulletRow(kTesla), hero, {1, 0}, {2, 2});
    Transform& enemies = *w.enemies;
    HeroCharacter* extra = nullptr;
    GameObject* addedAim = nullptr;
    Transform* removedAim = nullptr;
    Transform* ownAim = crowd[6]->transform().Find("DamageTrigger");
    ASSERT_NE(ownAim, nullptr);
    // The emitter's choice for a shot from `probe` with the owner beside it, leaving out `unique`.
    auto choose = [&](Vec2 probe, int64_t unique = -1) {
        hero->transform().SetPosition(Vec3(probe + Vec2(0.3f, -0.2f), 0));
        e->FindTarget(Vec3(probe, 0), unique);
        return e->_target.Get();
    };

    struct Step {
        const char* change;
        std::function<void()> apply;
        int frames;
        std::function<void()> check;  // what the change must show, beyond following the rule
    };
    const std::vector<Step> steps = {
        {"as placed", [] {}, 0, nullptr},
        {"one moves onto a probe",
         [&] {
             crowd[12]->transform().SetPosition({22, 29.4f, 0});  // its aim node on the probe
         },
         0,
         [&] {
             EXPECT_EQ(choose({22, 30}), crowd[12]->DamageNode());
         }},
        {"it moves on",
         [&] {
             crowd[12]->transform().SetPosition({26.5f, 30.1f, 0});
         },
         0,
         [&] {
             EXPECT_NE(choose({22, 30}), crowd[12]->DamageNode());
         }},
        {"one enters its death", [&] { crowd[7]->ChangeState(HeroCharacterState::DEATH); }, 0, nullptr},
        {"one's health runs out (its death not begun)",
         [&] {
             crowd[13]->Health()->OnDeath = nullptr;
             crowd[13]->Health()->ProcessDeath(false);
         },
         0, nullptr},
        {"one spawns among them",
         [&] {
             extra = w.CreateMonster({19.1f, 27.3f}, kDummy);
         },
         0, nullptr},
        {"the last one goes first", [&] { crowd[19]->transform().SetAsFirstSibling(); }, 0, nullptr},
        {"one gets an aim node ahead of its own, on a probe",
         [&] {
             addedAim = w.engine.world.CreateObject("DamageTrigger", &crowd[11]->transform());
             addedAim->transform().SetAsFirstSibling();
             addedAim->transform().SetPosition({22, 30, 0});
         },
         0,
         [&] {
             EXPECT_EQ(choose({22, 30}), &addedAim->transform());
         }},
        {"that aim node moves to another probe",
         [&] {
             addedAim->transform().SetPosition({14.5f, 24.2f, 0});
         },
         0,
         [&] {
             EXPECT_EQ(choose({14.5f, 24.2f}), &addedAim->transform());
             EXPECT_NE(choose({22, 30}), &addedAim->transform());
         }},
        {"and is removed",
         [&] {
             removedAim = &addedAim->transform();
             w.engine.world.DestroyImmediate(addedAim);
         },
         0,
         [&] {
             EXPECT_NE(choose({14.5f, 24.2f}), removedAim);
         }},
        {"another's own aim node moves onto a probe",
         [&] {
             ownAim->SetPosition({25, 31, 0});
         },
         0,
         [&] {
             EXPECT_EQ(choose({25, 31}), ownAim);
         }},
        {"it loses that aim node", [&] { w.engine.world.DestroyImmediate(&ownAim->gameObject()); }, 0,
         [&] {
             EXPECT_NE(choose({25, 31}), ownAim);
         }},
        {"one is removed", [&] { w.engine.world.DestroyImmediate(&crowd[8]->gameObject()); }, 0, nullptr},
        {"the new one is removed at the end of a frame", [&] { Destroy(&extra->gameObject()); }, 1, nullptr},
        {"the container moves", [&] { enemies.SetPosition(enemies.position() + Vec3(-1.3f, 0.7f, 0)); }, 0,
         nullptr},
        {"frames pass, the crawlers walk", [] {}, 45, nullptr},
        {"one more joins and frames pass",
         [&] {
             w.CreateMonster({21.5f, 29.5f}, kCrawler);
         },
         20, nullptr},
    };

    const Vec2 probes[] = {{18, 27}, {20, 28}, {22, 30}, {14.5f, 24.2f}, {25, 31}, {30, 40}};
    int found = 0, bounced = 0;
    std::vector<std::string> choices;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply();
        if (step.frames) w.Frames(step.frames);
        if (step.check) step.check();
        std::string choice;
        for (const Vec2 probe : probes) {
            for (HeroCharacter* left :
                 {static_cast<HeroCharacter*>(nullptr), crowd[0], crowd[12], crowd[18]}) {
                const int64_t unique = left ? left->Unique : -1;
                Transform* chosen = choose(probe, unique);
                const Vec2 owner = hero->transform().position().xy();
                Transform* want = EmitterRule(enemies, probe, owner, e->range / 10000.0f, unique);
                EXPECT_EQ(chosen, want) << "emitter from (" << probe.x << ", " << probe.y << ") chose "
                                        << NameOf(chosen) << ", the rule " << NameOf(want);
                found += want != nullptr;
                choice += NameOf(want) + ";";
            }
        }
        for (Transform* child : std::vector<Transform*>(enemies.children())) {
            HeroCharacter* hit = child->gameObject().GetComponent<HeroCharacter>();
            Transform* want = BounceRule(enemies, hit->transform().position().xy(), hit->Unique);
            EXPECT_EQ(bolt->FindTarget(*hit), want) << "bounce from " << NameOf(child);
            bounced += want != nullptr;
        }
        choices.push_back(choice);
    }
    // The steps changed what the searches found, and they found something most of the time.
    EXPECT_GT(found, static_cast<int>(steps.size()) * 12);
    EXPECT_GT(bounced, 0);
    int changes = 0;
    for (size_t i = 1; i < choices.size(); ++i) changes += choices[i] != choices[i - 1];
    EXPECT_GE(changes, 8);
}

TEST(TargetRoster, AWaitingShotSeesAMonsterStepInAndDie) {
    // Rivet gun: range 6. The only monster steps into range between frames: the waiting shot
    // leaves at once, aimed at it; once it is dead no shot leaves for it.
    BattleWorld w(FiringBattle());
    HeroCharacter* hero = w.SpawnBattleHero({20, 20});
    HeroCharacter* dummy = w.CreateMonster({34, 20}, kDummy);
    auto slot = w.AddSlot(*hero, kMainSlot, kRivetGun);
    EmitterBase* e = w.Emitter(slot);
    w.Frames(30);
    ASSERT_EQ(e->SpawnedBullets(), 0u) << "out of range: the use waits";
    dummy->transform().SetPosition({23, 20, 0});
    w.Frames(1);
    EXPECT_EQ(e->SpawnedBullets(), 1u);
    EXPECT_EQ(e->_target.Get(), dummy->transform().Find("DamageTrigger"));
    dummy->Health()->ProcessDeath(false);
    const uint64_t before = e->SpawnedBullets();
    w.Frames(120);
    EXPECT_EQ(e->SpawnedBullets(), before) << "a dead monster is no target";
}

TEST(TargetRoster, AMonstersWaitEndsTheFrameTheHeroIsInReachAndNotBefore) {
    // Spore spit: range 6. The hero starts 25 away, so the monster's use waits for it; each case
    // changes one thing between two frames, and the shot leaves that very frame or keeps waiting.
    struct Case {
        const char* change;
        std::function<void(HeroCharacter& hero, HeroCharacter& spitter, Vec3 muzzle)> apply;
        bool leaves;
    } cases[] = {
        {"the hero teleports just inside the range",
         [](HeroCharacter& hero, HeroCharacter&, Vec3 m) {
             hero.transform().SetPosition({m.x, m.y - 5.0f, 0});
         },
         true},
        {"the hero teleports just outside it",
         [](HeroCharacter& hero, HeroCharacter&, Vec3 m) {
             hero.transform().SetPosition({m.x, m.y - 7.6f, 0});
         },
         false},
        {"the monster teleports next to the hero",
         [](HeroCharacter& hero, HeroCharacter& spitter, Vec3) {
             spitter.transform().SetPosition(hero.transform().position() + Vec3(0, 3.0f, 0));
         },
         true},
        {"the monster's attack range grows past the hero",
         [](HeroCharacter&, HeroCharacter& spitter, Vec3) { spitter.attribute.Get()->RealAtkRange = 50000; },
         true},
        {"the hero comes in range dead",
         [](HeroCharacter& hero, HeroCharacter&, Vec3 m) {
             hero.Health()->OnDeath = nullptr;  // dead, and nothing of the battle told of it
             hero.Health()->ProcessDeath(false);
             hero.transform().SetPosition({m.x, m.y - 3.0f, 0});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        BattleWorld w(FiringBattle());
        HeroCharacter* hero = w.SpawnBattleHero({20, 20});
        HeroCharacter* spitter = w.CreateMonster({20, 45}, 4);
        HeroWeaponStore* store = spitter->weapons.Get();
        ASSERT_TRUE(store && store->slots.size() == 1u);
        EmitterBase* e = w.Emitter(store->slots[0]);
        ASSERT_NE(e, nullptr);
        w.Frames(60);
        ASSERT_EQ(e->QueuedShots().size(), 1u) << "the use waits for the hero";
        c.apply(*hero, *spitter, store->GetShootPosition(*store->slots[0]));
        w.Frames(1);
        EXPECT_EQ(e->QueuedShots().empty(), c.leaves);
    }
}

}  // namespace
}  // namespace cb
