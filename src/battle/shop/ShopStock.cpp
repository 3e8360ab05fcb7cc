// One refresh rolls three offers (four when the recommended extra offer came up), each a new weapon,
// a new passive, a slot, or an upgrade entry for a weapon or passive the hero owns.
//
// Two places where a literal "roll again until it fits" could never finish are cut short here:
//   - the upgrade entry loop discards the offer when no entry of the chosen group could be accepted
//     (every entry is already in the stock, at its MaxNum, or — for the fourth offer — not
//     recommended), instead of rolling the same group until the attempt guard stops the refresh;
//   - the fourth offer is only rolled while some recommended offer can still come up; otherwise the
//     stock stays at three offers.
// Both would otherwise spin half a million times and then end the refresh with offers missing.
// The same goes for a slot pick whose candidates are all at their MaxNum or already offered: the
// offer is discarded and another kind is rolled.
#include "battle/shop/ShopStock.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "app/Const.h"
#include "app/Util.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/shop/FightStyles.h"
#include "battle/shop/HeroBattleShop.h"
#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "config/HeroDataManager.h"
#include "config/TableText.h"
#include "platform/log/Log.h"
#include "record/GameRecord.h"

namespace cb {

namespace {

using EntryMap = std::map<int32_t, int32_t>;

// Saturates instead of casting blindly, because converting an out-of-range float to an integer is
// undefined. The literal 2147483647.0f rounds up to 2^31, so >= catches the first value that no
// longer fits. NaN gives 0.
int32_t FloorToInt(float v) {
    if (std::isnan(v)) return 0;
    const float f = std::floor(v);
    if (f >= 2147483647.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(f);
}

bool Contains(const std::vector<int32_t>& list, int32_t id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// A wish text ("op_id|op_id"): op 0 adds the id when absent, op 1 removes its first occurrence.
// Pieces that are not two numbers are skipped (logged); id 0 and other ops are ignored.
void ApplyWish(std::vector<int32_t>& list, const std::string& wish, const TextSource& source) {
    // Pieces act in text order, each on the list the previous one left: "0_7|1_3" turns {3, 5}
    // into {3, 5, 7} and then {5, 7}.
    for (const IdPair& p : ReadIdPairs(wish, source)) {
        const int32_t op = p.first, id = p.second;
        if (id == 0) continue;
        if (op == 0) {
            if (!Contains(list, id)) list.push_back(id);
        } else if (op == 1) {
            auto it = std::find(list.begin(), list.end(), id);
            if (it != list.end()) list.erase(it);
        }
    }
}

// The first `count` integers of a "|" list (missing ones 0). False when the text is not such a list.
bool ReadWeights(const std::string& text, size_t count, std::vector<int64_t>& out) {
    // The output is sized before anything can fail, so callers may index all `count` values even
    // when false is returned.
    out.assign(count, 0);
    std::optional<std::vector<int64_t>> values = ReadInt64BarList(text);
    if (!values) return false;
    for (size_t i = 0; i < count && i < values->size(); ++i) out[i] = (*values)[i];
    return values->size() >= count;
}

// The upper bound of Util::Random is exclusive. A total above INT32_MAX is cut to it, in step with
// the clamped running totals the draw is compared with; callers must pass a positive total.
int32_t RandomBelow(int64_t total) {
    const int32_t bound = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
    return Util::Random(0, bound);
}

}  // namespace

// The working data of one refresh. Refresh builds it on its stack and hands it by reference to the
// roll and pick steps; the raw pointers are borrowed and must outlive that call.
struct ShopStock::RollContext {
    HeroLevelManager* level = nullptr;
    HeroDataManager* data = nullptr;
    HeroCharacter* hero = nullptr;
    HeroWeaponStore* store = nullptr;
    const std::vector<std::shared_ptr<CharacterWeapon>>* bag = nullptr;
    const FightStyles* styles = nullptr;
    int32_t wave = 0;
    size_t target = kShopSize;

    // Stage weights: kinds (a, b) and the upgrade chance (base, step, cap).
    int64_t waresA = 0, waresB = 0;
    // With base 10, step 15 and cap 50, owning 2 gives 10 + 2 * 15 = 40, and owning 4 gives 70,
    // cut to 50.
    int64_t lvBase = 0, lvStep = 0, lvCap = 0;
    int32_t weaponKinds = 0;
    int32_t passiveCount = 0;

    // Candidate lists; nothing a refresh does changes them, so they are built once.
    std::vector<int32_t> newWeapons;       // weapon pool, then WeaponWish
    std::vector<int32_t> newPassives;      // passive pool without held ones, then PassiveWish
    std::vector<int32_t> slots;            // slot pool, then WeaponSlotWish
    std::vector<int32_t> weaponUpgrades;   // the hero's weapons: slots in order (repeats), then the bag
    std::vector<int32_t> passiveUpgrades;  // the passives the hero holds

    // One counter for the whole refresh: passes of the fill loop and the tries inside the picks
    // all add to it, so kMaxRollAttempts bounds their sum and not each loop by itself.
    int32_t attempts = 0;
    bool passiveUpgradeTried = false;

    // Whether a recommended fourth offer can still come up, and the passive flag it was judged with.
    std::optional<bool> canRecommend;
    bool canRecommendFlag = false;

    // Upgrade texts read in this refresh (rows never change while the data manager lives).
    std::unordered_map<const std::string*, std::vector<UpgradeGroup>> groups;

    // The key is the address of the config text, not its content, so callers must pass the row's
    // own string and never a temporary copy. An unreadable text is cached as an empty list.
    // References into an unordered_map survive later insertions, so a returned list stays valid
    // while others are added.
    const std::vector<UpgradeGroup>& Groups(const std::string& text) {
        auto it = groups.find(&text);
        if (it != groups.end()) return it->second;
        std::optional<std::vector<UpgradeGroup>> read = ReadUpgradeGroups(text);
        return groups.emplace(&text, read ? std::move(*read) : std::vector<UpgradeGroup>{}).first->second;
    }

    int64_t Chance(int64_t owned) const { return std::min(lvBase + owned * lvStep, lvCap); }

    // The taken entries of an upgrade target (weapon kind or passive), or null.
    const EntryMap* Taken(ShopItemEnum kind, int32_t id) const {
        // A null store or hero reads as "nothing taken", so callers need only one null check.
        if (kind == ShopItemEnum::WEAPON) return store ? store->GetWeaponPassives(id) : nullptr;
        return hero ? hero->GetPassives(id) : nullptr;
    }
    // Returns a pointer into the row itself, which is what makes its address usable as the key in
    // Groups. Null means that the row does not exist.
    const std::string* UpgradeText(ShopItemEnum kind, int32_t id) const {
        if (kind == ShopItemEnum::WEAPON) {
            const Weapon* row = data->GetWeaponBaseData(id);
            return row ? &row->Upgrade : nullptr;
        }
        const Passive* row = data->GetPassiveData(id);
        return row ? &row->Upgrade : nullptr;
    }
};

// --- Wave end -------------------------------------------------------------------------------------

void ShopStock::RefreshForWaveBreak(const ShopBuyer& buyer) {
    // Cleared before Refresh because that call reads the flag to decide on a fourth offer. If a
    // locked stock makes Refresh return early, the flag stays cleared and a later refresh in the
    // same break can still roll for the extra offer.
    recommended = false;
    Refresh(true, buyer);
}

void ShopStock::SetSellOut(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= battleShopList.size()) {
        Log::Warningf("The battle shop has no offer {} to mark sold out", index);
        return;
    }
    battleShopList[static_cast<size_t>(index)].SellOut();
}

// Copies of one weapon count once, wherever they are: slots holding 101, 101 and nothing, with a
// bag of 101 and 205, give 2. The result feeds the weapon upgrade chance.
int32_t ShopStock::WeaponKinds(const HeroWeaponStore* store,
                               const std::vector<std::shared_ptr<CharacterWeapon>>& bag) {
    std::vector<int32_t> kinds;
    auto add = [&](const std::shared_ptr<CharacterWeapon>& w) {
        if (w && !Contains(kinds, w->WeaponID())) kinds.push_back(w->WeaponID());
    };
    if (store)
        for (const auto& s : store->slots) add(s->weapon);
    for (const auto& w : bag) add(w);
    return static_cast<int32_t>(kinds.size());
}

// --- Prices ---------------------------------------------------------------------------------------

int32_t ShopStock::Price(const ShopItemInfo& item) const {
    HeroDataManager* data = HeroDataManager::Instance();
    if (!data) return 0;
    int64_t price = 0;
    // Slots are excluded because RollOffer may set isUpgrade on a slot offer too; such an offer
    // has no entry and is priced by its WeaponSlot row.
    if (item.isUpgrade && item.eType != ShopItemEnum::SLOT) {
        if (const Weapon_Passive_Upgrade* row = data->GetWeapon_Passive_Upgrade(item.entryId))
            price = row->Price;
    } else if (item.eType == ShopItemEnum::WEAPON) {
        if (const Weapon* row = data->GetWeaponBaseData(item.id)) price = row->Price;
    } else if (item.eType == ShopItemEnum::PASSIVE) {
        if (const Passive* row = data->GetPassiveData(item.id)) price = row->Price;
    } else if (const WeaponSlot* row = data->GetWeaponSlotData(item.id)) {
        price = row->Price;
    }
    // Rounded down after scaling: an index of 1.5 and a row price of 25 give 37.5, so 37. A
    // missing row leaves the price at 0.
    return FloorToInt(wavePriceIndex * static_cast<float>(price));
}

int32_t ShopStock::Price(int32_t index) const {
    // -1 marks a position without an offer, which keeps it apart from an offer whose price is 0.
    if (index < 0 || static_cast<size_t>(index) >= battleShopList.size()) return -1;
    return Price(battleShopList[static_cast<size_t>(index)]);
}

// --- Refresh --------------------------------------------------------------------------------------

void ShopStock::Refresh(bool checkLock, const ShopBuyer& buyer) {
    // Lock: the wave-end refresh keeps a locked stock as it is.
    if (checkLock && ShopLock) {
        // The lock is good for one wave end and is used up here. Returning at this point also
        // leaves the price index, the refresh cost and the refresh count as they were.
        ShopLock = false;
        return;
    }
    HeroLevelManager* level = buyer.level;
    HeroDataManager* data = HeroDataManager::Instance();
    // Checked before any member changes, so a failed refresh keeps the old stock and prices. The
    // hero, store, bag and styles may be missing; these two may not.
    if (!level || !data) {
        Log::Error("The battle shop cannot refresh without a battle manager and a data manager");
        return;
    }
    GameRecord* record = HeroLevelManager::CurrentGameRecord();
    const int32_t styleId = record ? record->styleId : 0;
    const int32_t wave = level->wave;
    // Waves count from 1 and the tables from 0: wave 5 reads index 4, and waves 0 and 1 both read
    // index 0.
    const size_t waveIndex = wave > 1 ? static_cast<size_t>(wave - 1) : 0;

    // Size: the recommended extra offer, at most once per wave break.
    RollContext ctx;
    ctx.level = level;
    ctx.data = data;
    ctx.wave = wave;
    ctx.target = kShopSize;
    // Without a selected style nothing can be recommended, so the chance is not even drawn.
    if (!recommended && styleId != 0) {
        int32_t rate = 0;
        if (waveIndex < level->RecommedRate.size())
            rate = level->RecommedRate[waveIndex];
        else
            Log::Errorf("Stage {}: ADBuy has no entry for wave {}; no recommended offer",
                        level->CurrentLevelId, wave);
        // The rate is in ten-thousandths: 2500 succeeds for the draws 0 to 2499, a quarter of
        // them.
        if (Util::Random(0, 10000) < rate) {
            // Set when the draw succeeds, not when the offer is found, so the chance is used up
            // even if the stock ends with three offers.
            recommended = true;
            ctx.target = kShopSize + 1;
        }
    }

    // Prices: this break's index, and the cost of the next refresh (single precision).
    if (waveIndex < level->WavePriceIndexes.size()) {
        // Stored in a member because Price scales every offer by it later; it also has to be set
        // before the refresh cost below is worked out.
        wavePriceIndex = level->WavePriceIndexes[waveIndex];
    } else {
        Log::Errorf("Stage {}: PriceIndex has no entry for wave {}; the last one is used",
                    level->CurrentLevelId, wave);
        wavePriceIndex = level->WavePriceIndexes.empty() ? 1.0f : level->WavePriceIndexes.back();
    }
    const Const& c = GameConst();
    // The two parts are rounded down separately. With index 1.5, cost 5, growth 5 and a count of
    // 1, both are 7.5, so the price is 7 + 7 = 14 and not 15.
    const float basePart = wavePriceIndex * static_cast<float>(c.BATTLE_SHOP_REFRESH_COST);
    const float growPart =
        wavePriceIndex * (c.BATTLE_SHOP_PRICE_GROW_BASE * static_cast<float>(_refreshCount));
    battleShopPrice = GameRecord::AddClamped(FloorToInt(basePart), FloorToInt(growPart));
    // Raised after the price is computed, so the first refresh after a reset sets a price without
    // growth and the next one adds one step. The check keeps the count from overflowing.
    if (_refreshCount < INT32_MAX) ++_refreshCount;

    // Set-up.
    static const std::vector<std::shared_ptr<CharacterWeapon>> kNoBag;
    static const FightStyles kNoStyle;
    ctx.hero = buyer.hero;
    ctx.store = buyer.store;
    ctx.bag = buyer.bag ? buyer.bag : &kNoBag;
    ctx.styles = buyer.styles ? buyer.styles : &kNoStyle;
    const std::vector<int32_t> noStages;
    const std::vector<int32_t>& unlocked = record ? record->unlockStageStates : noStages;
    const Stage* stage = data->GetCurrentLevelConfig();
    if (stage) {
        std::vector<int64_t> w;
        // A short list is still used: the weights that were read are kept and the others are 0;
        // only a warning is logged.
        if (!ReadWeights(stage->WaresWeight, 2, w))
            Log::Warningf("Stage {}: WaresWeight \"{}\" is not two numbers", stage->ID, stage->WaresWeight);
        ctx.waresA = w[0];
        ctx.waresB = w[1];
        if (!ReadWeights(stage->LvupWeight, 3, w))
            Log::Warningf("Stage {}: LvupWeight \"{}\" is not three numbers", stage->ID, stage->LvupWeight);
        ctx.lvBase = w[0];
        ctx.lvStep = w[1];
        ctx.lvCap = w[2];
    } else {
        // With all weights left at 0, each randomly rolled kind is a passive, since x is never
        // below 0 and always reaches 0. The upgrade chance is 0 as well, so upgrades then come
        // only from the passive limit.
        Log::Errorf("No Stage row {} for the battle shop's weights", level->CurrentLevelId);
    }
    // The hero's Player row carries the three wish texts. Without a hero or a row the pools are
    // used as they are.
    const Player* player = ctx.hero ? data->GetPlayerBaseData(ctx.hero->RoleID) : nullptr;

    ctx.newWeapons = data->GetBattleShopWeapons(unlocked);
    if (player) ApplyWish(ctx.newWeapons, player->WeaponWish, {"Player", player->ID, "WeaponWish"});
    for (int32_t id : data->GetBattleShopPassives(unlocked))
        if (!ctx.hero || !ctx.hero->GetPassives(id)) ctx.newPassives.push_back(id);
    if (player) ApplyWish(ctx.newPassives, player->PassiveWish, {"Player", player->ID, "PassiveWish"});
    ctx.slots = data->GetBattleShopSlots(unlocked);
    if (player) ApplyWish(ctx.slots, player->WeaponSlotWish, {"Player", player->ID, "WeaponSlotWish"});
    // Repeats are kept on purpose of the draw: each equipped copy is one more ticket. Slots with
    // 101 and 101 and a bag with 101 and 205 give {101, 101, 205}, so 101 is picked two times in
    // three.
    if (ctx.store)
        for (const auto& s : ctx.store->slots)
            if (s->weapon) ctx.weaponUpgrades.push_back(s->weapon->WeaponID());
    // A bag weapon enters only when its kind is not listed yet, so spare copies in the bag do not
    // raise its odds.
    for (const auto& w : *ctx.bag)
        if (w && !Contains(ctx.weaponUpgrades, w->WeaponID())) ctx.weaponUpgrades.push_back(w->WeaponID());
    if (ctx.hero)
        for (const auto& [id, entries] : ctx.hero->GetPassiveList()) ctx.passiveUpgrades.push_back(id);
    ctx.weaponKinds = WeaponKinds(ctx.store, *ctx.bag);
    ctx.passiveCount = ctx.hero ? ctx.hero->PassiveCount() : 0;

    // The old stock goes only now, after the early exits. From here on, a refresh stopped by the
    // attempt guard leaves the offers accepted so far.
    battleShopList.clear();

    // Fill.
    while (battleShopList.size() < ctx.target) {
        if (++ctx.attempts > kMaxRollAttempts) {
            Log::Error("死循环1");
            return;
        }
        // Asked again on each pass for the fourth offer, because a failed pass may have used up
        // the passive-upgrade roll and with it the last way to a recommended offer.
        if (battleShopList.size() >= static_cast<size_t>(kShopSize) && !CanRollRecommendedOffer(ctx)) break;
        ShopItemInfo info;
        // A roll with nothing to pick from costs one attempt, and the same position is rolled
        // again.
        if (!RollOffer(ctx, info)) continue;
        RollOutcome outcome = RollOutcome::Discarded;
        if (info.eType == ShopItemEnum::SLOT)
            outcome = PickSlot(ctx, info);
        else if (info.isUpgrade)
            outcome = PickUpgrade(ctx, info);
        else
            outcome = PickNew(ctx, info);
        // The counter is already past its limit, so another pass could not succeed. A discarded
        // offer just falls through to the next pass.
        if (outcome == RollOutcome::GuardHit) return;
        if (outcome == RollOutcome::Accepted) battleShopList.push_back(info);
    }
}

// Decides only the kind and the upgrade flag; the pick methods choose the id. False means that
// this combination cannot be filled. The position is the number of offers accepted so far, so a
// discarded pick does not move past a fixed position.
bool ShopStock::RollOffer(RollContext& ctx, ShopItemInfo& info) {
    const size_t n = battleShopList.size();
    const int32_t w = ctx.wave;
    // The first offers of the early breaks are fixed: two new weapons after wave 1, a new weapon
    // and a slot after waves 2 and 3.
    if (w <= 1 && n <= 1) {
        // The fixed branches leave isUpgrade false. The third offer of these breaks matches none
        // of them and is rolled at random.
        info.eType = ShopItemEnum::WEAPON;
    } else if (w <= 3 && n == 0) {
        info.eType = ShopItemEnum::WEAPON;
    } else if (w <= 3 && n == 1) {
        info.eType = ShopItemEnum::SLOT;
    } else {
        // The two weights are thresholds on one draw, not shares. With waresA 10 and waresB 70,
        // 0–9 is a slot, 10–69 a weapon and 70–99 a passive.
        const int32_t x = Util::Random(0, 100);
        if (x < ctx.waresA)
            info.eType = ShopItemEnum::SLOT;
        else if (x >= ctx.waresB)
            info.eType = ShopItemEnum::PASSIVE;
        else
            info.eType = ShopItemEnum::WEAPON;
        // What the hero owns of this kind shifts the upgrade chance by lvStep for each; slots
        // count as 0 and so use the base chance.
        const int64_t owned = info.eType == ShopItemEnum::WEAPON    ? ctx.weaponKinds
                              : info.eType == ShopItemEnum::PASSIVE ? ctx.passiveCount
                                                                    : 0;
        const int32_t y = Util::Random(1, 100);
        // y runs from 1 to 99 and the comparison is strict: a chance of 40 succeeds for 1–39, a
        // chance of 1 never, and 100 always.
        info.isUpgrade = y < ctx.Chance(owned);
        // At the limit a new passive could not land. This must precede the check below so that
        // forced upgrades also use up the single roll.
        if (info.eType == ShopItemEnum::PASSIVE && ctx.passiveCount >= HeroBattleShop::MAX_PASSIVE_CNT)
            info.isUpgrade = true;
        if (info.eType == ShopItemEnum::PASSIVE && info.isUpgrade) {
            // One passive-upgrade roll per refresh.
            if (ctx.passiveUpgradeTried) return false;
            // Marked before the pick, so a discarded pick uses it up too. At the passive limit,
            // every later passive roll then fails and the other kinds must fill the stock.
            ctx.passiveUpgradeTried = true;
        }
    }
    if (info.eType == ShopItemEnum::SLOT) return true;
    // Must name the same lists as PickNew and PickUpgrade: both index a random element without
    // checking, and rely on this test for a list that is not empty.
    const std::vector<int32_t>& candidates = info.eType == ShopItemEnum::WEAPON
                                                 ? (info.isUpgrade ? ctx.weaponUpgrades : ctx.newWeapons)
                                                 : (info.isUpgrade ? ctx.passiveUpgrades : ctx.newPassives);
    return !candidates.empty();
}

// Makes a single try. Anything that does not fit is discarded, and Refresh rolls a fresh kind
// instead of drawing again from the same pool.
ShopStock::RollOutcome ShopStock::PickNew(RollContext& ctx, ShopItemInfo& info) {
    if (++ctx.attempts > kMaxRollAttempts) {
        Log::Errorf("死循环2 type={} id={}", ShopItemEnumName(info.eType), info.id);
        return RollOutcome::GuardHit;
    }
    const bool weapon = info.eType == ShopItemEnum::WEAPON;
    const std::vector<int32_t>& candidates = weapon ? ctx.newWeapons : ctx.newPassives;
    // The exclusive upper bound keeps the index within 0 to size - 1, with equal odds for each
    // element.
    const int32_t id =
        candidates[static_cast<size_t>(Util::Random(0, static_cast<int32_t>(candidates.size())))];
    if (weapon) {
        const Weapon* row = ctx.data->GetWeaponBaseData(id);
        if (!row) return RollOutcome::Discarded;  // cannot be sold
        info.recommend = ctx.styles->WeaponRecommend(id, row->StyleAndBase);
    } else {
        if (!ctx.data->GetPassiveData(id)) return RollOutcome::Discarded;
        // A new passive is never recommended and therefore never becomes the fourth offer, which
        // is why CanRollRecommendedOffer does not look at new passives.
        info.recommend = false;
    }
    // The test runs on a copy so that info.id stays 0 until the offer is accepted. The upgrade
    // flag is compared too, so a new copy of a weapon may stand beside an upgrade for it.
    ShopItemInfo probe = info;
    probe.id = id;
    if (StockHas(probe, false)) return RollOutcome::Discarded;
    if (battleShopList.size() >= static_cast<size_t>(kShopSize) && !info.recommend)
        return RollOutcome::Discarded;
    info.id = id;
    return RollOutcome::Accepted;
}

// With compareEntry, two different entries for the same passive are distinct offers; without it,
// they would count as duplicates.
bool ShopStock::StockHas(const ShopItemInfo& item, bool compareEntry) const {
    for (const ShopItemInfo& o : battleShopList)
        if (compareEntry ? o.SameEntry(item) : o.SameItem(item)) return true;
    return false;
}

// Repeats PickSlot's row, MaxNum and duplicate checks without drawing. The two must agree: if this
// accepted a slot the loop refuses, the loop would run on until the attempt guard.
bool ShopStock::SlotAcceptable(const RollContext& ctx, int32_t slotId, bool isUpgrade) const {
    const WeaponSlot* row = ctx.data->GetWeaponSlotData(slotId);
    if (!row) return false;
    // MaxNum -1 means no limit. With a MaxNum of 2, a hero holding one such slot can still be
    // offered it, and a hero holding two cannot.
    if (row->MaxNum != -1 && FightStyles::SlotCount(ctx.store, slotId) >= row->MaxNum) return false;
    ShopItemInfo probe;
    probe.id = slotId;
    probe.eType = ShopItemEnum::SLOT;
    probe.isUpgrade = isUpgrade;
    return !StockHas(probe, false);
}

ShopStock::RollOutcome ShopStock::PickSlot(RollContext& ctx, ShopItemInfo& info) {
    const std::vector<int32_t>& candidates = ctx.slots;
    // Counted once before the loop, because the stock does not change until the accepted offer is
    // returned to Refresh.
    size_t slotOffers = 0;
    for (const ShopItemInfo& o : battleShopList)
        if (o.eType == ShopItemEnum::SLOT) ++slotOffers;
    std::optional<bool> anyAcceptable;
    while (true) {
        if (++ctx.attempts > kMaxRollAttempts) {
            Log::Errorf("死循环2 type={} id={}", ShopItemEnumName(info.eType), info.id);
            return RollOutcome::GuardHit;
        }
        if (candidates.empty()) continue;  // only the guard ends this
        if (slotOffers >= candidates.size()) return RollOutcome::Discarded;
        // Worked out on the first pass only; hero and stock stay the same during the loop. Once
        // one candidate is known to fit, drawing again after a refused one can succeed.
        if (!anyAcceptable) {
            anyAcceptable = std::any_of(candidates.begin(), candidates.end(),
                                        [&](int32_t id) { return SlotAcceptable(ctx, id, info.isUpgrade); });
        }
        if (!*anyAcceptable) return RollOutcome::Discarded;
        const int32_t id =
            candidates[static_cast<size_t>(Util::Random(0, static_cast<int32_t>(candidates.size())))];
        const WeaponSlot* row = ctx.data->GetWeaponSlotData(id);
        if (!row) continue;
        if (row->MaxNum != -1 && FightStyles::SlotCount(ctx.store, id) >= row->MaxNum) continue;
        info.recommend = ctx.styles->SlotRecommend(id, ctx.store);
        // For the fourth offer, one draw that is not recommended ends the pick, which lets Refresh
        // try another kind. A duplicate, tested below, only causes another draw.
        if (battleShopList.size() >= static_cast<size_t>(kShopSize) && !info.recommend)
            return RollOutcome::Discarded;
        ShopItemInfo probe = info;
        probe.id = id;
        if (StockHas(probe, false)) continue;
        info.id = id;
        return RollOutcome::Accepted;
    }
}

// Tells whether PickUpgrade's entry loop could accept this entry now. PickUpgrade asks before
// looping, and CanRollRecommendedOffer asks for whole lists of targets, so a rule changed in the
// loop has to change here too.
bool ShopStock::EntryAcceptable(const RollContext& ctx, const ShopItemInfo& info, int32_t itemId,
                                int32_t entryId, int32_t entryWeight) const {
    // An entry without positive weight does not raise the running total and so can never be drawn.
    if (entryWeight <= 0) return false;
    const Weapon_Passive_Upgrade* row = ctx.data->GetWeapon_Passive_Upgrade(entryId);
    if (!row) return false;
    // Only entries already taken can be at their limit: with MaxNum 3, a count of 2 passes and a
    // count of 3 does not.
    if (const EntryMap* taken = ctx.Taken(info.eType, itemId)) {
        auto it = taken->find(entryId);
        if (it != taken->end() && row->MaxNum != -1 && it->second >= row->MaxNum) return false;
    }
    ShopItemInfo probe = info;
    probe.id = itemId;
    probe.entryId = entryId;
    if (StockHas(probe, true)) return false;
    if (battleShopList.size() >= static_cast<size_t>(kShopSize) &&
        !ctx.styles->PassiveRecommend(itemId, row->StyleAndAddition, entryId))
        return false;
    return true;
}

// Picks in three steps: a weapon or passive the hero owns, then a weighted group from its upgrade
// text, then a weighted entry of that group. Only the last step is repeated; failures in the first
// two discard the offer.
ShopStock::RollOutcome ShopStock::PickUpgrade(RollContext& ctx, ShopItemInfo& info) {
    if (++ctx.attempts > kMaxRollAttempts) {
        Log::Errorf("死循环2 type={} id={}", ShopItemEnumName(info.eType), info.id);
        return RollOutcome::GuardHit;
    }
    const std::vector<int32_t>& candidates =
        info.eType == ShopItemEnum::WEAPON ? ctx.weaponUpgrades : ctx.passiveUpgrades;
    const int32_t id =
        candidates[static_cast<size_t>(Util::Random(0, static_cast<int32_t>(candidates.size())))];

    // The weighted group.
    const std::string* text = ctx.UpgradeText(info.eType, id);
    if (!text) return RollOutcome::Discarded;
    const std::vector<UpgradeGroup>& groups = ctx.Groups(*text);
    std::vector<PassiveRandomNode> groupNodes;
    int64_t total = 0;
    for (const UpgradeGroup& g : groups) {
        // Running totals turn weights into ranges: 30, 50 and 20 become 30, 80 and 100. A draw of
        // 45 takes the second group, the first whose total is greater. A group of weight 0 repeats
        // the total before it and is never first.
        total += g.weight;
        groupNodes.push_back({static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX)), {}});
    }
    // Also covers an empty group list, and keeps RandomBelow from getting a bound of 0.
    if (total <= 0) return RollOutcome::Discarded;
    const int32_t g = RandomBelow(total);
    const UpgradeGroup* group = nullptr;
    // groupNodes was filled in the order of groups, so one index serves both.
    for (size_t i = 0; i < groupNodes.size(); ++i) {
        if (groupNodes[i].weight > g) {
            group = &groups[i];
            break;
        }
    }
    if (!group) return RollOutcome::Discarded;

