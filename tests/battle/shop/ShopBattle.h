// A battle for the shop tests: an engine, the game manager (its start-up not run) with the
// constants, a data manager built from the game's own tables (a test may edit rows first), a
// battle manager with the stage's per-wave price indexes and recommendation chances, the hero with
// its weapon store, and the battle shop bound into them. The player record is saved to a real
// preference store in a temporary folder.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Const.h"
#include "app/HeroGameEvents.h"
#include "app/HeroGameManager.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/shop/HeroBattleShop.h"
#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "config/HeroDataManager.h"
#include "config/TableFixture.h"
#include "platform/app/Engine.h"
#include "platform/events/EventBus.h"
#include "record/GameRecord.h"
#include "record/LevelRecord.h"
#include "support/TempDir.h"

namespace cb::test {

// Every table of content/tables.
TableSet ContentTableSet();
// Edits the rows of one table of the set in place.
void EditRows(TableSet& tables, const std::string& table,
              const std::function<void(nlohmann::json& rows)>& edit);
// Edits the first row of `table` whose `key` equals `id`.
void EditRow(TableSet& tables, const std::string& table, const std::string& key, int64_t id,
             const std::function<void(nlohmann::json& row)>& edit);

class ShopWorld {
public:
    explicit ShopWorld(const TableSet& tables = ContentTableSet(), int32_t mapId = 1);
    ~ShopWorld();

    // The hero (already made by the constructor) and its store.
    HeroWeaponStore& store() { return *hero->weapons.Get(); }
    GameRecord& record() { return data->m_gameData; }
    LevelRecord& battle() { return data->m_record; }

    // The shop as it is after wave `w` has ended: the wave number, the battle record's wave, then
    // the wave-end hooks (count back to 0, recommendation cleared, refresh with the lock check).
    void EndWave(int32_t w);
    // Selects a fight style in the record and resolves it.
    void SelectStyle(int32_t styleId);

    // The WeaponIDs in the hero's slots, in row order (0 for an empty slot).
    std::vector<int32_t> SlotWeapons();
    std::vector<int32_t> SlotIds();
    std::vector<int32_t> BagWeapons();

    // Counts the game events of one type while the world lives.
    int EventCount(HeroGameEventTypes type) const;

    // The player record is kept in a real preference store in a temporary folder.
    TempDir folder;
    std::unique_ptr<PreferenceStore> prefs;
    Engine engine;
    HeroGameManager* game = nullptr;
    Const* constants = nullptr;
    HeroDataManager* data = nullptr;
    HeroLevelManager* level = nullptr;
    HeroBattleShop* shop = nullptr;
    HeroCharacter* hero = nullptr;
    std::vector<std::string> notices;  // texts of the notice bar

private:
    std::vector<HeroGameEventTypes> _events;
    Subscription _subscription;
};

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
std::string Describe(const std::vector<ShopItemInfo>& stock);

}  // namespace cb::test
