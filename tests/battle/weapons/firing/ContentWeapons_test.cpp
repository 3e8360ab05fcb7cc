// Every weapon of the game's tables, fired through its own launcher, bullet row and template over
// real frames: each hero weapon hurts a training dummy (the healing spring heals the hero, the
// steam ram dashes it), and each monster weapon hurts the hero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "FiringBattle.h"
#include "app/Util.h"
#include "battle/characters/HeroHealth.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/EmitterBase.h"
#include "battle/weapons/HeroSkillAnimations.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace cb {
namespace {

using test::BattleTables;
using test::BattleWorld;
using test::FiringBattle;
using test::FiringTables;

// One weapon of the tables, with the launcher and bullet rows it is fired through. Weapons gathers
// these cases from the rows, TargetDistance turns the two row ids into a spot where the shot can
// land, and the tests below build a fresh battle for each case, run frames until the effect shows,
// and then check what was spawned or lost. A fresh battle keeps the bullets, sounds and damage of
// one weapon out of the next one's checks.
struct WeaponCase {
    int64_t id;
    int64_t launcher;
    int64_t bullet;
};

// Ids from 19000 up are monster weapons and lower ones are the hero's, so a new weapon in either
// range is tested without touching this code. A column absent from a row reads as 0.
std::vector<WeaponCase> Weapons(bool monsters) {
    BattleTables t = FiringTables();
    std::vector<WeaponCase> out;
    for (const auto& row : t.Rows("Weapon")) {
        const int64_t id = row.value("WeaponID", int64_t{0});
        if ((id >= 19000) != monsters) continue;
        out.push_back({id, row.value("Launcher", int64_t{0}), row.value("Bullet", int64_t{0})});
    }
    return out;
}

// How far from the shoot point the target stands: where a dropped bullet lands (its muzzle
// offset; right on the shooter when that is 0), else well inside the launcher's range.
float TargetDistance(BattleWorld& w, const WeaponCase& c, float shooterSize) {
    // The lookups can come back null for an id without a row, and the distance is then a plain 1,
    // so the caller's own assertions report the missing row.
    const Weapon_Launcher* l = w.data->GetWeapon_LauncherData(static_cast<int32_t>(c.launcher));
    const Weapon_Bullet* b = w.data->GetWeapon_BulletData(static_cast<int32_t>(c.bullet));
    if (!l || !b) return 1;
    // The offset grows with bullet size and launcher deviation: for a shooter of size 0, size
    // 15000 and deviation 5000 give 1.5 × 0.5 = 0.75. An offset of 0 becomes 0.3, which keeps the
    // two bodies from sharing one point.
    if (b->TrackType == static_cast<int64_t>(BulletType::DROP)) {
        float offset = EmitterBase::MuzzleOffset(shooterSize, 0, b->Weapon_Size, l->LauncherDeviation);
        return offset > 0 ? offset : 0.3f;
    }
    // Ranges are in ten-thousandths of a unit. A range of 15000 puts the target at 0.8 × 1.5 =
    // 1.2, while 60000 would give 4.8 and is capped at 2.
    return std::min(2.0f, 0.8f * static_cast<float>(l->Weapon_Range) / 10000.0f);
}

TEST(ContentWeapons, EveryBulletAndSkillTemplateInstancesCleanly) {
    BattleWorld w(FiringBattle());
    // Sets, because several rows may name the same template; each is instanced once.
    std::set<std::string> bullets, skills;
    for (const auto& r : w.data->m_configLoader->m_Weapon_BulletData.Data) bullets.insert(r.Prefab);
    for (const auto& r : w.data->m_configLoader->m_Weapon_LauncherData.Data)
        if (!r.Animation.empty()) skills.insert(r.Animation);
    ASSERT_FALSE(bullets.empty());
    ASSERT_FALSE(skills.empty());
    for (const std::string& name : bullets) {
        SCOPED_TRACE(name);
        // Created anew in each pass, so a warning from one template isn't counted against the
        // next.
        LogCapture capture;
        GameObject* obj = w.engine.Instantiate(name);
        ASSERT_NE(obj, nullptr);
        EXPECT_TRUE(capture.Messages(LogLevel::Warning).empty() && capture.Messages(LogLevel::Error).empty());
        Transform* model = obj->transform().Find("Model");
        ASSERT_NE(model, nullptr);
        auto* shape = model->gameObject().GetComponent<Collider2D>();
        ASSERT_NE(shape, nullptr);
        EXPECT_TRUE(shape->isTrigger);
        EXPECT_TRUE(shape->HasShape());
        auto* sprite = model->gameObject().GetComponent<SpriteRenderer>();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->sprite, name + "_0");
        w.engine.world.DestroyImmediate(obj);
    }
    for (const std::string& name : skills) {
        SCOPED_TRACE(name);
        GameObject* obj = w.engine.Instantiate(name);
        ASSERT_NE(obj, nullptr);
        auto* set = obj->GetComponent<HeroSkillAnimations>();
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->Prepare.size(), 2u);
        EXPECT_EQ(set->Use.size(), 2u);
        w.engine.world.DestroyImmediate(obj);
    }
}

