// The shop tests' battle: the game manager (its start-up does not run, the routines it is asked to
// start do, as ending the battle needs) with the constants, a data manager built from the game's
// own tables (a test may edit rows first), the player record saved to a real preference store in a
// temporary folder, a battle manager on stage `mapId` with the stage's per-wave price indexes and
// recommendation chances, the battle shop bound into it, and the hero with its weapon store.
#pragma once

#include <string>
#include <vector>

#include "battle/shop/HeroBattleShop.h"
#include "support/BattleWorld.h"

namespace cb::test {

inline BattleSetup ShopBattle(const BattleTables& tables = BattleTables::Content(), int32_t mapId = 1) {
    BattleSetup s;
    s.weaponStore = true;
    s.tables = tables.Provider();
    s.gameManager = GameManagerHold::Disabled;
    s.mapId = mapId;
    s.recordStore = true;
    s.level = true;
    s.levelId = mapId;
    s.shop = true;
    s.plainHero = true;
    return s;
}

// Short names for offers.
inline bool IsNewWeapon(const ShopItemInfo& i) {
    return i.eType == ShopItemEnum::WEAPON && !i.isUpgrade;
}
inline bool IsNewPassive(const ShopItemInfo& i) {
    return i.eType == ShopItemEnum::PASSIVE && !i.isUpgrade;
}
inline bool IsSlot(const ShopItemInfo& i) {
    return i.eType == ShopItemEnum::SLOT;
}
// The offers in one line ("WEAPON:10100 SLOT+:5001 ..."), for failure messages.
inline std::string Describe(const std::vector<ShopItemInfo>& stock) {
    std::string out;
    for (const ShopItemInfo& i : stock) {
        out += std::string(ShopItemEnumName(i.eType)) + (i.isUpgrade ? "+" : "") + ":" + std::to_string(i.id);
        if (i.entryId) out += "/" + std::to_string(i.entryId);
        if (i.recommend) out += "(r)";
        out += " ";
    }
    return out;
}

}  // namespace cb::test
