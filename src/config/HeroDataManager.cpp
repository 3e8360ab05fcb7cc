/*
 * Loads the configuration tables and the player record once, then answers lookups through hash
 * maps from a key to a row. Init opens the record store when a data folder is set, has LoadTables
 * read and range-check the tables, and sets OK last. The maps hold plain pointers into the vectors
 * of m_configLoader, so they are rebuilt after a successful load and emptied after a failed one.
 * Texts and account levels read the loader's rows directly, the texts through a dictionary filled
 * on first use.
 */
#include "config/HeroDataManager.h"

#include "platform/log/Log.h"
#include "record/PlayerStore.h"

#include "config/TableLimits.h"
#include "config/TableText.h"

namespace cb {

namespace {

// First row wins: later rows with the same key are never answered, as a scan in file order would.
template <class Key, class Row, class Map>
void IndexFirst(Map& map, const std::vector<Row>& rows, Key Row::*key) {
    map.clear();
    map.reserve(rows.size());
    // emplace leaves an existing key alone, which makes the first row win: IDs 5, 7, 5 give two
    // entries, with 5 pointing at the first row. The stored addresses are those of the vector's
    // elements, so rows must not be added or moved afterwards.
    for (const Row& row : rows) map.emplace(row.*key, &row);
}

template <class Map>
auto Find(const Map& map, int64_t key) -> typename Map::mapped_type {
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

}  // namespace

HeroDataManager::HeroDataManager() {
    ClaimInstance(this);
}
HeroDataManager::~HeroDataManager() = default;

// A failed call can be repeated: OK stays false and the error fields are reset at the start of the
// next try.
bool HeroDataManager::Init(const TableTextProvider& provider) {
    if (OK) return true;
    initError.clear();
    initErrorInTables = false;
    if (!dataFolder.empty()) {
        std::string error;
        // The store comes before the tables, so a failure here leaves initErrorInTables false and
        // the tables unread.
        _store = OpenPlayerStore(dataFolder, &error);
        if (!_store) {
            initError = "the player record store (" + error + ")";
            return false;
        }
        m_gameData.SetStore(_store.get());
    }
    if (!LoadTables(provider)) {
        initErrorInTables = true;
        return false;
    }
    m_record.Clear();
    // A failed save is only logged and Init still succeeds. Without a store the record is not
    // loaded at all.
    if (_store && !m_gameData.Load()) Log::Error("The player record could not be saved after loading");
    OK = true;
    return true;
}

bool HeroDataManager::LoadTables(const TableTextProvider& provider) {
    if (!m_configLoader) m_configLoader = std::make_unique<ConfigLoader>();
    // The dictionary points into rows that the loader is about to fill anew, and GetCurText
    // refills it only when it is empty.
    language.clear();
    if (!m_configLoader->Init(provider)) {
        initError = m_configLoader->LastError();
        ClearIndexes();
        return false;
    }
    // Values the game keeps in narrower types, counts and times: checked once, here.
    if (std::string error; !TableLimits::Check(*m_configLoader, error)) {
        Log::Errorf("config: {}", error);
        initError = error;
        ClearIndexes();
        return false;
    }
    // Only now are the row vectors final, so the addresses of their elements can be stored.
    BuildIndexes();
    return true;
}

void HeroDataManager::ClearIndexes() {
    _stages.clear();
    _groupsByMap.clear();
    _monsters.clear();
    _buffs.clear();
    _players.clear();
    _weapons.clear();
    _slots.clear();
    _launchers.clear();
    _bullets.clear();
    _upgrades.clear();
    _styles.clear();
    _passives.clear();
    _supports.clear();
    _rewards.clear();
    _etc.clear();
}

void HeroDataManager::BuildIndexes() {
    const ConfigLoader& c = *m_configLoader;
    IndexFirst(_stages, c.m_StageData.Data, &Stage::ID);
    IndexFirst(_monsters, c.m_MonsterData.Data, &Monster::MonsterID);
    IndexFirst(_buffs, c.m_BuffData.Data, &Buff::ID);
    IndexFirst(_players, c.m_PlayerData.Data, &Player::RoleID);
    IndexFirst(_weapons, c.m_WeaponData.Data, &Weapon::WeaponID);
    IndexFirst(_slots, c.m_WeaponSlotData.Data, &WeaponSlot::ID);
    IndexFirst(_launchers, c.m_Weapon_LauncherData.Data, &Weapon_Launcher::LauncherID);
    IndexFirst(_bullets, c.m_Weapon_BulletData.Data, &Weapon_Bullet::BulletID);
    IndexFirst(_upgrades, c.m_Weapon_Passive_UpgradeData.Data, &Weapon_Passive_Upgrade::ID);
    IndexFirst(_styles, c.m_FightingStyleData.Data, &FightingStyle::ID);
    IndexFirst(_passives, c.m_PassiveData.Data, &Passive::PassiveID);
    IndexFirst(_rewards, c.m_BattleRewardData.Data, &BattleReward::ID);
    IndexFirst(_etc, c.m_EtcData.Data, &Etc::ID);
    // IndexFirst takes one key column, but this table needs the pair of SupportID and Lv. emplace
    // keeps the first row of a repeated pair.
    _supports.clear();
    for (const Support& row : c.m_SupportData.Data)
        _supports.emplace(std::make_pair(row.SupportID, row.Lv), &row);
    // Here repeated keys are wanted: operator[] starts an empty list for a new MapID and its rows
    // are appended in file order.
    _groupsByMap.clear();
    for (const MonsterGroup& row : c.m_MonsterGroupData.Data) _groupsByMap[row.MapID].push_back(&row);
}

bool HeroDataManager::IsChineseLanguage(std::string_view name) {
    return name == "ChineseSimplified" || name == "ChineseTraditional" || name == "zh";
}

void HeroDataManager::SetSystemLanguage(std::string_view name) {
    const bool chinese = IsChineseLanguage(name);
    // Only a switch between Chinese and other counts: going from "ChineseSimplified" to "zh" shows
    // the same column and leaves the version alone.
    if (chinese != _chinese) ++_languageVersion;
    _chinese = chinese;
}

const Stage* HeroDataManager::GetCurrentLevelConfig() const {
    // Calling an empty std::function would throw, so an unset source is answered as no stage.
    if (!CurrentMapId) return nullptr;
    return GetLevelConfig(CurrentMapId());
}

const Stage* HeroDataManager::GetLevelConfig(int32_t id) const {
    return Find(_stages, id);
}

std::vector<MonsterGroup> HeroDataManager::GetLevelRefreshConfig() const {
    if (!CurrentMapId) return {};
    return GetLevelRefreshConfig(CurrentMapId());
}

std::vector<MonsterGroup> HeroDataManager::GetLevelRefreshConfig(int32_t mapId) const {
    std::vector<MonsterGroup> rows;
    auto it = _groupsByMap.find(mapId);
    if (it == _groupsByMap.end()) return rows;
    rows.reserve(it->second.size());
    for (const MonsterGroup* row : it->second) rows.push_back(*row);
    return rows;
}

const Monster* HeroDataManager::GetMonsterConfig(int64_t monsterId) const {
    return Find(_monsters, monsterId);
}
const Buff* HeroDataManager::GetBuffConfig(int64_t buffId) const {
    return Find(_buffs, buffId);
}
const Player* HeroDataManager::GetPlayerBaseData(int32_t roleId) const {
    return Find(_players, roleId);
}
const Weapon* HeroDataManager::GetWeaponBaseData(int32_t weaponId) const {
    return Find(_weapons, weaponId);
}
const WeaponSlot* HeroDataManager::GetWeaponSlotData(int32_t id) const {
    return Find(_slots, id);
}
const Weapon_Launcher* HeroDataManager::GetWeapon_LauncherData(int32_t launcherId) const {
    return Find(_launchers, launcherId);
}
const Weapon_Bullet* HeroDataManager::GetWeapon_BulletData(int32_t bulletId) const {
    return Find(_bullets, bulletId);
}
const Weapon_Passive_Upgrade* HeroDataManager::GetWeapon_Passive_Upgrade(int32_t id) const {
    return Find(_upgrades, id);
}
const FightingStyle* HeroDataManager::GetFightingStyleData(int32_t styleId) const {
    return Find(_styles, styleId);
}
const Passive* HeroDataManager::GetPassiveData(int32_t passiveId) const {
    return Find(_passives, passiveId);
}
const BattleReward* HeroDataManager::GetBattleRewardData(int32_t id) const {
    return Find(_rewards, id);
}
const Etc* HeroDataManager::GetEtcData(int64_t id) const {
    return Find(_etc, id);
}

const Support* HeroDataManager::GetSupport(int32_t supportId, int32_t level) const {
    auto it = _supports.find({supportId, level});
    return it == _supports.end() ? nullptr : it->second;
}

// Scans in file order and stops at the first UpgradeExp above exp, so the values must rise for the
// result to be the level. With 100, 300, 600: exp 50 gives the first row and no preLevel, exp 300
// gives the third row with preLevel at the second, and exp 600 gives nullptr with preLevel at the
// second.
const AccountLv* HeroDataManager::GetAccountLv(int32_t exp, const AccountLv*& preLevel) const {
    preLevel = nullptr;
    if (!m_configLoader) return nullptr;
    const std::vector<AccountLv>& rows = m_configLoader->m_AccountLvData.Data;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) preLevel = &rows[i - 1];
        if (exp < rows[i].UpgradeExp) return &rows[i];
    }
    return nullptr;
}

