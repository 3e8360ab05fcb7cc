/*
 * Builds just enough of a battle that the shop window can be opened, tapped and read by node path.
 * The constructor wires the managers, a level with its shop, a hero and the battle screen, and
 * keeps plain pointers to them. EndWave plays a wave break on that state, and the query methods
 * look their nodes up afresh on each call. Tests call EndWave before they read cards or tap.
 */
#include "ui/battle/ShopWindowFixture.h"

#include <gtest/gtest.h>

#include "app/Const.h"
#include "app/HeroGameEvents.h"
#include "app/HeroGameManager.h"
#include "battle/characters/CharacterLinks.h"
#include "battle/characters/HeroCharacter.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/weapons/HeroWeaponStore.h"
#include "battle/weapons/WeaponStoreLinks.h"
#include "config/HeroDataManager.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/BattleWorld.h"
#include "ui/battle/Battle_Main.h"
#include "ui/framework/HeroUIManager.h"

namespace cb::test {

namespace {
// Walks depth first, a parent's text before its children's, and does not check whether the nodes
// are active.
void CollectTexts(Transform& t, std::vector<std::string>& out) {
    if (auto* text = t.gameObject().GetComponent<Text>()) out.push_back(text->text);
    for (size_t i = 0; i < t.childCount(); ++i) CollectTexts(*t.GetChild(i), out);
}
}  // namespace

ShopWindowWorld::ShopWindowWorld(const char* language, int32_t mapId) {
    HeroWeaponStore::Install();
    GameObject* managers = engine.world.CreateObject("Managers");
    // Keeps the managers alive through the scene load below.
    engine.world.DontDestroyOnLoad(managers);
    AddDataManager(language, managers, true);
    constants = managers->AddComponent<Const>();
    game = managers->AddComponent<HeroGameManager>();
    game->SetEnabled(false);  // its start-up is not run here
    game->_const = Ref<Const>(constants);
    game->HeroID = 1;
    game->MapID = mapId;
    game->ShareCurrentStage(*data);
    OpenRecordStore();
    data->m_gameData.gameCount = 1;
    data->m_gameData.unlockStageStates = {mapId * 100};

    engine.scenes.LoadScene("StartScene");
    manager = HeroUIManager::Instance();
    // EXPECT and not ASSERT, because ASSERT returns from the function and a constructor cannot do
    // that.
    EXPECT_NE(manager, nullptr);

    GameObject* levelObj = engine.world.CreateObject("HeroLevelManager");
    level = levelObj->AddComponent<HeroLevelManager>();
    level->CurrentLevelId = mapId;
    UseStageWaves(*level, *data);
    shop = levelObj->AddComponent<HeroBattleShop>();
    GameObject* heroObj = engine.world.CreateObject("Hero");
    hero = heroObj->AddComponent<HeroCharacter>();
    hero->CharacterType = HeroCharacterType::Player;
    hero->Init();
    level->_character = Ref<HeroCharacter>(hero);

    // The preparation area's shop button, where the window flies out of.
    GameObject* prep = engine.world.CreateObject("Preparation", canvas());
    auto* prepRect = prep->AddComponent<RectTransform>();
    // Anchors at opposite corners with no extra size stretch the area over the whole canvas.
    prepRect->anchorMin = {0, 0};
    prepRect->anchorMax = {1, 1};
    prepRect->sizeDelta = {0, 0};
    GameObject* btn = engine.world.CreateObject("ShopBtn", &prep->transform());
    auto* btnRect = btn->AddComponent<RectTransform>();
    btnRect->anchoredPosition = {380, -860};
    btnRect->sizeDelta = {160, 160};

    screen = engine.world.CreateObject("Battle_Main")->AddComponent<Battle_Main>();
    screen->Init();
    window = screen->shopArea.get();
    EXPECT_NE(window, nullptr);
    Frames(1);
}

void ShopWindowWorld::EndWave(int32_t w) {
    level->wave = w;
    // The record names the wave after the one that ended: map 1 and wave 2 give 103.
    data->m_record.stage = level->CurrentLevelId * 100 + w + 1;
    level->ResetShopRefreshCount();
    level->RefreshShopForWaveBreak();
    // Sent after the refresh, so the window opens on the new stock.
    HeroGameEvents::Trigger(HeroGameEventTypes::OpenFixUI, {}, 0, w,
                            static_cast<int32_t>(level->WaveTimes.size()));
    Frames(30);  // the fly-in has played
}

GameObject* ShopWindowWorld::Node(const std::string& path) const {
    GameObject* r = window ? window->root.Get() : nullptr;
    Transform* t = r ? r->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

// A missing node reads as not shown, the same as one hidden by itself or by a parent.
bool ShopWindowWorld::Shown(const std::string& path) const {
    GameObject* n = Node(path);
    return n && n->activeInHierarchy();
}

// The fallback carries the path, so a failed comparison names the node that had no text.
std::string ShopWindowWorld::TextOf(const std::string& path) const {
    GameObject* n = Node(path);
    auto* t = n ? n->GetComponent<Text>() : nullptr;
    return t ? t->text : "<no text at " + path + ">";
}

// Looks only at direct, active children of the canvas, and matches part of the name so that
// decorated names count too.
std::vector<std::string> ShopWindowWorld::NoticeTexts() const {
    std::vector<std::string> out;
    Transform* c = canvas();
    if (!c) return out;
    for (size_t i = 0; i < c->childCount(); ++i) {
        Transform* child = c->GetChild(i);
        if (child->gameObject().activeInHierarchy() &&
            child->gameObject().name.find("Window_Remind") != std::string::npos)
            CollectTexts(*child, out);
    }
    return out;
}

// Null without a panel manager, which NoticeTexts turns into an empty list.
Transform* ShopWindowWorld::canvas() const {
    return manager ? manager->canvasRoot() : nullptr;
}

}  // namespace cb::test