    // Its entries.
    std::vector<int32_t> entryTotals;
    // The same running totals for the entries, where `first` is the entry ID and `second` its
    // weight.
    int64_t entryTotal = 0;
    for (const IdPair& e : group->entries) {
        entryTotal += e.second;
        entryTotals.push_back(static_cast<int32_t>(std::clamp<int64_t>(entryTotal, INT32_MIN, INT32_MAX)));
    }

    // Give up on a stock that never fills.
    if (++ctx.attempts > kMaxRollAttempts) {
        Log::Errorf("死循环3 type={} id={}", ShopItemEnumName(info.eType), info.id);
        return RollOutcome::GuardHit;
    }
    int32_t duplicates = 0;
    // Besides avoiding a hopeless loop, this turns away a group whose weights are all 0 before it
    // is drawn from, since acceptance requires a positive weight.
    const bool anyAcceptable =
        std::any_of(group->entries.begin(), group->entries.end(),
                    [&](const IdPair& e) { return EntryAcceptable(ctx, info, id, e.first, e.second); });
    if (!anyAcceptable) return RollOutcome::Discarded;

    // The entry loop.
    const EntryMap* taken = ctx.Taken(info.eType, id);
    while (true) {
        // For weights 1 and 3 the totals are 1 and 4: a draw of 0 takes the first entry, 1 to 3
        // the second.
        const int32_t e = RandomBelow(entryTotal);
        int32_t entryId = 0;
        bool chosen = false;
        for (size_t i = 0; i < entryTotals.size(); ++i) {
            if (entryTotals[i] > e) {
                entryId = group->entries[i].first;
                chosen = true;
                break;
            }
        }
        if (!chosen) return RollOutcome::Discarded;
        const Weapon_Passive_Upgrade* row = ctx.data->GetWeapon_Passive_Upgrade(entryId);
        if (!row) return RollOutcome::Discarded;
        // Drawing an entry at its MaxNum discards the whole offer, even if others in the group
        // would fit. Duplicates, in contrast, are drawn again.
        if (taken) {
            auto it = taken->find(entryId);
            if (it != taken->end() && row->MaxNum != -1 && it->second >= row->MaxNum)
                return RollOutcome::Discarded;
        }
        // Filled in before the duplicate test because StockHas compares the entry ID. A later draw
        // overwrites the entry, and Refresh drops the record if the offer is discarded.
        info.id = id;
        info.entryId = entryId;
        const bool duplicate = StockHas(info, true);
        // This limit only writes to the log; the loop goes on, and the attempt guard is what
        // finally stops it.
        if (duplicate && ++duplicates > kMaxDuplicateEntryRolls)
            Log::Errorf("随机词条出错，可能是配置文件词条不够, randomNodes={}", group->entries.size());
        info.recommend = ctx.styles->PassiveRecommend(id, row->StyleAndAddition, entryId);
        // In the fourth position, an entry that is not recommended is drawn again within the same
        // group. The check before the loop has shown that a fitting one exists.
        if (!duplicate && (battleShopList.size() < static_cast<size_t>(kShopSize) || info.recommend))
            return RollOutcome::Accepted;
        if (++ctx.attempts > kMaxRollAttempts) {
            Log::Errorf("死循环3 type={} id={}", ShopItemEnumName(info.eType), info.id);
            return RollOutcome::GuardHit;
        }
    }
}

