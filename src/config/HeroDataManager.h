// The game's data manager: owns the configuration tables and answers every lookup the game makes
// into them (by id, by second id, account level from experience, language texts with "%s" filling,
// the battle shop's base pools). It knows nothing of scenes; the run-long manager that owns it sets
// where the current stage id and the system language come from, and adds the player records.
//
// Lookups return a pointer to the row (nullptr = no row). Rows keep their file order and a lookup
// answers the first row with the key, like a scan in file order would; the rows live as long as the
// manager and never change after Init.
#pragma once

#include "app/SingleInstance.h"
#include "config/ConfigLoader.h"
#include "config/ConfigRows.h"
#include "platform/core/Component.h"
#include "platform/storage/PreferenceStore.h"
#include "record/GameRecord.h"
#include "record/LevelRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cb {

class HeroDataManager : public Component, public SingleInstance<HeroDataManager> {
public:
    HeroDataManager();
    ~HeroDataManager() override;
    HeroDataManager(const HeroDataManager&) = delete;
    HeroDataManager& operator=(const HeroDataManager&) = delete;

    // Reads every table through the provider. Does nothing when OK is already true. On success sets
    // OK; when a table is missing or broken, or holds a value out of its range (TableLimits), OK
    // stays false (logged, naming the table).
    // (The player records are created and loaded here too, once they exist.)
    // With a data folder it also opens the preference store there and loads the player record.
    bool Init(const TableTextProvider& provider);

    bool OK = false;
    std::unique_ptr<ConfigLoader> m_configLoader;

    using GameRecord = ::cb::GameRecord;
    using LevelRecord = ::cb::LevelRecord;
    using GuideEnum = ::cb::GuideEnum;

    // The player record (kept in the preference store) and the running battle's record.
    GameRecord m_gameData;
    LevelRecord m_record;
    // Where the preference store lives; set by start-up. Empty keeps the records in memory only
    // (tools and tests).
    std::string dataFolder;
    // What kept Init from completing: the table (with the row and field when one was at fault) or
    // the store that failed (empty when none did).
    std::string initError;
    // Whether initError is about a table (and not about the record store).
    bool initErrorInTables = false;

    // Where the game manager's current stage id (`MapID`) comes from; unset means no stage.
    std::function<int32_t()> CurrentMapId;

    // The system language by its name ("English", "ChineseSimplified", "ChineseTraditional", …) or
    // the language setting ("en", "zh"). Chinese texts are shown for ChineseSimplified,
    // ChineseTraditional and "zh"; English for everything else. English until set.
    void SetSystemLanguage(std::string_view name);
    bool UsesChineseText() const { return _chinese; }
    // Counts the times the language of the texts changed (texts on screen compare it to refresh).
    uint64_t languageVersion() const { return _languageVersion; }
    static bool IsChineseLanguage(std::string_view name);

    // --- Lookups by id ------------------------------------------------------------------------
    const Stage* GetCurrentLevelConfig() const;
    const Stage* GetLevelConfig(int32_t id) const;
    // All MonsterGroup rows of the current stage (or of `mapId`), in file order.
    std::vector<MonsterGroup> GetLevelRefreshConfig() const;
    std::vector<MonsterGroup> GetLevelRefreshConfig(int32_t mapId) const;
    const Monster* GetMonsterConfig(int64_t monsterId) const;
    const Buff* GetBuffConfig(int64_t buffId) const;
    const Player* GetPlayerBaseData(int32_t roleId) const;
    const Weapon* GetWeaponBaseData(int32_t weaponId) const;
    const WeaponSlot* GetWeaponSlotData(int32_t id) const;
    const Weapon_Launcher* GetWeapon_LauncherData(int32_t launcherId) const;
    const Weapon_Bullet* GetWeapon_BulletData(int32_t bulletId) const;
    const Weapon_Passive_Upgrade* GetWeapon_Passive_Upgrade(int32_t id) const;
    const FightingStyle* GetFightingStyleData(int32_t styleId) const;
    const Passive* GetPassiveData(int32_t passiveId) const;
    const Support* GetSupport(int32_t supportId, int32_t level) const;
    const BattleReward* GetBattleRewardData(int32_t id) const;
    const Etc* GetEtcData(int64_t id) const;

    // The AccountLv row of the experience total: the first row whose UpgradeExp exceeds `exp`, with
    // `preLevel` the row before it. No row when `exp` is beyond the last one; `preLevel` is then the
    // next-to-last row.
    const AccountLv* GetAccountLv(int32_t exp, const AccountLv*& preLevel) const;

    // The text of `id` in the current language. Without a list "%s" markers stay; with a list the
    // text is split at "%s" and piece k is followed by entry k of the list when there is one (so a
    // marker without an entry disappears and one entry beyond the markers is appended at the end).
    // An id without a Language row is written in decimal.
    std::string GetCurText(int32_t id) const;
    std::string GetCurText(int32_t id, const std::vector<std::string>& li) const;

    // The battle shop's pools: the Etc row's ids (1 weapons, 2 passives, 3 slots; zeros skipped), then
    // for every cleared stage of `unlockStageStates` (entries stage × 100 + waves reached, reached ≥
    // the stage's MaxPhase) that stage's UnlockWeapon / UnlockPassive / UnlockSlot ids. Repeats stay.
    std::vector<int32_t> GetBattleShopWeapons(const std::vector<int32_t>& unlockStageStates) const;
    std::vector<int32_t> GetBattleShopPassives(const std::vector<int32_t>& unlockStageStates) const;
    std::vector<int32_t> GetBattleShopSlots(const std::vector<int32_t>& unlockStageStates) const;

    // The language dictionary (low 32 bits of ID → row; a later row replaces an earlier one),
    // filled on the first text lookup.
    mutable std::unordered_map<int32_t, const Language*> language;

private:
    struct PairHash {
        size_t operator()(const std::pair<int64_t, int64_t>& p) const {
            return std::hash<int64_t>()(p.first) * 1000003u ^ std::hash<int64_t>()(p.second);
        }
    };

    bool LoadTables(const TableTextProvider& provider);
    void BuildIndexes();
    void ClearIndexes();
    std::vector<int32_t> ShopPool(int64_t etcId, std::string Stage::*unlockField, const char* fieldName,
                                  const std::vector<int32_t>& unlockStageStates) const;
    const std::string& PickText(const Language& row) const { return _chinese ? row.ZH : row.EN; }

    bool _chinese = false;
    uint64_t _languageVersion = 0;
    std::unique_ptr<PreferenceStore> _store;
    std::unordered_map<int64_t, const Stage*> _stages;
    std::unordered_map<int64_t, std::vector<const MonsterGroup*>> _groupsByMap;
    std::unordered_map<int64_t, const Monster*> _monsters;
    std::unordered_map<int64_t, const Buff*> _buffs;
    std::unordered_map<int64_t, const Player*> _players;
    std::unordered_map<int64_t, const Weapon*> _weapons;
    std::unordered_map<int64_t, const WeaponSlot*> _slots;
    std::unordered_map<int64_t, const Weapon_Launcher*> _launchers;
    std::unordered_map<int64_t, const Weapon_Bullet*> _bullets;
    std::unordered_map<int64_t, const Weapon_Passive_Upgrade*> _upgrades;
    std::unordered_map<int64_t, const FightingStyle*> _styles;
    std::unordered_map<int64_t, const Passive*> _passives;
    std::unordered_map<std::pair<int64_t, int64_t>, const Support*, PairHash> _supports;
    std::unordered_map<int64_t, const BattleReward*> _rewards;
    std::unordered_map<int64_t, const Etc*> _etc;
};

}  // namespace cb
