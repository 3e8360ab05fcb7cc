/*
 * Builds a battle held in its preparation state and gives tests short calls to arrange, operate
 * and read it. The constructor sets the map source, game object and record store before loading
 * the scene, then takes its pointers from the running level. SetRow writes straight to the stores
 * and redraws, while the gesture calls go through the driver and wait in Settle. The readers look
 * at the stores, so they show what a gesture changed rather than what is drawn.
 */
#include "ui/battle/PrepareBattle.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/Const.h"
#include "app/HeroGameManager.h"
#include "battle/characters/CharacterLinks.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/weapons/CharacterWeapon.h"
#include "battle/weapons/CharacterWeaponSlot.h"
#include "pathgrid/LevelTilemap.h"
#include "platform/core/Transform.h"
#include "platform/random/Random.h"
#include "support/ContentSources.h"

namespace cb::test {

PrepareBattle::PrepareBattle(const char* language) {
    HeroWeaponStore::Install();
    // A fixed seed makes random draws repeat from run to run.
    Random::Instance().Seed(4711);
    LevelGrid::MapSource = [](const std::string& name) {
        return ReadContentFile(std::filesystem::path("maps") / (name + ".tmj"));
    };

    GameObject* gameObj = engine.world.CreateObject("HeroGameManager");
    engine.world.DontDestroyOnLoad(gameObj);
    gameObj->SetActive(false);
    auto* game = gameObj->AddComponent<HeroGameManager>();
    game->_const = Ref<Const>(gameObj->AddComponent<Const>());
    game->MapID = 1;
    game->HeroID = 1;
    AddDataManager(language);
    game->ShareCurrentStage(*data);
    OpenRecordStore();
    // Failures here are EXPECTs because gtest's fatal assertions cannot be used in a constructor;
    // setup carries on, so tests check `area` themselves.
    EXPECT_TRUE(data->m_gameData.Load());

    EXPECT_TRUE(engine.scenes.LoadScene("GameScene"));
    level = HeroLevelManager::Instance();
    if (!level) return;
    level->Init();
    // Gives the level at most ten frames to reach Prepare, so a stuck level fails the check below
    // instead of hanging.
    for (int i = 0; i < 10 && level->CurrentLevelState != LevelStates::Prepare; ++i) Frames(1);
    EXPECT_EQ(level->CurrentLevelState, LevelStates::Prepare);
    screen = level->mainUI.Get();
    area = screen ? screen->prepareArea.get() : nullptr;
    HeroCharacter* hero = level->_character.Get();
    EXPECT_NE(hero, nullptr);
    weapons = hero ? hero->weapons.Get() : nullptr;
    shop = HeroBattleShop::Instance();
}

// The sources are static and would outlive this object, so they are cleared once the world is torn
// down.
PrepareBattle::~PrepareBattle() {
    TearDown();
    LevelGrid::MapSource = {};
    HeroLevelManager::GameRecordSource = {};
    HeroLevelManager::LevelRecordSource = {};
}

void PrepareBattle::SetRow(const std::vector<int32_t>& slotIds, const std::vector<int32_t>& weaponIds,
                           const std::vector<int32_t>& bag) {
    ASSERT_NE(weapons, nullptr);
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(area, nullptr);
    weapons->slots.clear();
    shop->weaponBag.clear();
    for (size_t i = 0; i < slotIds.size(); ++i) {
        ASSERT_NE(weapons->Add(slotIds[i]), nullptr) << slotIds[i];
        // A 0 or a missing entry leaves the slot empty: {5001, 6001} with {10100} arms only slot
        // 0.
        if (i < weaponIds.size() && weaponIds[i]) {
            ASSERT_TRUE(weapons->AddWeapon(static_cast<int32_t>(i), weaponIds[i]));
        }
    }
    for (int32_t w : bag) ASSERT_TRUE(shop->AddWeaponToBag(w));
    area->Show();
    area->Refresh();
    Frames(2);
}

// The driver is waited for first, since letting go can start the glides awaited next. Each wait
// ends after 60 frames even if unfinished.
void PrepareBattle::Settle() {
    for (int i = 0; i < 60 && driver->busy(); ++i) Frames(1);
    for (int i = 0; i < 60 && area && area->_helper && area->_helper->moving(); ++i) Frames(1);
    Frames(2);
}

// True means the gesture was played, not that the drop changed anything.
bool PrepareBattle::Drag(GameObject* from, GameObject* onto) {
    ui->Layout();
    if (!from || !onto || !driver->Drag(*from, *onto)) return false;
    Settle();
    return true;
}

bool PrepareBattle::DragBy(GameObject* from, Vec2 canvasDelta) {
    ui->Layout();
    if (!from || !driver->DragBy(*from, canvasDelta)) return false;
    Settle();
    return true;
}

bool PrepareBattle::Tap(GameObject* node) {
    ui->Layout();
    if (!node || !driver->Tap(*node)) return false;
    Settle();
    return true;
}

// Indexes the drawn rows, whose order can differ from the store's after an exchange.
GameObject* PrepareBattle::Row(int i) const {
    return i >= 0 && static_cast<size_t>(i) < area->slotList.size() ? area->slotList[i]->slot.Get() : nullptr;
}

GameObject* PrepareBattle::Node(const std::string& path) const {
    GameObject* root = area ? area->root.Get() : nullptr;
    Transform* t = root ? root->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

std::vector<int64_t> PrepareBattle::SlotIds() const {
    std::vector<int64_t> ids;
    for (const auto& s : weapons->slots) ids.push_back(s->ID());
    return ids;
}

std::vector<int32_t> PrepareBattle::SlotWeapons() const {
    std::vector<int32_t> ids;
    for (const auto& s : weapons->slots) ids.push_back(s->weapon ? s->weapon->WeaponID() : 0);
    return ids;
}

std::vector<int32_t> PrepareBattle::BagWeapons() const {
    std::vector<int32_t> ids;
    for (const auto& w : shop->weaponBag) ids.push_back(w ? w->WeaponID() : 0);
    return ids;
}

}  // namespace cb::test
