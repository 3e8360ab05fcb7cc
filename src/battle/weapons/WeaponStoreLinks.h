// What the weapon store needs of the battle manager beyond the combatant links: the weapon bag,
// the fight-style hooks and the stage id. The battle manager (or the shop code that owns the bag)
// fills these slots; an empty slot is skipped or answers the neutral value written next to it, so
// a store also works in a bare world (tests, tools).
//
//   WeaponStoreLinks::Get().AddWeaponToBag = [this](std::shared_ptr<CharacterWeapon> w) { … };
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace cb {

class CharacterWeapon;
class CharacterWeaponSlot;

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
    // The battle's stage id (HeroLevelManager::CurrentLevelId). Empty: the battle manager's, or 0
    // when there is none.
    std::function<int32_t()> CurrentLevelId;

    static WeaponStoreLinks& Get();
    // Empties every slot.
    static void Reset();
};

}  // namespace cb
