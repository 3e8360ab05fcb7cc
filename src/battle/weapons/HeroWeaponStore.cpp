/*
 * Keeps one character's row of weapon slots, decides which slots are valid and turns triggers into
 * weapon use. Init fills the row from config; adding or reordering slots ends in CheckSlots, which
 * recomputes the states, trigger links and main slot numbers that shoot positions and dispatch
 * rely on. TriggerEvent only queues; Update empties the queue while the level runs and then
 * updates the slots. Upgrade entries are counted per weapon, and the additions are rebuilt from
 * those counts. Install sets the hooks through which a character gets its store and other code
 * reads its slots.
 */
#include "battle/weapons/HeroWeaponStore.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "app/Util.h"
#include "battle/characters/CharacterAttribute.h"
#include "battle/characters/CharacterBuff.h"
#include "battle/characters/CharacterLinks.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/weapons/WeaponEventsType.h"
#include "battle/weapons/WeaponStoreLinks.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/log/RepeatedLog.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

namespace {

// Clamps where a plain cast would wrap: a sum of 3,000,000,000 becomes 2,147,483,647 and not a
// negative level or score.
int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Without a level link the answer is 0, which fails Init's test for stage 1, so no extra slots are
// added.
int32_t CurrentLevelId(World& world) {
    auto& links = WeaponStoreLinks::Of(world);
    return links.CurrentLevelId ? links.CurrentLevelId() : 0;
}

}  // namespace

// --- Building the row ------------------------------------------------------------------------------

void HeroWeaponStore::Init(HeroCharacter& ch, Transform* player, CharacterAttribute& attr) {
    // A store that is initialised again starts its row afresh.
    for (auto& s : slots) s->ResetTriggerList();
    // The trigger links go first because clearing the row gives up only the row's own share of
    // each slot; one held elsewhere lives on and would keep its old links.
    slots.clear();
    // Queued events share ownership of their slots, so events left here could still fire weapons
    // of the previous row.
    _events.clear();
    valideMainCnt = 0;

    // Shoot position layouts, hidden.
    shootPositions.clear();
    // Without this node shootPositions stays empty and GetShootPosition falls back to other nodes.
    // The order of the children matters: the layout at index 0 serves one valid main slot, index 1
    // serves two, and so on.
    if (Transform* attachment = ch.transform().Find("Model/WeaponAttachment")) {
        for (Transform* layout : attachment->children()) {
            shootPositions.emplace_back(layout);
            layout->gameObject().SetActive(false);
        }
    }
    // Links to the owner.
    _player = Ref<Transform>(player);
    // Needed before the first Add below: Add copies it into the slot's _owner, and CheckSlots
    // reads it to find the power limit.
    _character = Ref<HeroCharacter>(&ch);
    ch.weapons = Ref<HeroWeaponStore>(this);

    // Starting slots and weapons from the character's row.
    HeroDataManager* data = HeroDataManager::Instance();
    const bool hero = ch.CharacterType == HeroCharacterType::Player;
    std::string slotText, weaponText;
    int64_t rowId = ch.RoleID;
    if (hero) {
        if (const Player* row = data ? data->GetPlayerBaseData(ch.RoleID) : nullptr) {
            slotText = row->WeaponSlot;
            weaponText = row->Weapon;
        } else {
            Log::Errorf("No Player row {}; the hero starts without weapon slots", ch.RoleID);
        }
    } else if (const Monster* row = data ? data->GetMonsterConfig(ch.RoleID) : nullptr) {
        // A monster without a row keeps both texts empty and so ends up without slots; only the
        // hero's missing row is logged.
        slotText = row->WeaponSlot;
        weaponText = row->Weapon;
    }
    // One optional id per position; a piece that is not a number leaves its position empty (logged).
    const char* table = hero ? "Player" : "Monster";
    // The two lists are paired by position. Slots "3|x|5" with weapons "10|11|12" put weapon 10 in
    // slot 3 and weapon 12 in slot 5: the unreadable piece uses up its place and does not shift
    // the rest.
    std::vector<std::optional<int32_t>> slotIds = ReadIdsAt(slotText, '|', {table, rowId, "WeaponSlot"});
    std::vector<std::optional<int32_t>> weaponIds = ReadIdsAt(weaponText, '|', {table, rowId, "Weapon"});
    for (size_t i = 0; i < slotIds.size(); ++i) {
        if (!slotIds[i]) continue;
        std::shared_ptr<CharacterWeaponSlot> slot = Add(*slotIds[i]);
        // The slot is already in the row here and stays there empty when the weapon list is too
        // short, unreadable at this place or 0.
        if (!slot || i >= weaponIds.size() || !weaponIds[i] || *weaponIds[i] == 0) continue;
        slot->AddWeapon(&ch, *weaponIds[i]);
    }

    // The first stage gives the hero two more main slots.
    if (hero && CurrentLevelId(gameObject().world()) == 1)
        for (int32_t k = 0; k < kFirstStageExtraSlots; ++k) Add(kFirstStageSlotId);

    // Set last: the checks above ran before it.
    _characterAttribute = Ref<CharacterAttribute>(&attr);
}