bool ShopStock::CanRollRecommendedOffer(RollContext& ctx) const {
    // The stock keeps its three offers while this is being asked, so only the passive-upgrade flag
    // can change the answer. It goes from false to true once, so the search runs at most twice in
    // a refresh.
    if (ctx.canRecommend && ctx.canRecommendFlag == ctx.passiveUpgradeTried) return *ctx.canRecommend;
    ctx.canRecommendFlag = ctx.passiveUpgradeTried;
    bool possible = false;
    // The fixed kinds of the early breaks play no part here, since they concern the first two
    // positions only.
    if (!ctx.styles->fightStyleList.empty()) {
        // Which kinds and flags a roll can give (x in [0, 100), y in [1, 100)).
        const bool slotKind = ctx.waresA > 0;
        // A passive needs an x that reaches both thresholds: 10 and 70 leave 70–99, while a waresB
        // of 100 leaves none.
        const bool passiveKind = std::max(ctx.waresA, ctx.waresB) < 100;
        // The weapon range lies between the thresholds, cut to 0–99. With both at 30 it is empty.
        const bool weaponKind = std::max<int64_t>(ctx.waresA, 0) < std::min<int64_t>(ctx.waresB, 100);
        // The smallest y is 1 and the test is y < chance, so an upgrade needs a chance of at least
        // 2.
        auto canUpgrade = [](int64_t chance) { return chance > 1; };
        // The largest y is 99, so a roll can miss the upgrade only while the chance is 99 or less.
        auto canBeNew = [](int64_t chance) { return chance <= 99; };
        const int64_t slotChance = ctx.Chance(0);
        const int64_t weaponChance = ctx.Chance(ctx.weaponKinds);
        const int64_t passiveChance = ctx.Chance(ctx.passiveCount);

        // Searches the targets' drawable groups and stops at the first entry that fits. With three
        // offers in stock, EntryAcceptable also demands the recommendation.
        auto anyEntry = [&](ShopItemEnum kind, const std::vector<int32_t>& targets) {
            ShopItemInfo probe;
            probe.eType = kind;
            probe.isUpgrade = true;
            for (int32_t id : targets) {
                const std::string* text = ctx.UpgradeText(kind, id);
                if (!text) continue;
                for (const UpgradeGroup& g : ctx.Groups(*text)) {
                    if (g.weight <= 0) continue;
                    for (const IdPair& e : g.entries)
                        if (EntryAcceptable(ctx, probe, id, e.first, e.second)) return true;
                }
            }
            return false;
        };

        if (slotKind && !ctx.slots.empty()) {
            size_t slotOffers = 0;
            for (const ShopItemInfo& o : battleShopList)
                if (o.eType == ShopItemEnum::SLOT) ++slotOffers;
            // The same cut-off as in PickSlot: with as many slot offers as candidates, that method
            // discards at once.
            if (slotOffers < ctx.slots.size()) {
                for (int32_t id : ctx.slots) {
                    if (!ctx.styles->SlotRecommend(id, ctx.store)) continue;
                    // A slot roll can carry either upgrade flag, and the duplicate test compares
                    // it, so each flag that can be rolled is tried.
                    if ((canUpgrade(slotChance) && SlotAcceptable(ctx, id, true)) ||
                        (canBeNew(slotChance) && SlotAcceptable(ctx, id, false))) {
                        possible = true;
                        break;
                    }
                }
            }
        }
        if (!possible && weaponKind && canBeNew(weaponChance)) {
            // The default record already is a new weapon offer, kind WEAPON without the upgrade
            // flag, so only the id has to be set.
            ShopItemInfo probe;
            for (int32_t id : ctx.newWeapons) {
                const Weapon* row = ctx.data->GetWeaponBaseData(id);
                probe.id = id;
                if (row && !StockHas(probe, false) && ctx.styles->WeaponRecommend(id, row->StyleAndBase)) {
                    possible = true;
                    break;
                }
            }
        }
        if (!possible && weaponKind && canUpgrade(weaponChance))
            possible = anyEntry(ShopItemEnum::WEAPON, ctx.weaponUpgrades);
        // Passives can only help as upgrades, and only while this refresh's single roll is unused.
        // At the passive limit the upgrade is forced, whatever the chance.
        if (!possible && passiveKind && !ctx.passiveUpgradeTried &&
            (canUpgrade(passiveChance) || ctx.passiveCount >= HeroBattleShop::MAX_PASSIVE_CNT))
            possible = anyEntry(ShopItemEnum::PASSIVE, ctx.passiveUpgrades);
    }
    // A negative answer is stored as well; the optional tells "not possible" from "not worked out
    // yet".
    ctx.canRecommend = possible;
    return possible;
}

}  // namespace cb
