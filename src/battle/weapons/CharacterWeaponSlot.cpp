/*
 * Moves weapons between slots and the bag and keeps the figures of the row check. A slot's pointer
 * and the weapon's back pointer must agree, so moves go through Release and Take. After a change
 * of weapon or row the slot calls OnWeaponChanged, and only then do UnEquip and ChangeWeapon raise
 * the main UI refresh. Bag access depends on the links of the owner's world.
 */
#include "battle/weapons/CharacterWeaponSlot.h"

#include "app/HeroGameEvents.h"
#include "app/Util.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/WeaponStoreLinks.h"
#include "config/HeroDataManager.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"

namespace cb {

namespace {

void RaiseMainUIRefresh() {
    HeroGameEvents::Trigger(HeroGameEventTypes::MainUIRefresh);
}

// The weapon-store links of the battle the slot's owner is in; a slot without an owner has none.
const WeaponStoreLinks& LinksOf(const Ref<HeroCharacter>& owner) {
    // Static because a reference is returned; callers test its callbacks before use, so a slot
    // without an owner behaves as one without a bag.
    static const WeaponStoreLinks kNone;
    HeroCharacter* character = owner.Get();
    return character ? WeaponStoreLinks::Of(character->gameObject().world()) : kNone;
}

}  // namespace

CharacterWeaponSlot::~CharacterWeaponSlot() {
    // The weapon may be shared and already placed elsewhere, so the back pointer is cleared only
    // while it still names this slot.
    if (weapon && weapon->slot == this) weapon->slot = nullptr;
}

int64_t CharacterWeaponSlot::Capacity() const {
    return Util::SaturatingAdd(_data.SelfSlotBlock, _data.HookSlotBlock);
}

std::shared_ptr<CharacterWeapon> CharacterWeaponSlot::Release() {
    std::shared_ptr<CharacterWeapon> w = std::move(weapon);
    weapon.reset();
    if (w && w->slot == this) w->slot = nullptr;
    return w;
}

// Does not clear the back pointer of a weapon already here, so callers empty the slot with Release
// first.
void CharacterWeaponSlot::Take(const std::shared_ptr<CharacterWeapon>& wp) {
    weapon = wp;
    if (wp) wp->slot = this;
}

void CharacterWeaponSlot::NotifyWeaponChanged() {
    // A copy: the row check may rebind callbacks while it runs.
    if (std::function<void()> f = OnWeaponChanged) f();
}

bool CharacterWeaponSlot::AddWeapon(HeroCharacter* /*owner: the slot's own owner is used*/, int32_t wid) {
    auto w = std::make_shared<CharacterWeapon>();
    w->slot = this;
    // Init runs before the old weapon is touched, so an unknown row costs the slot nothing. Each
    // failure path also resets the new weapon's back pointer.
    if (!w->Init(_owner.Get(), wid)) {
        w->slot = nullptr;
        return false;
    }
    if (weapon) {
        const WeaponStoreLinks& links = LinksOf(_owner);
        if (!links.AddWeaponToBag) {
            Log::Warningf(
                "Slot {} already holds weapon {} and there is no weapon bag; weapon {} is not added",
                _data.ID, weapon->_data.WeaponID, wid);
            w->slot = nullptr;
            return false;
        }
        links.AddWeaponToBag(Release());
    }
    Take(w);
    NotifyWeaponChanged();
    return true;
}

bool CharacterWeaponSlot::UnEquip() {
    if (!weapon) return false;
    const WeaponStoreLinks& links = LinksOf(_owner);
    if (!links.AddWeaponToBag) {
        Log::Warningf("There is no weapon bag; weapon {} stays in slot {}", weapon->_data.WeaponID, _data.ID);
        return false;
    }
    links.AddWeaponToBag(Release());
    NotifyWeaponChanged();
    RaiseMainUIRefresh();
    return true;
}

bool CharacterWeaponSlot::ChangeWeapon(const std::shared_ptr<CharacterWeapon>& wpIn) {
    if (!wpIn) return false;
    std::shared_ptr<CharacterWeapon> wp = wpIn;  // the caller's pointer may live in a slot we change
    const WeaponStoreLinks& links = LinksOf(_owner);
    // Read before any move, since Release and Take rewrite the weapon's back pointer and the old
    // slot is still needed for the notification below.
    CharacterWeaponSlot* other = wp->slot;
    if (weapon) {
        if (wp == weapon) return false;
        if (other) {
            // Both in slots: they swap places, keeping their emitters.
            std::shared_ptr<CharacterWeapon> mine = Release();
            // Both slots are emptied before either is filled; otherwise Take would overwrite a
            // weapon that still points at its old slot.
            std::shared_ptr<CharacterWeapon> theirs = other->Release();
            other->Take(mine);
            Take(theirs);
        } else {
            // From the bag: this slot's weapon goes in, the chosen one comes out.
            if (!links.AddWeaponToBag) {
                Log::Warningf("There is no weapon bag; weapon {} stays in slot {}", weapon->_data.WeaponID,
                              _data.ID);
                return false;
            }
            links.AddWeaponToBag(Release());
            if (links.RemoveWeaponFromBag) links.RemoveWeaponFromBag(*wp);
            Take(wp);
        }
    } else {
        // The weapon leaves its old place, slot or bag, before it is taken here, so two places
        // never hold it at once.
        if (other)
            other->Release();
        else if (links.RemoveWeaponFromBag)
            links.RemoveWeaponFromBag(*wp);
        Take(wp);
        // Placed into an empty slot: a fresh emitter for this slot's owner.
        wp->Init(_owner.Get(), wp->WeaponID());
    }
    // A slot of another character's row has its own check.
    if (other && other->_owner.Get() != _owner.Get()) other->NotifyWeaponChanged();
    NotifyWeaponChanged();
    RaiseMainUIRefresh();
    return true;
}

bool CharacterWeaponSlot::Upgrade() {
    // The last three digits of the ID are the level: with MaxLv 5, slot 2003 moves on to row 2004,
    // while 2005 is refused.
    if (_data.ID % 1000 >= _data.MaxLv) return false;
    HeroDataManager* data = HeroDataManager::Instance();
    const WeaponSlot* next = data ? data->GetWeaponSlotData(static_cast<int32_t>(_data.ID + 1)) : nullptr;
    if (!next) {
        Log::Errorf("Slot {} is below its MaxLv {} but there is no WeaponSlot row {}", _data.ID, _data.MaxLv,
                    _data.ID + 1);
        return false;
    }
    _data = *next;
    // Called on a copy, so the callback may rebind OnDataChanged while it runs. The new row is
    // already in place, and the display hears of it before the row check.
    if (auto f = OnDataChanged) f(*this);
    NotifyWeaponChanged();
    return true;
}

// Tells the display even when the state is unchanged, and does not ask for a row check.
void CharacterWeaponSlot::ChangeState(WeaponSlotState state) {
    _state = state;
    if (auto f = OnDataChanged) f(*this);
}

bool CharacterWeaponSlot::CanInsert(int64_t useCnt) const {
    using Wide = __int128;
    // Summed in 128 bits, so large blocks cannot overflow. The limit is inclusive: with 30 used
    // and blocks 40 + 10, a weapon of 20 fits and one of 21 does not.
    return Wide(totalUsed) + useCnt <= Wide(_data.SelfSlotBlock) + _data.HookSlotBlock;
}

void CharacterWeaponSlot::AddToStateList(int64_t useCnt, WeaponSlotState state) {
    // Other states add nothing to the total, yet the display is still refreshed below.
    if (state == WeaponSlotState::NORMAL) totalUsed = Util::SaturatingAdd(totalUsed, useCnt);
    if (RefreshStateUI) RefreshStateUI(Capacity());
}

void CharacterWeaponSlot::AddToTriggerList(const std::shared_ptr<CharacterWeaponSlot>& slot) {
    // The state is tested only at this moment; a slot that later stops being NORMAL stays listed
    // until the list is reset.
    if (!slot || slot.get() == this || !slot->IsNormal()) return;
    triggerList.push_back(slot);
}

}  // namespace cb