// A slot can outlive the store, since events and others share it, so the callbacks hold a Ref and
// resolve it at each call; once the store is gone they do nothing.
void HeroWeaponStore::BindSlot(CharacterWeaponSlot& slot) {
    Ref<HeroWeaponStore> self(this);
    slot.OnWeaponChanged = [self]() {
        if (HeroWeaponStore* s = self.Get()) s->CheckSlots();
    };
    slot.ChangeSlotPositon = [self](CharacterWeaponSlot& first, CharacterWeaponSlot& second) {
        if (HeroWeaponStore* s = self.Get()) s->ChangeSlotPositon(first, second);
    };
}

// Appends a slot built from its own copy of the config row. Id 0 counts as "no slot" and returns
// null quietly, while an unknown id is logged.
std::shared_ptr<CharacterWeaponSlot> HeroWeaponStore::Add(int32_t id) {
    if (id == 0) return nullptr;
    HeroDataManager* data = HeroDataManager::Instance();
    const WeaponSlot* row = data ? data->GetWeaponSlotData(id) : nullptr;
    if (!row) {
        Log::Errorf("No WeaponSlot row {}; no slot is added", id);
        return nullptr;
    }
    auto slot = std::make_shared<CharacterWeaponSlot>();
    slot->_owner = _character;
    slot->_data = *row;
    // Bound before the slot joins the row, so a later weapon change in it reaches CheckSlots.
    BindSlot(*slot);
    slots.push_back(slot);
    CheckSlots();
    return slot;
}

// `index` is a position in the row counted from 0, not a WeaponSlot id. False means either no such
// position or the slot's own refusal.
bool HeroWeaponStore::AddWeapon(int32_t index, int32_t wid) {
    if (index < 0 || static_cast<size_t>(index) >= slots.size()) {
        Log::Warningf("AddWeapon: there is no slot {} (the row has {})", index, slots.size());
        return false;
    }
    // A share of its own, not a reference into `slots`: the row check runs callbacks that may
    // change the vector during the call.
    std::shared_ptr<CharacterWeaponSlot> slot = slots[static_cast<size_t>(index)];
    return slot->AddWeapon(_character.Get(), wid);  // its OnWeaponChanged re-checks the row
}

// --- The row check ---------------------------------------------------------------------------------

int64_t HeroWeaponStore::PowerLimit() const {
    // A monster, or a store whose character is gone, gets the fixed limit. A hero without a row
    // gets 0, so each slot with a positive block fails the total test.
    const HeroCharacter* ch = _character.Get();
    if (!ch || ch->CharacterType != HeroCharacterType::Player) return kMonsterPowerLimit;
    HeroDataManager* data = HeroDataManager::Instance();
    const Player* row = data ? data->GetPlayerBaseData(ch->RoleID) : nullptr;
    return row ? row->MaxWeaponSlot : 0;
}

