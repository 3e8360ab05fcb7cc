// One offer of the battle shop's stock and its kind.
#pragma once

#include <cstdint>

namespace cb {

// The kind of an offer.
enum class ShopItemEnum : int32_t {
    WEAPON = 0,   // a weapon: a new copy into the bag, or an upgrade entry for a weapon the hero carries
    PASSIVE = 1,  // a passive: new, or an upgrade entry for a passive the hero holds
    SLOT = 2,     // an additional weapon slot
};

// "WEAPON", "PASSIVE" or "SLOT" (the loop-guard messages name the kind this way).
const char* ShopItemEnumName(ShopItemEnum kind);

// One offer. A plain record: the stock keeps it in display order.
struct ShopItemInfo {
    // WEAPON: the Weapon row's WeaponID; PASSIVE: the Passive row's PassiveID; SLOT: the WeaponSlot
    // row's ID. 0 while the offer is being rolled.
    int32_t id = 0;
    ShopItemEnum eType = ShopItemEnum::WEAPON;
    // True: one upgrade entry (entryId) for the weapon or passive `id` the hero already owns.
    bool isUpgrade = false;
    // Upgrade offers: the Weapon_Passive_Upgrade row's ID; 0 for other offers.
    int32_t entryId = 0;
    // The offer was bought; it keeps its place in the stock so marked.
    bool sellout = false;
    // The offer fits the selected fight style (decided while rolling).
    bool recommend = false;

    void SellOut() { sellout = true; }

    // Same id, kind and upgrade flag (the duplicate rule for new items and slots).
    bool SameItem(const ShopItemInfo& o) const {
        return id == o.id && eType == o.eType && isUpgrade == o.isUpgrade;
    }
    // Same item and the same upgrade entry (the duplicate rule for upgrade entries).
    bool SameEntry(const ShopItemInfo& o) const { return SameItem(o) && entryId == o.entryId; }
};

}  // namespace cb
