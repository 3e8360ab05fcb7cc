// The battle shop's stock between waves: the offers (three, sometimes a fourth recommended one at
// position 3), the cost of the next refresh and the refreshes done in this wave break, the price
// index of the break, the lock that carries a stock over a wave break and the sold-out marks.
// A refresh reads the battle through a ShopBuyer: the wave and the stage's price and
// recommendation lists, the hero, its weapon store and bag, and the resolved fight style.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/shop/ShopItemInfo.h"

namespace cb {

class CharacterWeapon;
class FightStyles;
class HeroCharacter;
class HeroLevelManager;
class HeroWeaponStore;

// What a refresh reads of the battle.
struct ShopBuyer {
    HeroLevelManager* level = nullptr;
    HeroCharacter* hero = nullptr;
    HeroWeaponStore* store = nullptr;
    const std::vector<std::shared_ptr<CharacterWeapon>>* bag = nullptr;
    const FightStyles* styles = nullptr;
};

class ShopStock {
public:
    // Offers of an ordinary stock; the recommended extra offer goes at this position.
    static constexpr int32_t kShopSize = 3;
    static constexpr int32_t kRecommendedIndex = 3;
    // One attempt counter bounds a whole refresh (fill, pick and entry loops together).
    static constexpr int32_t kMaxRollAttempts = 500000;
    // Duplicate entry rolls for one upgrade offer beyond which each further one is reported.
    static constexpr int32_t kMaxDuplicateEntryRolls = 10;

    // A node of a cumulative weight table used while rolling upgrade entries: `weight` is the
    // running total up to and including this node; `content` the group's entries (a group node) or
    // the one entry id (an entry node).
    struct PassiveRandomNode {
        int32_t weight = 0;
        std::vector<std::string> content;
    };

    std::vector<ShopItemInfo> battleShopList;  // display order; position 3 only for the extra offer
    int32_t battleShopPrice = 0;               // gold the next refresh costs
    float wavePriceIndex = 0;                  // price multiplier of the current wave break
    bool ShopLock = false;                     // keep the stock over the next wave break
    bool recommended = false;                  // the extra-offer roll succeeded in this wave break

    // Rebuilds the stock. With checkLock and the lock set, only the lock is cleared (stock, marks,
    // price index, refresh price and `recommended` stay).
    void Refresh(bool checkLock, const ShopBuyer& buyer);
    // The wave end's refresh: `recommended` cleared, then Refresh(true).
    void RefreshForWaveBreak(const ShopBuyer& buyer);
    // Marks the offer at `index` sold out (nothing for a position without an offer).
    void SetSellOut(int32_t index);
    // Refreshes done in the current wave break.
    int32_t RefreshCount() const { return _refreshCount; }
    void ResetRefreshCount() { _refreshCount = 0; }

    // The gold an offer costs: ⌊wavePriceIndex × Price⌋ in single precision, Price from the Weapon
    // (new weapon), Passive (new passive), WeaponSlot (slot) or Weapon_Passive_Upgrade row entryId
    // (any upgrade). 0 when the row is missing. The index form answers -1 without an offer there.
    int32_t Price(const ShopItemInfo& item) const;
    int32_t Price(int32_t index) const;

    // Distinct WeaponIDs among the weapons in the slots of `store` and in `bag`.
    static int32_t WeaponKinds(const HeroWeaponStore* store,
                               const std::vector<std::shared_ptr<CharacterWeapon>>& bag);

private:
    struct RollContext;
    enum class RollOutcome { Accepted, Discarded, GuardHit };

    bool RollOffer(RollContext& ctx, ShopItemInfo& info);
    RollOutcome PickSlot(RollContext& ctx, ShopItemInfo& info);
    RollOutcome PickNew(RollContext& ctx, ShopItemInfo& info);
    RollOutcome PickUpgrade(RollContext& ctx, ShopItemInfo& info);
    bool CanRollRecommendedOffer(RollContext& ctx) const;
    bool EntryAcceptable(const RollContext& ctx, const ShopItemInfo& info, int32_t itemId, int32_t entryId,
                         int32_t entryWeight) const;
    bool SlotAcceptable(const RollContext& ctx, int32_t slotId, bool isUpgrade) const;
    bool StockHas(const ShopItemInfo& item, bool compareEntry) const;

    int32_t _refreshCount = 0;
};

}  // namespace cb