// Sums main slots only: CheckSlots reports a hung slot's block to its main slot as well as to the
// slot itself, so adding both would count one block twice.
int64_t HeroWeaponStore::TotalUsedPower() const {
    int64_t sum = 0;
    for (const auto& s : slots)
        if (s->IsMain()) sum = Util::SaturatingAdd(sum, s->totalUsed);
    return sum;
}

// The first rule that fails names the state, so an empty slot that is also over the limit reports
// the missing power and not the missing weapon. The sums cover only slots already walked, which is
// why CheckSlots must call this from left to right.
WeaponSlotState HeroWeaponStore::CheckSlotState(const CharacterWeaponSlot* main,
                                                const CharacterWeaponSlot& current,
                                                const CharacterWeaponSlot* pre) const {
    using S = WeaponSlotState;
    // `main` is the nearest main slot at or before this one, so slots ahead of the row's first
    // main slot are invalid.
    if (!main) return S::ERROR_PRE_SLOT_INVALID;
    // Sums compared in 128 bits: a block near the end of the 64-bit range must not wrap round.
    using Wide = __int128;
    // The slot's own block is not in the total yet and is added here. With a limit of 6 and 4
    // used, a block of 2 still fits and a block of 3 does not.
    if (Wide(TotalUsedPower()) + current._data.SelfSlotBlock > Wide(PowerLimit()))
        return S::ERROR_NOT_ENOUGH_TOTAL_SLOT;
    if (!current.weapon) return S::ERROR_NONE_EQUIP;
    // A main slot needs no neighbour: power and a weapon are enough.
    if (&current == main) return S::NORMAL;
    // A hung slot depends on the slot directly before it, which must be hookable and normal
    // itself. One bad slot therefore breaks the chain behind it up to the next main slot.
    if (!pre || pre->_data.Hookable == 0) return S::ERROR_PRE_CAN_NOT_HANG_UP;
    if (!pre->IsNormal()) return S::ERROR_PRE_SLOT_INVALID;
    // The main slot's own block stands on both sides, since totalUsed holds it already. With a
    // main block of 1, a hook block of 2 and totalUsed at 2, another block of 1 fits (3 against 3)
    // and a block of 2 does not.
    if (Wide(main->_data.SelfSlotBlock) + main->_data.HookSlotBlock <
        Wide(current._data.SelfSlotBlock) + main->totalUsed)
        return S::ERROR_NOT_ENOUGH_SLOT;
    return S::NORMAL;
}

// Recomputes the whole row from nothing, because one change can alter the state of slots behind it
// and the power left for later ones. Call it after any change to the order or contents of `slots`.
void HeroWeaponStore::CheckSlots() {
    // A check asked for while one runs (a callback changing the row) runs again after it.
    if (_checking) {
        _recheck = true;
        return;
    }
    _checking = true;
    int passes = 0;
    do {
        // Bounds callbacks that keep asking for another check; the results of the last full pass
        // then stand.
        if (++passes > kMaxCheckPasses) {
            Log::Error("The weapon row keeps changing while it is checked; the check stops");
            break;
        }
        _recheck = false;
        // Every slot forgets its trigger links.
        for (auto& s : slots) {
            // Cleared for the whole row before the walk, because TotalUsedPower also sums slots
            // not reached yet: leftovers from the last check would be charged against the limit.
            s->totalUsed = 0;
            s->ResetTriggerList();
        }
        // The walk.
        CharacterWeaponSlot* main = nullptr;
        std::shared_ptr<CharacterWeaponSlot> pre;
        for (size_t i = 0; i < slots.size(); ++i) {
            std::shared_ptr<CharacterWeaponSlot> cur = slots[i];
            if (cur->IsMain()) main = cur.get();
            // Stored before the walk moves on, since the test of the next slot asks this one
            // whether it is normal.
            cur->_state = CheckSlotState(main, *cur, pre.get());
            // Links each slot to the one behind it, whatever its state, but never across the start
            // of a new main slot. For main A, hung B, hung C, main D the links are A to B and B to
            // C.
            if (pre && cur.get() != main) pre->AddToTriggerList(cur);
            if (main) {
                // Reported only after the slot's own test, which adds the block itself. A main
                // slot is reported once, a hung one to its main slot and to itself.
                main->AddToStateList(cur->_data.SelfSlotBlock, cur->_state);
                if (cur.get() != main) cur->AddToStateList(cur->_data.SelfSlotBlock, cur->_state);
            }
            pre = cur;
        }
        // Number the valid main slots.
        valideMainCnt = 0;
        // Main slots that are normal, empty, normal get 0, no number and 1, with valideMainCnt at
        // 2. A skipped slot keeps its old mainSlotIndex, so readers must ask IsNormal first.
        for (auto& s : slots) {
            if (s->IsMain() && s->IsNormal()) s->mainSlotIndex = valideMainCnt++;
        }
    } while (_recheck);
    // Lowered before the fight style update, so a row change made from there is checked at once
    // and not just noted in _recheck.
    _checking = false;
    // Fight styles are the hero's: a monster's row leaves them alone (hundreds of monsters
    // are armed during a wave).
    const HeroCharacter* ch = _character.Get();
    if (ch && ch->CharacterType == HeroCharacterType::Player)
        if (auto update = WeaponStoreLinks::Of(gameObject().world()).UpdateFightStyle) update();
}

