// Two battles in one process (as tests and benchmarks run them): each world's combatants reach the
// links of their own world only.
#include "battle/characters/CharacterFixture.h"
#include "battle/weapons/WeaponStoreLinks.h"

namespace cb::test {
namespace {

// Puts a second Engine with its own physics world beside the inherited one. Both instantiate from
// the same templates map, so differing results for the same role come from the links bound to each
// world.
class TwoBattles : public CharacterWorld {
protected:
    TwoBattles() {
        otherPhysics = std::make_unique<PhysicsWorld>(other);
        // The lambda reads the fixture's map at each lookup, and an unknown name yields nullopt.
        other.templates.SetSource([this](const std::string& name) -> std::optional<std::string> {
            auto it = templates.find(name);
            if (it == templates.end()) return std::nullopt;
            return it->second;
        });
    }
    ~TwoBattles() override {
        // Objects go while their physics world still exists; left to the members' destructors,
        // otherPhysics would be destroyed before other.
        other.world.DestroyAll();
        otherPhysics.reset();
    }

    HeroCharacter* SpawnMonsterIn(Engine& e, int32_t roleId) {
        GameObject* obj = e.Instantiate("Monster");
        EXPECT_NE(obj, nullptr);
        // ASSERT_NE needs a function returning void, so this one records the failure and hands
        // null to the caller to check.
        if (!obj) return nullptr;
        auto* monster = obj->GetComponent<HeroCharacter>();
        // The role is set before Init runs.
        monster->RoleID = roleId;
        monster->Init();
        return monster;
    }

    Engine other;
    std::unique_ptr<PhysicsWorld> otherPhysics;
};

TEST_F(TwoBattles, EachWorldsCombatantsCallTheirOwnBattlesLinks) {
    LoadTables();
    // Two distinct values, 7 and 9, reveal which world's link supplied each monster's Unique.
    CharacterLinks::Of(engine.world).level.GetMonsterUnique = [] { return int64_t{7}; };
    CharacterLinks::Of(other.world).level.GetMonsterUnique = [] { return int64_t{9}; };

    HeroCharacter* here = SpawnMonsterIn(engine, 2);
    HeroCharacter* there = SpawnMonsterIn(other, 2);
    ASSERT_TRUE(here && there);
    EXPECT_EQ(here->Unique, 7);
    EXPECT_EQ(there->Unique, 9);

    // A battle that goes takes its links with it; the other keeps its own.
    other.world.DestroyAll();
    HeroCharacter* again = SpawnMonsterIn(engine, 2);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Unique, 7);
}

TEST_F(TwoBattles, ABattleThatBindsNothingSeesNoneOfTheOthersLinks) {
    LoadTables();
    CharacterLinks::Of(engine.world).level.GetMonsterUnique = [] { return int64_t{7}; };
    WeaponStoreLinks::Of(engine.world).CurrentLevelId = [] { return 3; };

    EXPECT_FALSE(CharacterLinks::Of(other.world).level.GetMonsterUnique);
    EXPECT_FALSE(WeaponStoreLinks::Of(other.world).CurrentLevelId);
    HeroCharacter* there = SpawnMonsterIn(other, 2);
    ASSERT_NE(there, nullptr);
    // Only a leak of the first world's 7 fails here; the exact number is left open.
    EXPECT_NE(there->Unique, 7) << "the unbound battle kept its monster's own number";
}

}  // namespace
}  // namespace cb::test
