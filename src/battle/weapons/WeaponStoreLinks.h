// What the weapon store needs of the battle manager beyond the combatant links: the weapon bag,
// the fight-style hooks and the stage id. The battle manager (or the shop code that owns the bag)
// fills these slots; an empty slot is skipped or answers the neutral value written next to it, so
// a store also works in a bare world (tests, tools). Each world has its own links, so two battles in
// one process never see each other's bag or stage.
//
//   WeaponStoreLinks::Of(gameObject().world()).AddWeaponToBag = [self](auto w) { … };
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace cb {

class CharacterWeapon;
class CharacterWeaponSlot;
class World;

// One resolved fight-style position as AutoSet applies it: the hero's slot and weapon assigned to
// it (either may be null).
struct FightStyleSlotWeapon {
    std::shared_ptr<CharacterWeaponSlot> slot;
    std::shared_ptr<CharacterWeapon> weapon;
};

struct WeaponStoreLinks {
    // --- The weapon bag (HeroLevelManager::weaponBag) -------------------------------------------
    // Appends a weapon that left a slot (no capacity check). Empty: there is no bag, so weapons
    // cannot leave the row (UnEquip and exchanges with the bag answer false).
    std::function<void(std::shared_ptr<CharacterWeapon>)> AddWeaponToBag;
    // Removes that weapon from the bag if it is there. Empty: skipped.
    std::function<void(const CharacterWeapon&)> RemoveWeaponFromBag;

    // --- Fight styles ----------------------------------------------------------------------------
    // HeroLevelManager::UpdateFightStyle, run after every row check of the hero's row. Empty:
    // skipped.
    std::function<void()> UpdateFightStyle;
    // The resolved fightStyleList in order. Empty: no style (AutoSet does nothing).
    std::function<std::vector<FightStyleSlotWeapon>()> FightStyleList;

    // --- The stage ------------------------------------------------------------------------------
    // The battle's stage id (HeroLevelManager::CurrentLevelId). Empty: 0.
    std::function<int32_t()> CurrentLevelId;

    // The links of the battle in `world`; empty until something fills them.
    static WeaponStoreLinks& Of(World& world);
};

}  // namespace cb