// --- Shoot positions -------------------------------------------------------------------------------

Vec3 HeroWeaponStore::GetShootPosition(const CharacterWeaponSlot& slot) const {
    // Other slots have no current number, so they get the zero vector.
    if (valideMainCnt == 0 || !slot.IsMain() || !slot.IsNormal()) return Vec3{};
    // The layout for this many main slots; a template with fewer layouts uses its last one, and
    // one without layouts fires from the attachment node (or the character).
    const Transform* layout = nullptr;
    // With three layouts and five valid main slots the search starts at the third; a layout that
    // no longer exists passes it on to the one before.
    for (size_t i = std::min(static_cast<size_t>(valideMainCnt), shootPositions.size()); i > 0 && !layout;
         --i)
        layout = shootPositions[i - 1].Get();
    if (!layout) {
        // _player is the node handed to Init, which is the weapon attachment when the store is
        // attached through Install.
        if (const Transform* attachment = _player.Get()) return attachment->position();
        if (const HeroCharacter* ch = _character.Get()) return ch->transform().position();
        return Vec3{};
    }
    size_t index = static_cast<size_t>(std::max(slot.mainSlotIndex, 0));
    // A layout with fewer points than main slots sends the surplus to its first point: with two
    // points, slot number 2 fires from point 0.
    const Transform* point = index < layout->childCount() ? layout->GetChild(index) : layout->GetChild(0);
    return point ? point->position() : layout->position();
}

// --- Reordering ------------------------------------------------------------------------------------

ptrdiff_t HeroWeaponStore::IndexOf(const CharacterWeaponSlot& slot) const {
    // Compares addresses and not ids, because several slots may be built from the same config row,
    // as the first stage's extra slots are.
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].get() == &slot) return static_cast<ptrdiff_t>(i);
    return -1;
}

void HeroWeaponStore::ChangeSlotPositon(CharacterWeaponSlot& first, CharacterWeaponSlot& second) {
    ptrdiff_t p1 = IndexOf(first), p2 = IndexOf(second);
    if (p1 < 0 || p2 < 0) {
        Log::Warning("ChangeSlotPositon: a slot that is not in this row was moved; the row stays as it is");
        return;
    }
    if (p1 == p2) return;
    // Neighbours swap; otherwise `first` is taken out and put in at the index `second` had. In A B
    // C D, moving A to C gives B C A D, and moving D to B gives A D B C.
    if (std::abs(p1 - p2) == 1) {
        std::swap(slots[static_cast<size_t>(p1)], slots[static_cast<size_t>(p2)]);
    } else {
        // This share keeps the slot alive between erase and insert.
        std::shared_ptr<CharacterWeaponSlot> moved = slots[static_cast<size_t>(p1)];
        slots.erase(slots.begin() + p1);
        slots.insert(slots.begin() + p2, moved);
    }
    CheckSlots();
}

