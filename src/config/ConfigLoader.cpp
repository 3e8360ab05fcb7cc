/*
 * Fills the loader's tables from JSON text that a caller-supplied function hands out by table
 * name. Init wipes the object, then runs one LoadTable per table; each asks the provider for the
 * text, parses it and passes the document to ReadConfigTable, which fills the typed rows. The
 * first failure ends the chain and is kept in _lastError and _failedTable. FolderTableProvider
 * builds a provider that reads the texts from disk.
 */
#include "config/ConfigLoader.h"

#include "platform/log/Log.h"

#include <fstream>
#include <sstream>

namespace cb {

// Init spells the same names out again in its own calls, so a table that is added, renamed or
// moved must be changed in both places.
const std::array<const char*, 18> ConfigLoader::kTableNames = {"AccountLv",
                                                               "BattleDrop",
                                                               "BattleReward",
                                                               "Buff",
                                                               "Etc",
                                                               "FightingStyle",
                                                               "Language",
                                                               "Monster",
                                                               "MonsterGroup",
                                                               "Passive",
                                                               "Player",
                                                               "Stage",
                                                               "Support",
                                                               "Weapon",
                                                               "WeaponSlot",
                                                               "Weapon_Bullet",
                                                               "Weapon_Launcher",
                                                               "Weapon_Passive_Upgrade"};

// Row is deduced from the table argument. Each way of failing only fills `error`; the shared tail
// turns a non-empty error into the log line, the stored reason and the false result.
template <class Row>
bool ConfigLoader::LoadTable(const TableTextProvider& provider, const char* name, TableData<Row>& table) {
    // Calling an empty std::function would throw, so with no provider the first table, AccountLv,
    // is reported as missing instead.
    std::optional<std::string> text = provider ? provider(name) : std::nullopt;
    std::string error;
    if (!text) {
        error = std::string("table ") + name + " is missing";
    } else {
        // With exceptions off, malformed text gives a discarded value, which the branches below
        // sort into messages; empty text ends up as "not valid JSON".
        nlohmann::json document = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
        if (document.is_discarded() && !text->empty() && (*text)[0] == '!')
            error = std::string("table ") + name + " could not be deciphered (wrong key or IV?)";
        else if (document.is_discarded())
            error = std::string("table ") + name + " is not valid JSON";
        else
            ReadConfigTable(document, name, table, error);
    }
    if (error.empty()) return true;
    _lastError = error;
    _failedTable = name;
    Log::Errorf("config: {}", error);
    return false;
}

// Assigning a fresh object resets tables and error texts together, so a member added later is
// covered too.
void ConfigLoader::Clear() {
    *this = ConfigLoader();
}

bool ConfigLoader::Init(const TableTextProvider& provider) {
    Clear();
    // The order is fixed: a missing early table is reported before anything later is read.
    return LoadTable(provider, "AccountLv", m_AccountLvData) &&
           LoadTable(provider, "BattleDrop", m_BattleDropData) &&
           LoadTable(provider, "BattleReward", m_BattleRewardData) &&
           LoadTable(provider, "Buff", m_BuffData) && LoadTable(provider, "Etc", m_EtcData) &&
           LoadTable(provider, "FightingStyle", m_FightingStyleData) &&
           LoadTable(provider, "Language", m_LanguageData) && LoadTable(provider, "Monster", m_MonsterData) &&
           LoadTable(provider, "MonsterGroup", m_MonsterGroupData) &&
           LoadTable(provider, "Passive", m_PassiveData) && LoadTable(provider, "Player", m_PlayerData) &&
           LoadTable(provider, "Stage", m_StageData) && LoadTable(provider, "Support", m_SupportData) &&
           LoadTable(provider, "Weapon", m_WeaponData) &&
           LoadTable(provider, "WeaponSlot", m_WeaponSlotData) &&
           LoadTable(provider, "Weapon_Bullet", m_Weapon_BulletData) &&
           LoadTable(provider, "Weapon_Launcher", m_Weapon_LauncherData) &&
           LoadTable(provider, "Weapon_Passive_Upgrade", m_Weapon_Passive_UpgradeData);
}

// The lambda keeps its own copy of folder, so the provider can outlive the caller's string.
TableTextProvider FolderTableProvider(const std::string& folder) {
    return [folder](const std::string& name) -> std::optional<std::string> {
        // Table names are plain words; anything that could leave the folder names no table.
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
            name.find("..") != std::string::npos)
            return std::nullopt;
        std::ifstream in(folder + "/" + name + ".json", std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        // An empty file gives an empty text rather than nullopt, so it is reported as invalid
        // JSON, not as missing.
        text << in.rdbuf();
        if (in.bad()) return std::nullopt;
        return text.str();
    };
}

}  // namespace cb