TEST(ContentWeapons, EveryHeroWeaponFiresAndStrikes) {
    const std::vector<WeaponCase> weapons = Weapons(false);
    // Without a minimum count, an empty table would let the loop pass having tested nothing.
    ASSERT_GE(weapons.size(), 18u);
    for (const WeaponCase& c : weapons) {
        SCOPED_TRACE(testing::Message() << "weapon " << c.id);
        BattleTables t = FiringTables();
        // Enough health to survive the 500000 damage dealt before the healing check.
        t.Row("Player", 1)["Hp"] = 1000000;
        BattleWorld w(FiringBattle(t));
        HeroCharacter* hero = w.SpawnBattleHero({20, 20});
        auto slot = w.AddSlot(*hero, 5001, static_cast<int32_t>(c.id));
        ASSERT_TRUE(slot && slot->IsNormal());
        ASSERT_TRUE(w.Emitter(slot) && w.Emitter(slot)->bRun) << "launcher and bullet rows found";
        const Vec3 shoot = hero->weapons->GetShootPosition(*slot);
        const float d = TargetDistance(w, c, 0);
        HeroCharacter* dummy = w.CreateMonster(shoot.xy() + Vec2(d, 0), 1);
        const Weapon_Bullet* row = w.data->GetWeapon_BulletData(static_cast<int32_t>(c.bullet));
        const Weapon_Launcher* launcher = w.data->GetWeapon_LauncherData(static_cast<int32_t>(c.launcher));
        ASSERT_TRUE(row && launcher);
        // A fan that leaves nothing along the aim (two saws thrown to both sides): a second dummy
        // stands where its first bullet goes, a little farther out so it does not become the target.
        HeroCharacter* side = nullptr;
        // Two bullets with a spread of 180 leave at 90 and -90, so the first angle is 90 and the
        // side dummy is needed. Four at 15 start at 7.5, close enough to the aim for the first
        // dummy alone.
        const float first = EmitterBase::FanAngle(0, static_cast<int32_t>(launcher->ProjectileNum),
                                                  std::stof(launcher->LaunchValue));
        if (std::fabs(first) > 30)
            side = w.CreateMonster(shoot.xy() + Util::RotationVec2({d + 0.3f, 0}, first), 1);
        auto hurt = [&] {
            return dummy->Health()->_cur < dummy->Health()->_max ||
                   (side && side->Health()->_cur < side->Health()->_max);
        };

        if (row->TrackType == static_cast<int64_t>(BulletType::COLLISION)) {
            EXPECT_TRUE(w.RunUntil([&] { return hero->Dashing(); }, 400)) << "the charge dashes the hero";
        } else if (row->EffectTag & 1) {
            // Health has to be below its maximum before a heal can raise it. The level is read
            // after the damage, so the check doesn't depend on how much was really taken.
            hero->Health()->OnDamage(*hero, 500000, false, 0);
            const int32_t hurt = hero->Health()->_cur;
            EXPECT_TRUE(w.RunUntil([&] { return hero->Health()->_cur > hurt; }, 400)) << "heals the hero";
        } else {
            EXPECT_TRUE(w.RunUntil(hurt, 400)) << "hurts a dummy";
        }
        EXPECT_GT(w.Emitter(slot)->SpawnedBullets(), 0u);
        if (row->TrackType != static_cast<int64_t>(BulletType::COLLISION)) {
            EXPECT_TRUE(w.engine.templates.Has(row->Prefab)) << row->Prefab;
        }
        // At least one, not exactly one: the weapon may fire again before the wait ends.
        EXPECT_GT(std::count(w.sounds.begin(), w.sounds.end(), row->FireSound), 0) << row->FireSound;
    }
}

TEST(ContentWeapons, EveryMonsterWeaponHurtsTheHero) {
    const std::vector<WeaponCase> weapons = Weapons(true);
    ASSERT_GE(weapons.size(), 9u);
    for (const WeaponCase& c : weapons) {
        SCOPED_TRACE(testing::Message() << "weapon " << c.id);
        BattleTables t = FiringTables();
        t.Row("Player", 1)["Hp"] = 1000000;
        // A crawler that stands still, armed with this weapon only.
        t.AddRow("Monster",
                 {{"ID", 990},
                  {"MonsterID", 990},
                  {"Mov", 0},
                  {"Weapon", std::to_string(c.id)},
                  {"WeaponSlot", "1001"}},
                 2);
        BattleWorld w(FiringBattle(t));
        HeroCharacter* hero = w.SpawnBattleHero({20, 20});
        // The crawler's shoot point is 0.1 above its root; the hero's body is at its root.
        const float d = TargetDistance(w, c, 0);
        HeroCharacter* shooter = w.CreateMonster({20 - d, 19.9f}, 990);
        ASSERT_NE(shooter, nullptr);
        ASSERT_EQ(shooter->weapons->slots.size(), 1u);
        ASSERT_TRUE(shooter->weapons->slots[0]->IsNormal());
        const int32_t full = hero->Health()->_cur;
        // The wait ends on the first frame with any loss, so the next check sees a single hit of
        // 5, not a running total.
        EXPECT_TRUE(w.RunUntil([&] { return hero->Health()->_cur < full; }, 480));
        EXPECT_EQ(full - hero->Health()->_cur, 5) << "attack 5 against defence 0";
    }
}

}  // namespace
}  // namespace cb