// Moves the slots named by the fight style list to the front, in list order, and gives each its
// listed weapon. Nothing changes when the list is empty or its first position has no weapon.
void HeroWeaponStore::AutoSet() {
    auto& links = WeaponStoreLinks::Of(gameObject().world());
    if (!links.FightStyleList) return;
    std::vector<FightStyleSlotWeapon> nodes = links.FightStyleList();
    if (nodes.empty() || !nodes.front().weapon) return;
    // The complete positions' slots form the front (slots of this row only, each once).
    std::vector<FightStyleSlotWeapon> complete;
    // Serves twice: it turns away a slot listed a second time, and later tells which slots make up
    // the rest of the row.
    std::set<const CharacterWeaponSlot*> taken;
    for (const FightStyleSlotWeapon& n : nodes) {
        if (!n.slot || !n.weapon) continue;
        if (IndexOf(*n.slot) < 0 || !taken.insert(n.slot.get()).second) continue;
        complete.push_back(n);
    }
    std::vector<std::shared_ptr<CharacterWeaponSlot>> row;
    for (const FightStyleSlotWeapon& n : complete) row.push_back(n.slot);
    // Each gets its position's weapon.
    for (const FightStyleSlotWeapon& n : complete) n.slot->ChangeWeapon(n.weapon);
    // The rest in their old order.
    for (const auto& s : slots)
        if (!taken.count(s.get())) row.push_back(s);
    // Put in place only now, so a check set off by ChangeWeapon still walked the old order; the
    // new order needs its own check.
    slots = std::move(row);
    CheckSlots();
}

// Asks for a main slot with a weapon and does not look at its state.
bool HeroWeaponStore::CanBattle() const {
    for (const auto& s : slots)
        if (s->IsMain() && s->weapon) return true;
    return false;
}

// --- Weapon levels and upgrade entries -------------------------------------------------------------

int32_t HeroWeaponStore::WeaponLevel(int32_t wid) const {
    // The level is the number of copies over all entries: two of one and one of another make level
    // 3. Looking up with find keeps a mere question from adding an empty record.
    auto it = _weaponPassives.find(wid);
    if (it == _weaponPassives.end()) return 0;
    int64_t sum = 0;
    for (const auto& [entry, count] : it->second) sum += count;
    return ClampToInt32(sum);
}

// Level 0 gives an empty text, not "+0".
std::string HeroWeaponStore::WeaponLevelString(int32_t wid) const {
    int32_t level = WeaponLevel(wid);
    return level == 0 ? std::string() : fmt::format("+{}", level);
}

// Two slots with the same WeaponID count as one kind, whatever their states.
int32_t HeroWeaponStore::WeaponKindsCount() const {
    std::set<int64_t> kinds;
    for (const auto& s : slots)
        if (s->weapon) kinds.insert(s->weapon->_data.WeaponID);
    return static_cast<int32_t>(kinds.size());
}

// The count must rise before the rebuild, which reads it. The buff is applied once per call, so
// each further copy applies it again.
void HeroWeaponStore::AddWeaponPassive(int32_t wid, int32_t passiveID) {
    // One more copy of the entry on this weapon.
    int32_t& count = _weaponPassives[wid][passiveID];
    if (count < INT32_MAX) ++count;
    UpdatePassiveAdditions();
    // The entry's buff on the character itself.
    HeroDataManager* data = HeroDataManager::Instance();
    const Weapon_Passive_Upgrade* row = data ? data->GetWeapon_Passive_Upgrade(passiveID) : nullptr;
    if (!row) return;  // logged by the rebuild
    // `data` needs no null test here, because the row above can only have come from it.
    const Buff* buff = row->Buff != 0 ? data->GetBuffConfig(row->Buff) : nullptr;
    if (!buff) return;
    HeroCharacter* ch = _character.Get();
    CharacterBuff* list = ch ? ch->buffs.Get() : nullptr;
    if (list) list->ApplyRow(*buff, BuffSourceEnum::WEAPON);
}

