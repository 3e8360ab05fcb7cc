// Holds the eighteen game tables, read once at start-up from a text provider (the resource archive
// in the game, a folder or inline texts in tools and tests). Nothing changes the tables afterwards.
#pragma once

#include "config/ConfigRows.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace cb {

// Hands out the text of the table asset of that name, or nothing when there is none.
using TableTextProvider = std::function<std::optional<std::string>(const std::string& name)>;

class ConfigLoader {
public:
    // The table names in the order Init reads them.
    static const std::array<const char*, 18> kTableNames;

    // Reads every table in order. Stops at the first table that is missing or broken: logs an error
    // naming it, keeps the reason in LastError(), leaves that and later tables empty, returns false.
    // A text that still begins with "!" is an enciphered table that could not be deciphered.
    bool Init(const TableTextProvider& provider);

    // Why the last Init failed (empty after a successful one).
    const std::string& LastError() const { return _lastError; }
    // The table that made the last Init fail (empty after a successful one).
    const std::string& FailedTable() const { return _failedTable; }

    AccountLvData m_AccountLvData;
    BattleDropData m_BattleDropData;
    BattleRewardData m_BattleRewardData;
    BuffData m_BuffData;
    EtcData m_EtcData;
    FightingStyleData m_FightingStyleData;
    LanguageData m_LanguageData;
    MonsterData m_MonsterData;
    MonsterGroupData m_MonsterGroupData;
    PassiveData m_PassiveData;
    PlayerData m_PlayerData;
    StageData m_StageData;
    SupportData m_SupportData;
    WeaponData m_WeaponData;
    WeaponSlotData m_WeaponSlotData;
    Weapon_BulletData m_Weapon_BulletData;
    Weapon_LauncherData m_Weapon_LauncherData;
    Weapon_Passive_UpgradeData m_Weapon_Passive_UpgradeData;

private:
    template <class Row>
    bool LoadTable(const TableTextProvider& provider, const char* name, TableData<Row>& table);
    void Clear();

    std::string _lastError;
    std::string _failedTable;
};

// A provider that reads "<folder>/<name>.json" (the content/tables layout).
TableTextProvider FolderTableProvider(const std::string& folder);

}  // namespace cb
