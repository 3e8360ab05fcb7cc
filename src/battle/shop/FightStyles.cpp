/*
 * Resolves the chosen fight style into a list of positions and answers the shop's recommendation
 * checks from that list. Update parses the style row, assigns weapons, then slots, and stores the
 * list only when the whole row could be read. Check and the weapon, slot and passive
 * recommendations read that stored list, so their answers are as fresh as the last Update. With an
 * empty list they all answer false.
 */
#include "battle/shop/FightStyles.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "battle/characters/HeroCharacter.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"
#include "platform/log/Log.h"
#include "record/GameRecord.h"

namespace cb {

namespace {

// The tags of a "tag_value|tag_value" text: the first number of every piece that is two numbers
// (other pieces are skipped, logged).
std::vector<int32_t> StyleTags(const std::string& text, const TextSource& source) {
    std::vector<int32_t> tags;
    for (const IdPair& p : ReadIdPairs(text, source)) tags.push_back(p.first);
    return tags;
}

bool HasTag(const std::vector<int32_t>& tags, int32_t tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

}  // namespace

void FightStyles::Update(const HeroWeaponStore* store, const WeaponList& weaponBag) {
    // The chosen style's row.
    fightStyleList.clear();
    GameRecord* record = HeroLevelManager::CurrentGameRecord();
    HeroDataManager* data = HeroDataManager::Instance();
    const int32_t styleId = record ? record->styleId : 0;
    if (styleId == 0 || !data) return;
    const FightingStyle* row = data->GetFightingStyleData(styleId);
    if (!row) return;

    // Its slot, position and order lists, one entry per position.
    const std::vector<std::string> slotParts = ReadPieces(row->Slots, '|');
    const std::vector<std::string> needParts = ReadPieces(row->NeedWeaponAndTag, '|');
    const std::vector<std::string> orderParts = ReadPieces(row->WeaponMatchOrder, '|');
    // Piece i of Slots and piece i of NeedWeaponAndTag describe the same position, so the loop
    // below may index both only when the lengths match.
    if (needParts.size() != slotParts.size()) {
        Log::Errorf("战斗风格配置错误, id={}", styleId);
        return;
    }
    if (slotParts.empty()) {
        Log::Errorf("FightingStyle {} has no positions; the style is not applied", styleId);
        return;
    }

    // Positions.
    std::vector<FightStyleNode> nodes;
    // Example: Slots "3|4" with NeedWeaponAndTag "1_12,15|2" gives slot 3 with order 1 and tags 12
    // and 15, then slot 4 with order 2 and no tags. One unreadable position rejects the whole
    // style.
    for (size_t i = 0; i < slotParts.size(); ++i) {
        FightStyleNode node;
        std::optional<int32_t> slotId = ParseInt32(slotParts[i]);
        const std::vector<std::string> pieces = ReadPieces(needParts[i], '_');
        std::optional<int32_t> order = pieces.empty() ? std::nullopt : ParseInt32(pieces[0]);
        bool ok = slotId && order;
        if (ok && pieces.size() >= 2 && !pieces[1].empty()) {
            for (const std::string& t : ReadPieces(pieces[1], ',')) {
                std::optional<int32_t> tag = ParseInt32(t);
                if (!tag) {
                    ok = false;
                    break;
                }
                node.tag.push_back(*tag);
            }
        }
        if (!ok) {
            Log::Errorf(
                "FightingStyle {}: position {} (\"{}\" / \"{}\") is not a slot id and \"order_tag,tag\"; "
                "the style is not applied",
                styleId, i + 1, slotParts[i], needParts[i]);
            return;
        }
        node.slotid = *slotId;
        node.order = *order;
        nodes.push_back(std::move(node));
    }

    // A static empty list gives the reference something to bind to without a store. Bag weapons
    // can then still be assigned, but no position gets a slot.
    static const std::vector<std::shared_ptr<CharacterWeaponSlot>> kNoSlots;
    const std::vector<std::shared_ptr<CharacterWeaponSlot>>& slots = store ? store->slots : kNoSlots;

    // Weapons, order number after order number.
    auto weaponTaken = [&](const CharacterWeapon* w) {
        // Compares objects, not weapon IDs: two copies of a weapon can fill two positions, while
        // one copy can't fill both.
        return std::any_of(nodes.begin(), nodes.end(),
                           [&](const FightStyleNode& n) { return n.weapon.get() == w; });
    };
    // The first weapon matched for an order number fixes the weapon ID for the later positions of
    // that order. If weapon 7 wins the first position of order 1, the next one of order 1 takes
    // another copy of weapon 7 or stays open.
    std::map<int32_t, int32_t> kindOfOrder;
    std::set<int32_t> ordersDone;  // an order number named twice adds nothing the second time
    // WeaponMatchOrder decides who chooses first, so an earlier order number can take a weapon
    // that a later one would also want. A position whose order number isn't listed gets no weapon.
    for (const std::string& part : orderParts) {
        std::optional<int32_t> k = ParseInt32(part);
        if (!k) {
            if (!part.empty())
                Log::Warningf("FightingStyle {}: WeaponMatchOrder piece \"{}\" is not a number", styleId,
                              part);
            continue;
        }
        if (!ordersDone.insert(*k).second) continue;
        for (FightStyleNode& node : nodes) {
            if (node.order != *k) continue;
            std::shared_ptr<CharacterWeapon> best;
            int32_t bestScore = 0;
            auto consider = [&](const std::shared_ptr<CharacterWeapon>& w) {
                if (!w || weaponTaken(w.get())) return;
                const int32_t score = w->StyleScore(node.tag);
                // A weapon needs a score above 0, and a tie keeps the earlier candidate. As slots
                // are offered before the bag, a weapon in a slot beats an equal one in the bag.
                if (score <= bestScore) return;
                auto bound = kindOfOrder.find(*k);
                if (bound != kindOfOrder.end() && bound->second != w->WeaponID()) return;
                best = w;
                bestScore = score;
            };
            for (const auto& s : slots) consider(s->weapon);
            for (const auto& w : weaponBag) consider(w);
            // Bound only after every candidate was weighed, so the best score picks the weapon ID
            // and not the first match.
            if (best && !kindOfOrder.count(*k)) kindOfOrder[*k] = best->WeaponID();
            node.weapon = best;
        }
    }

    // Slots for the positions that have a weapon.
    for (FightStyleNode& node : nodes) {
        // Positions without a weapon reserve no slot, which leaves it to a later position with the
        // same slot ID. Each slot is handed out once, in row order, regardless of the weapon it
        // holds now.
        if (!node.weapon) continue;
        for (const auto& s : slots) {
            if (s->_data.ID != node.slotid) continue;
            const bool used =
                std::any_of(nodes.begin(), nodes.end(), [&](const FightStyleNode& n) { return n.slot == s; });
            if (used) continue;
            node.slot = s;
            break;
        }
    }

    // The list must be stored before Check, which reads it.
    fightStyleList = std::move(nodes);
    CanSetStyle = Check(store);
}

// The first position must be complete, or the style can't be applied. k counts complete positions
// only: if positions 1 and 3 are complete, they are compared with slots 0 and 1. Weapons are
// compared by ID, so exchanging two copies of the same weapon is no difference.
bool FightStyles::Check(const HeroWeaponStore* store) const {
    if (fightStyleList.empty() || !fightStyleList.front().Complete()) return false;
    if (!store) return false;
    size_t k = 0;
    for (const FightStyleNode& node : fightStyleList) {
        if (!node.Complete()) continue;
        if (k < store->slots.size()) {
            const CharacterWeaponSlot& s = *store->slots[k];
            if (s._data.ID != node.slotid || !s.weapon || s.weapon->WeaponID() != node.weapon->WeaponID())
                return true;
        }
        ++k;
    }
    return false;
}

bool FightStyles::WeaponRecommend(int32_t weaponId, const std::string& weaponData) const {
    if (fightStyleList.empty()) return false;
    std::map<int32_t, int32_t> kindOfOrder;
    for (const FightStyleNode& node : fightStyleList)
        if (node.weapon) kindOfOrder.emplace(node.order, node.weapon->WeaponID());
    const std::vector<int32_t> tags = StyleTags(weaponData, {"Weapon", weaponId, "StyleAndBase"});
    // The first open position whose tags are all covered decides the answer, and later ones aren't
    // looked at. A position without tags is covered by any weapon.
    for (const FightStyleNode& node : fightStyleList) {
        if (node.weapon) continue;
        const bool covered =
            std::all_of(node.tag.begin(), node.tag.end(), [&](int32_t t) { return HasTag(tags, t); });
        if (!covered) continue;
        auto bound = kindOfOrder.find(node.order);
        return bound == kindOfOrder.end() || bound->second == weaponId;
    }
    return false;
}

// Counts every position that asks for this slot ID, complete or not. With two such positions and
// one slot in the store, 1 < 2 recommends another.
bool FightStyles::SlotRecommend(int32_t slotId, const HeroWeaponStore* store) const {
    int32_t needed = 0;
    for (const FightStyleNode& node : fightStyleList)
        if (node.slotid == slotId) ++needed;
    return needed > 0 && SlotCount(store, slotId) < needed;
}

bool FightStyles::PassiveRecommend(int32_t weaponId, const std::string& passiveData, int32_t entryId) const {
    if (fightStyleList.empty()) return false;
    const std::vector<int32_t> tags =
        StyleTags(passiveData, {"Weapon_Passive_Upgrade", entryId, "StyleAndAddition"});
    if (tags.empty()) return false;
    // Sharing a single tag is enough here, whereas WeaponRecommend wants all tags of a position
    // covered.
    for (const FightStyleNode& node : fightStyleList) {
        if (!node.weapon || node.weapon->WeaponID() != weaponId) continue;
        for (int32_t t : node.tag)
            if (HasTag(tags, t)) return true;
    }
    return false;
}

bool FightStyles::IsUnlocked(int32_t styleId) {
    HeroDataManager* data = HeroDataManager::Instance();
    const FightingStyle* row = data ? data->GetFightingStyleData(styleId) : nullptr;
    if (!row) return false;
    if (row->UnlockStage == 0) return true;
    GameRecord* record = HeroLevelManager::CurrentGameRecord();
    const Stage* stage = data->GetLevelConfig(static_cast<int32_t>(row->UnlockStage));
    if (!record || !stage) return false;
    // An entry holds the stage times 100 plus the phase reached: 1203 is stage 12 at phase 3,
    // which unlocks a style if that stage's MaxPhase is 3 or less. Without an entry for the stage
    // the style stays locked.
    for (int32_t entry : record->unlockStageStates)
        if (entry / 100 == row->UnlockStage) return entry % 100 >= stage->MaxPhase;
    return false;
}

int32_t FightStyles::SlotCount(const HeroWeaponStore* store, int32_t slotId) {
    int32_t have = 0;
    if (store)
        for (const auto& s : store->slots)
            if (s->_data.ID == slotId) ++have;
    return have;
}

}  // namespace cb