// Starts from the counts each time, so repeated calls do not pile up values. The list is emptied
// and refilled, so a pointer into it must not be kept across a call. A weapon whose entries all
// lack rows still gets an addition carrying its id alone.
void HeroWeaponStore::UpdatePassiveAdditions() {
    additions.clear();
    HeroDataManager* data = HeroDataManager::Instance();
    for (const auto& [wid, entries] : _weaponPassives) {
        WeaponAddition a;
        a.weaponId = wid;
        for (const auto& [entryId, count] : entries) {
            const Weapon_Passive_Upgrade* row = data ? data->GetWeapon_Passive_Upgrade(entryId) : nullptr;
            if (!row) {
                RepeatedLog::Warningf("No Weapon_Passive_Upgrade row {}; weapon {} gets nothing from it",
                                      entryId, wid);
                continue;
            }
            a.SetData(*row, count);
        }
        additions.push_back(a);
    }
}

// The result points into the store's own map, so a later AddWeaponPassive for this weapon shows
// through it. Null means no entry was ever added.
const HeroWeaponStore::PassiveEntries* HeroWeaponStore::GetWeaponPassives(int32_t wid) const {
    auto it = _weaponPassives.find(wid);
    return it == _weaponPassives.end() ? nullptr : &it->second;
}

// Adds the values of pairs whose first number is a wanted style: pairs (3, 10) and (5, 4) score 14
// for styles 3 and 5. The number of copies plays no part, and a style listed twice is added twice.
int32_t HeroWeaponStore::GetWeaponPassivesStyleScore(int32_t wid,
                                                     const std::vector<int32_t>& styleIds) const {
    const PassiveEntries* entries = GetWeaponPassives(wid);
    if (!entries) return 0;
    HeroDataManager* data = HeroDataManager::Instance();
    int64_t score = 0;
    for (int32_t style : styleIds) {
        for (const auto& [entryId, count] : *entries) {
            const Weapon_Passive_Upgrade* row = data ? data->GetWeapon_Passive_Upgrade(entryId) : nullptr;
            if (!row) continue;
            // Read strictly: one unreadable piece leaves out the entry's whole text, not just that
            // pair.
            std::optional<std::vector<IdPair>> pairs = ReadPairListStrict(row->StyleAndAddition);
            if (!pairs) {
                RepeatedLog::Warningf(
                    "Weapon_Passive_Upgrade {}: StyleAndAddition \"{}\" has a piece that is not a number",
                    row->ID, row->StyleAndAddition);
                continue;
            }
            for (const IdPair& p : *pairs)
                if (p.first == style) score += p.second;
        }
    }
    return ClampToInt32(score);
}

// --- Triggers --------------------------------------------------------------------------------------

float HeroWeaponStore::GetSlotTriggerValue2(const CharacterWeaponSlot* slot) const {
    if (!slot) return 0;
    double value = static_cast<double>(slot->_data.TriggerValue_2);
    // This runs every frame for every auto slot: a text with fewer than the two '_' a bonus needs
    // (most rows leave it empty) is not parsed at all.
    const std::string& bonusText = slot->_data.TriggerValue_3;
    if (std::count(bonusText.begin(), bonusText.end(), '_') < 2) return static_cast<float>(value);
    if (std::optional<TriggerBonus> bonus = ReadTriggerValue3(bonusText)) {
        // Copies are normal slots with the same row id, this one included. A base of 10 with 2 per
        // copy and a cap of 15 gives 14 for two copies and 15 for three, since the cap holds for
        // base and bonus together.
        int64_t copies = 0;
        for (const auto& s : slots)
            if (s->IsNormal() && s->_data.ID == slot->_data.ID) ++copies;
        value += bonus->perCopy * static_cast<double>(copies);
        value = std::min(value, bonus->cap);
    }
    return static_cast<float>(value);
}

