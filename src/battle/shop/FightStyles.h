// The fight style the player chose (the record's styleId), resolved against the hero's slots and
// weapons: one node per position of the FightingStyle row, each with the slot and weapon assigned
// to it, and the recommendation checks the shop rolls with. The list is rebuilt from scratch on
// every update; its slots and weapons are the hero's own objects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cb {

class CharacterWeapon;
class CharacterWeaponSlot;
class HeroWeaponStore;

// One resolved position of the selected fight style.
struct FightStyleNode {
    int32_t slotid = 0;                         // the WeaponSlot ID this position asks for
    std::shared_ptr<CharacterWeaponSlot> slot;  // the hero's slot assigned, or none
    std::vector<int32_t> tag;                   // the style tags this position asks for
    std::shared_ptr<CharacterWeapon> weapon;    // the hero's weapon (slot or bag) assigned, or none
    int32_t order = 0;  // positions with the same order number hold the same kind of weapon
    bool Complete() const { return slot && weapon; }
};

class FightStyles {
public:
    using WeaponList = std::vector<std::shared_ptr<CharacterWeapon>>;

    std::vector<FightStyleNode> fightStyleList;  // the selected style resolved, in position order
    bool CanSetStyle = false;                    // applying the layout would change the slot row

    // Rebuilds fightStyleList from the record's styleId, the slots of `store` and the weapons of
    // `bag`, then sets CanSetStyle. With no style (or no such FightingStyle row) the list stays empty
    // and CanSetStyle keeps its value; a row whose NeedWeaponAndTag and Slots differ in length logs
    // "战斗风格配置错误, id=<id>" and leaves the list empty.
    void Update(const HeroWeaponStore* store, const WeaponList& bag);
    // True when the complete positions, in order, differ from the front of the slot row of `store`.
    bool Check(const HeroWeaponStore* store) const;
    // Style texts are "tag_value" pieces joined by "|"; a piece that is not two numbers is skipped
    // (logged).
    // A new copy of this weapon (its StyleAndBase given) would fill the first open position whose
    // tags it covers, and that position's order is not bound to another weapon kind.
    bool WeaponRecommend(int32_t weaponId, const std::string& weaponData) const;
    // The style asks for more slots of this ID than `store` has.
    bool SlotRecommend(int32_t slotId, const HeroWeaponStore* store) const;
    // An upgrade entry (its StyleAndAddition given; `entryId` names its row in the log) adds a tag
    // that a position holding weapon `weaponId` asks for.
    bool PassiveRecommend(int32_t weaponId, const std::string& passiveData, int32_t entryId) const;
    // The style's UnlockStage is 0, or the record's progress on that stage reached its MaxPhase.
    static bool IsUnlocked(int32_t styleId);
    // Slots of WeaponSlot ID `slotId` in the row of `store` (0 without a store).
    static int32_t SlotCount(const HeroWeaponStore* store, int32_t slotId);
};

}  // namespace cb
