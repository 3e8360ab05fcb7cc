// What combatants need from the rest of the battle, gathered in one place. The battle manager, the
// player record, the weapon store, the presentation and the input fill these slots when they come
// up (and clear them when they go); the combatant code only calls through them. A slot that is
// empty is skipped, or answers the neutral value written next to it, so a combatant also works in a
// bare world (tools, tests) without the battle around it.
//
// Each world has its own links, so two battles in one process (tests, benchmarks) never see each
// other. What start-up installs for every battle (the weapon store's hooks, the presentation) goes
// into Installed(); a world's links start as a copy of it when first asked for.
//
//   CharacterLinks::Of(gameObject().world()).level.GetMonsterUnique = [self] { ... };
//
// All slots are called on the frame-loop thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/level/LevelStates.h"
#include "platform/core/Math.h"
#include "platform/core/World.h"

namespace cb {

class GameObject;
class Transform;
class HeroCharacter;
class CharacterAttribute;
class HeroSkillAnimations;
class World;

// Which pool a floating damage number comes from.
enum class BloodTextKind : int32_t { Critical = 0, Hit = 1, Health = 2 };

// The level's tile grid as the wandering monsters see it: the world centres of the walkable
// tiles and the two corner tiles that bound the playing area.
struct WanderGrid {
    std::vector<Vec2> walkable;
    Vec2 leftBottom;
    Vec2 rightTop;
};

// One slot of a combatant's weapon row, as the death and be-hit triggers read it.
struct TriggerSlotView {
    int64_t triggerType = 0;    // the slot row's TriggerType (2 be-hit, 3 death)
    int64_t triggerValue1 = 0;  // the slot row's TriggerValue_1 (be-hit: the damage type it reacts to)
    int64_t triggerValue2 = 0;  // the slot trigger value (GetSlotTriggerValue2)
    int64_t triggerRate = 0;    // the slot weapon's launcher Weapon_TriggerRate + its addition `trigger`
    bool normal = false;        // the slot's state is NORMAL
    // Queues the slot's weapon event: TriggerEvent(shoot position, unique -1, no excluded enemy, the
    // slot, triggered true).
    std::function<void()> fire;
};

// One auto slot holding a weapon, for the attack-range circle.
struct AutoWeaponRange {
    int64_t weaponRange = 0;  // the launcher's Weapon_Range
    float additionRange = 0;  // the weapon's addition `range`
};

struct CharacterLinks {
    // --- The battle manager (HeroLevelManager) ---------------------------------------------------
    struct Level {
        std::function<int64_t()> GetMonsterUnique;  // empty: the monster keeps its Unique
        // The level's state, read in place by every combatant every frame (the battle manager
        // points it at its own state while it is enabled); null: None.
        const LevelStates* state = nullptr;
        // Overrides `state` when set (tools and tests that run a battle without a manager).
        std::function<LevelStates()> CurrentLevelState;
        std::function<void(LevelStates)> SetLevelState;  // the hero's death sets End
        std::function<void()> RemovePrepareUI;
        std::function<bool(Vec3)> IsValidePosition;  // empty: every point is valid
        // Overrides the paused test below when set.
        std::function<bool()> Pause;
        std::function<void()> GameFailed;  // empty: the GameFailed game event is raised
        // CreateDropItem(monsterRoleId) and, when it gives an item, that item's Init(position).
        std::function<void(int64_t monsterRoleId, Vec3 position)> DropItemAt;
        // A floating number from the pool of that kind, set at `position` showing `amount`.
        std::function<void(BloodTextKind kind, Vec3 position, int32_t amount)> ShowBloodText;
        // The level grid for wandering monsters; empty or null: no grid.
        std::function<std::shared_ptr<const WanderGrid>()> Grid;

        // The level's state: the override, else the one read in place, else None.
        LevelStates State() const {
            if (CurrentLevelState) return CurrentLevelState();
            return state ? *state : LevelStates::None;
        }
        // The level's Pause property: the override, else the level is in its Pause state or the
        // game clock stands still; false without a level.
        bool Paused() const {
            if (Pause) return Pause();
            return state && LevelPaused(*state);
        }
    } level;

    // --- The records (GameRecord / LevelRecord) -------------------------------------------------
    struct Record {
        std::function<void(int64_t)> AddBattleGold;  // LevelRecord.gold += amount
        // GameRecord.supportInfos as (support ID, level) pairs in the map's order; empty: none.
        std::function<std::vector<std::pair<int32_t, int32_t>>()> SupportLevels;
    } record;

    // --- The weapon store (HeroWeaponStore) ----------------------------------------------------
    struct Weapons {
        // Adds the weapon store to the character and initialises it with the character, its
        // "Model/WeaponAttachment" node (may be null) and its attribute block.
        std::function<void(HeroCharacter&, Transform* weaponAttachment, CharacterAttribute&)> Attach;
        // The character's slots in row order; empty: no slots.
        std::function<std::vector<TriggerSlotView>(HeroCharacter&)> Slots;
        // The hero's auto slots that hold a weapon; empty: none.
        std::function<std::vector<AutoWeaponRange>(HeroCharacter&)> AutoWeaponRanges;
    } weapons;

    // --- Presentation: frame animation and sound effects ----------------------------------------
    struct Presentation {
        std::function<void(const std::string& sound)> PlaySound;
        // The animation component's Init after `AnimationName` was set on the character.
        std::function<void(HeroCharacter&)> AnimationInit;
        // The animation component re-evaluates its clip (its Excute) after a state change.
        std::function<void(HeroCharacter&)> AnimationExcute;
        std::function<void(HeroCharacter&, HeroSkillAnimations*)> UseSkill;
    } presentation;

    // --- Input --------------------------------------------------------------------------------
    struct Input {
        // Finds the on-screen joystick ("Floating Joystick") and answers a reader of its `value`;
        // an empty answer means not found yet.
        std::function<std::function<Vec2()>()> FindJoystick;
    } input;

    // The links of the battle in `world` (read by every combatant every frame: inline).
    static CharacterLinks& Of(World& world);
    // What every world's links start from; start-up fills it before the first battle.
    static CharacterLinks& Installed();
};

namespace character_links_detail {
// A world's links, copied from the installed ones when the world first asks.
struct PerWorld {
    CharacterLinks links = CharacterLinks::Installed();
};
}  // namespace character_links_detail

inline CharacterLinks& CharacterLinks::Of(World& world) {
    return world.Context<character_links_detail::PerWorld>().links;
}

}  // namespace cb