// The launcher's rate plus the weapon's upgrade addition; 0 for an empty slot or an unknown
// launcher. The sum saturates at the end of the range.
int64_t HeroWeaponStore::SlotTriggerRate(const CharacterWeaponSlot& slot) const {
    if (!slot.weapon) return 0;
    HeroDataManager* data = HeroDataManager::Instance();
    const Weapon_Launcher* launcher =
        data ? data->GetWeapon_LauncherData(static_cast<int32_t>(slot.weapon->_data.Launcher)) : nullptr;
    if (!launcher) return 0;
    int64_t rate = launcher->Weapon_TriggerRate;
    if (const WeaponAddition* a = FindAddition(slot.weapon->WeaponID()))
        rate = Util::SaturatingAdd(rate, a->trigger);
    return rate;
}

void HeroWeaponStore::TriggerEvent(Vec3 start, int64_t startTransforUnique, HeroCharacter* whiteEnemy,
                                   CharacterWeaponSlot& slot, bool bTriggered) {
    // The event takes a share of the slot, so a slot dropped from the row before dispatch stays
    // valid memory. A slot not owned by a shared pointer gives null here, where shared_from_this
    // would throw.
    std::shared_ptr<CharacterWeaponSlot> owned = slot.weak_from_this().lock();
    if (!owned) {
        RepeatedLog::Error("TriggerEvent: the slot does not belong to a weapon row; the event is dropped");
        return;
    }
    WeaponEvent e;
    e._slot = std::move(owned);
    e._start = start;
    e.attr = _characterAttribute;
    // Kept as a Ref and resolved at dispatch, because the enemy may be gone by then.
    e._whiteEnemy = Ref<HeroCharacter>(whiteEnemy);
    e.isTriggerd = bTriggered;
    e._unique = startTransforUnique;
    _events.push_back(std::move(e));
}

// --- Frame update ----------------------------------------------------------------------------------

void HeroWeaponStore::DispatchEvents() {
    size_t handled = 0;
    while (!_events.empty()) {
        // Using a weapon may queue more events, so without this limit one frame might never end.
        // Skipped events count too, and the remainder keeps its order.
        if (handled >= kMaxEventsPerFrame) {
            RepeatedLog::Errorf(
                "Weapon events keep queuing more events: {} handled this frame, {} left for the next",
                handled, _events.size());
            return;
        }
        // Taken out before use, so the queue is free to grow or be cleared while the weapon runs.
        WeaponEvent e = std::move(_events.front());
        _events.pop_front();
        ++handled;
        CharacterWeaponSlot* slot = e._slot.get();
        // Asked now and not when queued: the slot may have lost its weapon or its valid state
        // since.
        if (!slot || !slot->IsNormal() || !slot->weapon) continue;
        // This share keeps the weapon alive if its own use makes the slot change weapons.
        std::shared_ptr<CharacterWeapon> weapon = slot->weapon;
        weapon->OnUse(*slot, e._whiteEnemy.Get(), e._start, e._unique, e.attr.Get(), e.isTriggerd);
        ++_dispatched;
    }
}

// The slot loop goes by index and asks the size each time, so a row changed during OnUpdate leaves
// no broken iterator.
void HeroWeaponStore::RunFrame() {
    // Events, including those queued while dispatching.
    DispatchEvents();
    // The valid slots' emitters, in row order. An emitter keeps its slot and weapon alive itself
    // while it fires (the only step that reaches other code).
    for (size_t i = 0; i < slots.size(); ++i) slots[i]->OnUpdate();
}

void HeroWeaponStore::Update() {
    // The world's links stay where they are for the world's life: looked up once per store.
    if (!_links) _links = &CharacterLinks::Of(gameObject().world());
    auto& level = _links->level;
    const LevelStates state = level.State();
    // In other states queued events are kept, not dropped, and go out once the level runs.
    if (state != LevelStates::Running && state != LevelStates::Test_Running) return;
    RunFrame();
}