std::string HeroDataManager::GetCurText(int32_t id) const {
    if (!m_configLoader) return std::to_string(id);
    if (language.empty()) {
        // Assignment lets a later row win, unlike IndexFirst. The casts keep the low 32 bits of
        // ID: 4294967301, which is 2^32 + 5, is stored under 5.
        for (const Language& row : m_configLoader->m_LanguageData.Data)
            language[static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(row.ID)))] = &row;
    }
    auto it = language.find(id);
    if (it == language.end()) return std::to_string(id);
    return PickText(*it->second);
}

std::string HeroDataManager::GetCurText(int32_t id, const std::vector<std::string>& li) const {
    std::string text = GetCurText(id);
    // Splitting first means that a "%s" inside an entry is not filled in turn. "HP %s/%s!" splits
    // into "HP ", "/" and "!"; the list {"5"} makes "HP 5/!", and {"5", "9", "x", "y"} makes "HP
    // 5/9!x", where "y" is dropped.
    std::vector<std::string> pieces = SplitText(text, std::string_view("%s"));
    std::string result;
    for (size_t k = 0; k < pieces.size(); ++k) {
        result += pieces[k];
        if (k < li.size()) result += li[k];
    }
    return result;
}

// unlockField and fieldName must mean the same column, as fieldName serves only the log message. A
// missing Etc row still lets the stage unlocks through, while an unreadable id list ends the
// method: in Etc with an empty pool, in Stage with the ids gathered up to then.
std::vector<int32_t> HeroDataManager::ShopPool(int64_t etcId, std::string Stage::*unlockField,
                                               const char* fieldName,
                                               const std::vector<int32_t>& unlockStageStates) const {
    std::vector<int32_t> pool;
    const Etc* etc = GetEtcData(etcId);
    if (!etc) {
        Log::Warningf("config: no Etc row {}: the battle shop has no base pool", etcId);
    } else {
        auto ids = ReadIdList(etc->Value, true);
        if (!ids) {
            Log::Errorf("config: table Etc, ID {}, field Value: \"{}\" is not an id list", etcId, etc->Value);
            return pool;
        }
        pool = std::move(*ids);
    }
    for (int32_t state : unlockStageStates) {
        const Stage* stage = GetLevelConfig(state / 100);
        // State 1203 splits into stage 12 and 3 waves reached, which counts when MaxPhase is 3 or
        // less. The split holds for wave counts up to 99; 100 would carry into the stage id.
        if (!stage || state % 100 < stage->MaxPhase) continue;
        auto ids = ReadIdList(stage->*unlockField, true);
        if (!ids) {
            Log::Errorf("config: table Stage, ID {}, field {}: \"{}\" is not an id list", stage->ID,
                        fieldName, stage->*unlockField);
            return pool;
        }
        pool.insert(pool.end(), ids->begin(), ids->end());
    }
    return pool;
}

std::vector<int32_t> HeroDataManager::GetBattleShopWeapons(
    const std::vector<int32_t>& unlockStageStates) const {
    return ShopPool(1, &Stage::UnlockWeapon, "UnlockWeapon", unlockStageStates);
}

std::vector<int32_t> HeroDataManager::GetBattleShopPassives(
    const std::vector<int32_t>& unlockStageStates) const {
    return ShopPool(2, &Stage::UnlockPassive, "UnlockPassive", unlockStageStates);
}

std::vector<int32_t> HeroDataManager::GetBattleShopSlots(
    const std::vector<int32_t>& unlockStageStates) const {
    return ShopPool(3, &Stage::UnlockSlot, "UnlockSlot", unlockStageStates);
}

}  // namespace cb
