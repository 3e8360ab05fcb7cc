// One place in a combatant's weapon row: its WeaponSlot row, the weapon it holds (at most one), the
// verdict of the last row check and the slots it triggers. Slots are plain objects owned by the
// HeroWeaponStore (shared, so a bullet may keep the slot that fired it). The store binds
// OnWeaponChanged to its row check and ChangeSlotPositon to its own reordering; the preparation
// screen binds OnDataChanged and RefreshStateUI.
//
// Moves between slots and the weapon bag go through the bag link of WeaponStoreLinks: a weapon
// that leaves the row goes into the bag, and one taken from the bag leaves it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/WeaponSlotState.h"
#include "config/ConfigRows.h"
#include "platform/core/Ref.h"

namespace cb {

class HeroCharacter;

class CharacterWeaponSlot : public std::enable_shared_from_this<CharacterWeaponSlot> {
public:
    CharacterWeaponSlot() = default;
    ~CharacterWeaponSlot();
    CharacterWeaponSlot(const CharacterWeaponSlot&) = delete;
    CharacterWeaponSlot& operator=(const CharacterWeaponSlot&) = delete;

    Ref<HeroCharacter> _owner;
    WeaponSlot _data;                         // the current row (a copy; Upgrade moves to the next)
    std::shared_ptr<CharacterWeapon> weapon;  // the equipped weapon, or null
    WeaponSlotState _state = WeaponSlotState::ERROR_NONE_EQUIP;
    std::function<void(CharacterWeaponSlot&)> OnDataChanged;  // display: after Upgrade, ChangeState
    std::function<void()> OnWeaponChanged;                    // the store's row check
    // Power used: on a main slot the blocks of the valid slots of its group (itself included), on
    // an auxiliary slot its own block when valid, else 0.
    int64_t totalUsed = 0;
    // Display: called with the capacity (SelfSlotBlock + HookSlotBlock) whenever totalUsed is
    // recomputed.
    std::function<void(int64_t capacity)> RefreshStateUI;
    // The store's reordering: moves the first slot to the place of the second.
    std::function<void(CharacterWeaponSlot& first, CharacterWeaponSlot& second)> ChangeSlotPositon;
    int32_t mainSlotIndex = 0;  // a valid main slot's number among the valid main slots (0-based)

    bool IsMain() const { return _data.SlotType == 0; }
    bool IsNormal() const { return _state == WeaponSlotState::NORMAL; }
    int64_t Capacity() const;  // SelfSlotBlock + HookSlotBlock, 64-bit
    int64_t ID() const { return _data.ID; }
    int64_t TriggerType() const { return _data.TriggerType; }

    // --- Weapon operations (each ends with OnWeaponChanged, i.e. a row check) ---------------------
    // Puts a new weapon `wid` into this slot, initialised with this slot's owner (the `owner`
    // argument is not used). A weapon already in the slot goes into the bag first. False (nothing
    // changed, logged) when there is no Weapon row `wid`, or the old weapon cannot go to the bag.
    bool AddWeapon(HeroCharacter* owner, int32_t wid);
    // The weapon goes into the bag (no capacity check) and the slot becomes empty; raises
    // MainUIRefresh. False when the slot is empty or no bag is bound (the weapon then stays).
    bool UnEquip();
    // Equip `wp` here: the same weapon → nothing; a weapon of another slot → the two slots swap
    // weapons (neither re-initialised), or, when this slot is empty, it moves here and is
    // re-initialised; a weapon from the bag → it leaves the bag and this slot's weapon (if any)
    // goes in, an empty slot re-initialises it. Raises MainUIRefresh. False when nothing changed.
    bool ChangeWeapon(const std::shared_ptr<CharacterWeapon>& wp);
    // Moves to the next level's row (ID + 1) while ID mod 1000 < MaxLv; false at the top level or
    // when the next row is missing. Calls OnDataChanged, then re-checks the row (the blocks of
    // the new row count from now on).
    bool Upgrade();
    void ChangeState(WeaponSlotState state);

    // --- Row-check bookkeeping -----------------------------------------------------------------
    bool CanInsert(int64_t useCnt) const;  // totalUsed + useCnt <= capacity
    void AddToStateList(int64_t useCnt, WeaponSlotState state);
    void ClearStateList() { totalUsed = 0; }
    void ResetStateList() { totalUsed = 0; }

    // --- Trigger list: the slots this slot triggers (rebuilt by every row check) ------------------
    const std::vector<std::shared_ptr<CharacterWeaponSlot>>& GetTriggerList() const { return triggerList; }
    // Adds `slot` when it is NORMAL and is not this slot.
    void AddToTriggerList(const std::shared_ptr<CharacterWeaponSlot>& slot);
    void ResetTriggerList() { triggerList.clear(); }

    // Frame step: when NORMAL and holding a weapon, the emitter's OnUpdate with the trigger list.
    void OnUpdate() {
        if (!IsNormal() || !weapon) return;
        weapon->OnUpdate(*this, triggerList);  // the emitter keeps the weapon alive while it fires
    }

private:
    // Lets go of the current weapon (clears its back pointer) and answers it.
    std::shared_ptr<CharacterWeapon> Release();
    void Take(const std::shared_ptr<CharacterWeapon>& wp);
    void NotifyWeaponChanged();

    std::vector<std::shared_ptr<CharacterWeaponSlot>> triggerList;
};

}  // namespace cb