void HeroWeaponStore::OnDestroy() {
    _events.clear();
    // Bullets may keep a slot alive for a while; let them hold nothing of the rest of the row.
    for (auto& s : slots) {
        s->ResetTriggerList();
        // A surviving slot may still change weapons; without callbacks that no longer reaches this
        // store.
        s->OnWeaponChanged = nullptr;
        s->ChangeSlotPositon = nullptr;
    }
}

// --- Registration ----------------------------------------------------------------------------------

void HeroWeaponStore::Register() {
    ComponentRegistry::Instance().Register<HeroWeaponStore>("HeroWeaponStore");
}

void HeroWeaponStore::Install() {
    auto& weapons = CharacterLinks::Installed().weapons;
    weapons.Attach = [](HeroCharacter& ch, Transform* weaponAttachment, CharacterAttribute& attr) {
        GameObject& go = ch.gameObject();
        // An existing store is used again: Init restarts its row but leaves the counted upgrade
        // entries and their additions as they were.
        HeroWeaponStore* store = go.GetComponent<HeroWeaponStore>();
        if (!store) store = go.AddComponent<HeroWeaponStore>();
        ch.weapons = Ref<HeroWeaponStore>(store);
        store->Init(ch, weaponAttachment, attr);
    };
    // The values in a view are a snapshot taken at this call; only `fire` looks at the live store
    // and slot.
    weapons.Slots = [](HeroCharacter& ch) {
        std::vector<TriggerSlotView> views;
        HeroWeaponStore* store = ch.weapons.Get();
        if (!store) return views;
        views.reserve(store->slots.size());
        Ref<HeroWeaponStore> storeRef(store);
        for (const auto& s : store->slots) {
            TriggerSlotView v;
            v.triggerType = s->_data.TriggerType;
            v.triggerValue1 = s->_data.TriggerValue_1;
            // The fraction is cut off: 12.7 becomes 12.
            v.triggerValue2 = static_cast<int64_t>(store->GetSlotTriggerValue2(s.get()));
            v.triggerRate = store->SlotTriggerRate(*s);
            v.normal = s->IsNormal();
            // Held weakly, so a view kept by a caller does not prolong the slot's life; firing
            // after the slot or store is gone does nothing.
            std::weak_ptr<CharacterWeaponSlot> weak = s;
            v.fire = [storeRef, weak]() {
                HeroWeaponStore* st = storeRef.Get();
                std::shared_ptr<CharacterWeaponSlot> slot = weak.lock();
                if (!st || !slot) return;
                // The position is worked out at the moment of firing. This only queues the event,
                // so the weapon is used at the next dispatch.
                st->TriggerEvent(st->GetShootPosition(*slot), -1, nullptr, *slot, true);
            };
            views.push_back(std::move(v));
        }
        return views;
    };
    weapons.AutoWeaponRanges = [](HeroCharacter& ch) {
        std::vector<AutoWeaponRange> ranges;
        HeroWeaponStore* store = ch.weapons.Get();
        if (!store) return ranges;
        HeroDataManager* data = HeroDataManager::Instance();
        for (const auto& s : store->slots) {
            // The slot's state is not asked: an armed auto slot reports its range even while it is
            // invalid.
            if (s->_data.TriggerType != static_cast<int64_t>(WeaponEventsType::AUTO) || !s->weapon) continue;
            const Weapon_Launcher* launcher =
                data ? data->GetWeapon_LauncherData(static_cast<int32_t>(s->weapon->_data.Launcher))
                     : nullptr;
            if (!launcher) continue;
            AutoWeaponRange r;
            r.weaponRange = launcher->Weapon_Range;
            const WeaponAddition* a = store->FindAddition(s->weapon->WeaponID());
            // Handed over beside the launcher's range and not added to it; a weapon without
            // upgrades gives 0.
            r.additionRange = a ? static_cast<float>(a->range) : 0.0f;
            ranges.push_back(r);
        }
        return ranges;
    };
}

}  // namespace cb
