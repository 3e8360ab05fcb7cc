// The weapon store of a combatant: an ordered row of weapon slots, each holding at most one weapon,
// and the weapon upgrade entries bought per weapon kind. A main slot starts a group; the auxiliary
// slots after it hook onto it, and every valid auxiliary slot is triggered by the slot just before
// it. Every change re-checks the whole row (CheckSlots): each slot gets a WeaponSlotState, trigger
// lists are rebuilt, power is summed and the valid main slots are numbered, which picks their shoot
// positions. While the level runs (Running or Test_Running) the store's frame update first
// dispatches its queued weapon events to the slots' emitters, then runs every valid slot's emitter.
//
// Shoot positions: the character's "Model/WeaponAttachment" node holds one layout child per
// possible number of valid main slots (child k is used when k + 1 main slots are valid), and each
// layout child one child per main slot: the world position where that slot fires from.
//
// Install() binds the combatants' `weapons` seam (CharacterLinks) to this class; the battle calls
// it once at start-up.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/WeaponAddition.h"
#include "battle/weapons/WeaponEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace cb {

class HeroCharacter;
class CharacterAttribute;
struct CharacterLinks;

class HeroWeaponStore : public Component {
public:
    // Entry ID → times taken, per weapon ID (map order is the rebuild order).
    using PassiveEntries = std::map<int32_t, int32_t>;

    // The monsters' power limit (heroes use their Player row's MaxWeaponSlot).
    static constexpr int64_t kMonsterPowerLimit = 999;
    // The extra slots of the first stage's hero, and how many.
    static constexpr int32_t kFirstStageSlotId = 5001;
    static constexpr int32_t kFirstStageExtraSlots = 2;
    // Loop guard of the event dispatch: more events than this in one frame are left for the next.
    static constexpr size_t kMaxEventsPerFrame = 100000;
    // Loop guard of the row check: a row changed by the check's own callbacks is checked again, at
    // most this many times in a row.
    static constexpr int kMaxCheckPasses = 8;

    std::vector<std::shared_ptr<CharacterWeaponSlot>> slots;  // the row
    std::vector<WeaponAddition> additions;                    // one per weapon ID with entries
    std::deque<WeaponEvent> _events;                          // queued weapon events, oldest first
    Ref<Transform> _player;                                   // the weapon attachment node
    Ref<HeroCharacter> _character;
    Ref<CharacterAttribute> _characterAttribute;
    std::vector<Ref<Transform>> shootPositions;  // the layout children of the attachment node

    // Builds the starting row from the character's Player or Monster row (WeaponSlot and Weapon,
    // both "|" lists: slot i gets weapon i), plus two slots of row 5001 for the hero on stage 1.
    // `player` may be null (no shoot positions).
    void Init(HeroCharacter& ch, Transform* player, CharacterAttribute& attr);
    // Appends a new slot of WeaponSlot row `id` and re-checks. Null for id 0 and for a missing row
    // (logged).
    std::shared_ptr<CharacterWeaponSlot> Add(int32_t id);
    // Puts a new weapon `wid` into the slot at `index` (re-checks). False for a bad index or row.
    bool AddWeapon(int32_t index, int32_t wid);
    // Reorders the row for the selected fight style: the style's complete positions first, in
    // style order, each slot given its position's weapon; the other slots after, in old order.
    void AutoSet();
    // Some main slot holds a weapon (its state not considered).
    bool CanBattle() const;
    // Sum of totalUsed over the main slots.
    int64_t TotalUsedPower() const;
    // The character's power limit: the hero's Player.MaxWeaponSlot, 999 for a monster.
    int64_t PowerLimit() const;
    // Where the slot fires from; the zero point for auxiliary, invalid or foreign slots.
    Vec3 GetShootPosition(const CharacterWeaponSlot& slot) const;
    int32_t ValideMainCount() const { return valideMainCnt; }

    // --- Upgrade entries ----------------------------------------------------------------------
    // Counts one more `passiveID` entry for weapon `wid`, rebuilds the additions and applies the
    // entry's buff (source WEAPON) to the character.
    void AddWeaponPassive(int32_t wid, int32_t passiveID);
    // The entry map of a weapon, or null.
    const PassiveEntries* GetWeaponPassives(int32_t wid) const;
    const std::map<int32_t, PassiveEntries>& WeaponPassives() const { return _weaponPassives; }
    // Sum over the style ids and the weapon's entries (each once) of the entry rows'
    // StyleAndAddition scores for that style.
    int32_t GetWeaponPassivesStyleScore(int32_t wid, const std::vector<int32_t>& styleIds) const;
    // The addition of a weapon ID, or null (the emitter uses an all-zero one then).
    const WeaponAddition* FindAddition(int32_t weaponId) const {
        for (const WeaponAddition& a : additions)
            if (a.weaponId == weaponId) return &a;
        return nullptr;
    }
    // Sum of the entry counts of a weapon; "+<level>" or "" for level 0.
    int32_t WeaponLevel(int32_t wid) const;
    std::string WeaponLevelString(int32_t wid) const;
    // Distinct WeaponIDs among the weapons in the slots.
    int32_t WeaponKindsCount() const;

    // --- Triggers -----------------------------------------------------------------------------
    // The slot trigger value (1/10000): TriggerValue_2, plus per-copy bonus × the number of NORMAL
    // slots of the same row ID when TriggerValue_3 is "unused_bonus_cap", limited to the cap.
    // 0 for a null slot.
    float GetSlotTriggerValue2(const CharacterWeaponSlot* slot) const;
    // The slot's trigger rate (1/10000): its weapon's launcher Weapon_TriggerRate + the weapon's
    // addition `trigger`; 0 without a weapon or launcher row.
    int64_t SlotTriggerRate(const CharacterWeaponSlot& slot) const;
    // Queues a weapon event {slot, start, the store's attribute block, whiteEnemy, bTriggered,
    // startTransforUnique}. The slot must belong to a row (be owned by a shared_ptr).
    void TriggerEvent(Vec3 start, int64_t startTransforUnique, HeroCharacter* whiteEnemy,
                      CharacterWeaponSlot& slot, bool bTriggered);
    // Weapon events dispatched since the store was created (statistics).
    uint64_t DispatchedEvents() const { return _dispatched; }

    // The frame step as the store runs it while the level runs: dispatch the queue, then the
    // emitters of the valid slots. Update() calls it when the level state allows.
    void RunFrame();

    void Update() override;
    void OnDestroy() override;

    static void Register();
    // Binds CharacterLinks::weapons (Attach, Slots, AutoWeaponRanges) to the weapon store.
    static void Install();

private:
    void CheckSlots();
    WeaponSlotState CheckSlotState(const CharacterWeaponSlot* main, const CharacterWeaponSlot& current,
                                   const CharacterWeaponSlot* pre) const;
    void ChangeSlotPositon(CharacterWeaponSlot& first, CharacterWeaponSlot& second);
    void UpdatePassiveAdditions();
    void BindSlot(CharacterWeaponSlot& slot);
    ptrdiff_t IndexOf(const CharacterWeaponSlot& slot) const;
    void DispatchEvents();

    std::map<int32_t, PassiveEntries> _weaponPassives;
    CharacterLinks* _links = nullptr;  // the world's, found at the first frame update
    int32_t valideMainCnt = 0;
    uint64_t _dispatched = 0;
    bool _checking = false;
    bool _recheck = false;
};

}  // namespace cb
