/*
 * Builds the world the shop tests play in and gives them short ways to drive it and read it back.
 * The table helpers load the game's JSON tables as text and let a test change rows, which has to
 * happen before ShopWorld passes the set to its data manager. The constructor sets up managers and
 * record first, then the level from the loaded stage row, and last the hero. EndWave plays a
 * wave's end through the level's hooks, and the readers turn slots, bag and recorded events into
 * plain values to compare.
 */
#include "battle/shop/ShopFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "battle/characters/CharacterLinks.h"
#include "battle/weapons/WeaponStoreLinks.h"
#include "config/ConfigLoader.h"
#include "config/TableText.h"
#include "record/PlayerStore.h"

namespace cb::test {

TableSet ContentTableSet() {
    TableSet set;
    for (const char* name : ConfigLoader::kTableNames) {
        std::filesystem::path p =
            std::filesystem::path(CB_SOURCE_DIR) / "content" / "tables" / (std::string(name) + ".json");
        std::ifstream in(p, std::ios::binary);
        // A table without a file is left out silently; it shows up later, for example when
        // EditRows asks for it and at() throws.
        if (!in) continue;
        std::stringstream s;
        s << in.rdbuf();
        set.Set(name, s.str());
    }
    return set;
}

void EditRows(TableSet& tables, const std::string& table,
              const std::function<void(nlohmann::json& rows)>& edit) {
    nlohmann::json doc = nlohmann::json::parse(tables.texts.at(table));
    edit(doc["Data"]);
    tables.Set(table, doc.dump());
}

void EditRow(TableSet& tables, const std::string& table, const std::string& key, int64_t id,
             const std::function<void(nlohmann::json& row)>& edit) {
    bool found = false;
    EditRows(tables, table, [&](nlohmann::json& rows) {
        for (auto& row : rows) {
            // A row without the key reads as -1, so it matches no ordinary id. Only the first
            // matching row is edited.
            if (row.value(key, int64_t{-1}) == id) {
                edit(row);
                found = true;
                return;
            }
        }
    });
    // Without this check a mistyped id would leave the tables unchanged and the test would run on
    // the wrong data.
    EXPECT_TRUE(found) << table << " has no row with " << key << " " << id;
}

ShopWorld::ShopWorld(const TableSet& tables, int32_t mapId) {
    HeroWeaponStore::Install();
    _subscription = engine.events.Subscribe<HeroGameEvents>(
        [this](const HeroGameEvents& e) { _events.push_back(e.EventType); });

    GameObject* managers = engine.world.CreateObject("Managers");
    engine.world.DontDestroyOnLoad(managers);
    data = managers->AddComponent<HeroDataManager>();
    // EXPECT, because googletest's fatal checks cannot be used in a constructor; building goes on
    // after a failure.
    EXPECT_TRUE(data->Init(tables.Provider()));
    constants = managers->AddComponent<Const>();
    game = managers->AddComponent<HeroGameManager>();
    game->SetEnabled(false);  // its start-up is not run here
    game->_const = Ref<Const>(constants);
    game->HeroID = 1;
    game->MapID = mapId;
    game->ShareCurrentStage(*data);  // as entering the battle does
    prefs = OpenPlayerStore(folder.Path());
    EXPECT_NE(prefs, nullptr);
    record().SetStore(prefs.get());
    record().gameCount = 1;
    record().unlockStageStates = {mapId * 100};

    GameObject* levelObj = engine.world.CreateObject("HeroLevelManager");
    level = levelObj->AddComponent<HeroLevelManager>();
    level->CurrentLevelId = mapId;
    if (const Stage* stage = data->GetLevelConfig(mapId)) {
        // The table holds ten-thousandths, so 12500 becomes 1.25. A list that cannot be read
        // counts as empty.
        for (int64_t v : ReadInt64BarList(stage->PriceIndex).value_or(std::vector<int64_t>{}))
            level->WavePriceIndexes.push_back(static_cast<float>(v) / 10000.0f);
        level->RecommedRate = ReadIntBarList(stage->ADBuy).value_or(std::vector<int32_t>{});
        level->WaveTimes.assign(level->WavePriceIndexes.size(), 30);
    }
    level->ShowNotice = [this](const std::string& text) { notices.push_back(text); };
    shop = levelObj->AddComponent<HeroBattleShop>();

    GameObject* heroObj = engine.world.CreateObject("Hero");
    hero = heroObj->AddComponent<HeroCharacter>();
    hero->CharacterType = HeroCharacterType::Player;
    hero->Init();
    level->_character = Ref<HeroCharacter>(hero);
    EXPECT_NE(hero->weapons.Get(), nullptr);
}

ShopWorld::~ShopWorld() {
    // Runs before the members are destroyed, so objects going down can still reach the record
    // store and the lists their callbacks write to.
    engine.world.DestroyAll();
}

void ShopWorld::EndWave(int32_t w) {
    level->wave = w;
    // Level 1 after wave 1 gives 1 * 100 + 1 + 1 = 102.
    battle().stage = level->CurrentLevelId * 100 + w + 1;
    ASSERT_TRUE(level->ResetShopRefreshCount);
    ASSERT_TRUE(level->RefreshShopForWaveBreak);
    // The count is reset first, so the new stock's refresh does not start from the last wave's
    // count.
    level->ResetShopRefreshCount();
    level->RefreshShopForWaveBreak();
}

void ShopWorld::SelectStyle(int32_t styleId) {
    shop->SelectFightStyle(styleId);
}

std::vector<int32_t> ShopWorld::SlotWeapons() {
    std::vector<int32_t> out;
    // An empty slot is written as 0, which keeps positions in the result equal to slot positions.
    for (const auto& s : store().slots) out.push_back(s->weapon ? s->weapon->WeaponID() : 0);
    return out;
}

std::vector<int32_t> ShopWorld::SlotIds() {
    std::vector<int32_t> out;
    for (const auto& s : store().slots) out.push_back(static_cast<int32_t>(s->_data.ID));
    return out;
}

std::vector<int32_t> ShopWorld::BagWeapons() {
    std::vector<int32_t> out;
    for (const auto& w : shop->weaponBag) out.push_back(w->WeaponID());
    return out;
}

int ShopWorld::EventCount(HeroGameEventTypes type) const {
    int n = 0;
    for (HeroGameEventTypes t : _events)
        if (t == type) ++n;
    return n;
}

std::string Describe(const std::vector<ShopItemInfo>& stock) {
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
