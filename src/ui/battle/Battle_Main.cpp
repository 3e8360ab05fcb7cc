#include "ui/battle/Battle_Main.h"

#include "battle/shop/HeroBattleShop.h"

#include <cmath>

#include "battle/characters/HeroCharacter.h"
#include "battle/level/HeroLevelManager.h"
#include "platform/app/Engine.h"
#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"
#include "record/GameRecord.h"
#include "record/LevelRecord.h"
#include "services/HttpManager.h"
#include "ui/battle/BattleDialogs.h"
#include "ui/framework/HeroUIManager.h"

namespace cb {

namespace {
Ref<GameObject> FindBelow(GameObject& root, const char* path) {
    Transform* t = root.transform().Find(path);
    return t ? Ref<GameObject>(&t->gameObject()) : Ref<GameObject>();
}
}  // namespace

void Battle_Main::Show(const Ref<GameObject>& node, bool shown) {
    if (GameObject* o = node.Get()) o->SetActive(shown);
}

void Battle_Main::Init() {
    GameObject& root = gameObject();
    if (!CollectBtn) CollectBtn = FindBelow(root, "CrystalBoxBtn");
    if (!ClearNotice) ClearNotice = FindBelow(root, "WaveClear");
    HeroLevelManager* level = HeroLevelManager::Instance();
    if (level && level->TopArea) TopArea = level->TopArea;
    if (!TopArea) TopArea = FindBelow(root, "TopArea");
    if (!PrepareArea) PrepareArea = FindBelow(root, "Preparation");
    if (HeroUIManager* ui = HeroUIManager::Instance(); ui && !prepareArea)
        prepareArea = PrepareArea::Open(ui->canvasRoot());
    if (prepareArea) PrepareArea = prepareArea->root;
    if (!PauseWindow) PauseWindow = FindBelow(root, "PauseWindow");
    if (!GameOverWindow) GameOverWindow = FindBelow(root, "GameOverWindow");
    if (GameObject* top = TopArea.Get()) topArea = UIAreaBase::Create<cb::TopArea>(top);
    PauseWindow = BattleDialogs::PlaceOnCanvas(PauseWindow, "PauseWindow");
    GameOverWindow = BattleDialogs::PlaceOnCanvas(GameOverWindow, "GameOverWindow");
    pauseUI = UIAreaBase::Create<PauseUI>(PauseWindow.Get());
    pauseUI->onHome = [this] { PressHome(); };
    gameOverUI = UIAreaBase::Create<GameOverUI>(GameOverWindow.Get());
    gameOverUI->Process = [this](Routine r) { StartRoutine(std::move(r)); };
    Show(PauseWindow, false);
    Show(GameOverWindow, false);
    Show(ClearNotice, false);
    HeroGameEvents::Trigger(HeroGameEventTypes::RefreshGold);
    Show(CollectBtn, false);
    if (HeroUIManager* ui = HeroUIManager::Instance(); ui && !shopArea)
        if (GameObject* shop = ui->OpenUI(BattleShopUI::kTemplate,
                                          ui->canvasRoot() ? ui->canvasRoot() : &root.transform())) {
            shopArea = UIAreaBase::Create<BattleShopUI>(shop);
            shopArea->Hide();
        }
    AttachAttributeWindows(*this);
    initialised = true;
}

void Battle_Main::PressStartKey() {
    GameObject* prepareRoot = prepareArea ? prepareArea->root.Get() : nullptr;
    if (prepareRoot && prepareRoot->activeInHierarchy())
        prepareArea->PressStart();
    else
        StartNextWave();
}

void Battle_Main::OnEnable() {
    _events.Listen([this](const HeroGameEvents& e) { OnGameEvent(e); });
}

void Battle_Main::Update() {
    if (prepareArea) prepareArea->OnUpdate();
    if (shopArea && shopArea->root && shopArea->root->activeInHierarchy()) shopArea->OnUpdate();
}

void Battle_Main::OnDisable() {
    _events.Stop();
}

void Battle_Main::SetHeroStopped(bool stopped) {
    HeroLevelManager* level = HeroLevelManager::Instance();
    HeroCharacter* hero = level ? level->_character.Get() : nullptr;
    if (hero && hero->StopMovement) hero->StopMovement(stopped);
}

void Battle_Main::SetColdDown(float gameSec) {
    shownColdDown = static_cast<int64_t>(std::trunc(gameSec));
    if (topArea) topArea->UpdateColdDown(shownColdDown);
}

void Battle_Main::SetWave(int32_t wave, int32_t maxWave) {
    shownWave = wave;
    shownMaxWave = maxWave;
    if (topArea) topArea->UpdateWave(wave, maxWave);
}

void Battle_Main::UpdateCollectButton() {
    LevelRecord* r = HeroLevelManager::CurrentLevelRecord();
    shownGoldStore = r ? r->goldStore : 0;
}

void Battle_Main::OnGameEvent(const HeroGameEvents& e) {
    switch (e.EventType) {
        case HeroGameEventTypes::GameStart:
            SetHeroStopped(false);
            Show(CollectBtn, false);
            if (topArea)
                topArea->Show();
            else
                Show(TopArea, true);
            Show(PrepareArea, false);
            if (shopArea) shopArea->Hide();
            waveBreakOpen = false;
            waveBreakWindow = WaveBreakWindow::None;
            SetColdDown(e.GameSec);
            SetWave(e.Wave, e.MaxWave);
            break;
        case HeroGameEventTypes::UpdateUISec:
            SetColdDown(e.GameSec);
            break;
        case HeroGameEventTypes::OpenFixUI:
            SetWave(e.Wave + 1, e.MaxWave);
            Show(ClearNotice, false);
            OpenWaveBreak();
            break;
        case HeroGameEventTypes::GameWin:
        case HeroGameEventTypes::GameFailed:
            if (gameOverShown) break;
            gameOverShown = true;
            gameOverWin = e.EventType == HeroGameEventTypes::GameWin;
            if (gameOverUI) gameOverUI->Show(gameOverWin);
            break;
        case HeroGameEventTypes::GamePause:
            pauseShown = true;
            if (pauseUI) pauseUI->Show();
            break;
        case HeroGameEventTypes::GameUnPause:
            pauseShown = false;
            Show(PauseWindow, false);
            break;
        case HeroGameEventTypes::RefreshGold: {
            LevelRecord* r = HeroLevelManager::CurrentLevelRecord();
            shownGold = r ? r->gold : 0;
            if (topArea) topArea->UpdateGold(shownGold);
            break;
        }
        case HeroGameEventTypes::CollectGold:
            Show(ClearNotice, true);
            SetHeroStopped(true);
            Show(CollectBtn, true);
            UpdateCollectButton();
            if (HeroLevelManager* level = HeroLevelManager::Instance()) level->CollectDropItems();
            break;
        case HeroGameEventTypes::RefreshGoldStore:
            UpdateCollectButton();
            break;
        case HeroGameEventTypes::MainUIRefresh:
        case HeroGameEventTypes::ToolRefreshPrepare:
            if (prepareArea) prepareArea->Refresh();
            break;
        case HeroGameEventTypes::GetBoxDiamond:
            PayOutGoldStore();
            break;
        default:
            break;
    }
}

void Battle_Main::PayOutGoldStore() {
    // The crystal box's reward: the whole gold store moves into the battle gold.
    LevelRecord* r = HeroLevelManager::CurrentLevelRecord();
    if (!r) return;
    const int32_t moved = r->TakeGoldStore();
    r->Save();
    HeroGameEvents::Trigger(HeroGameEventTypes::RefreshGoldStore);
    HeroGameEvents::Trigger(HeroGameEventTypes::RefreshGold);
    shownReward = "100_0_" + std::to_string(moved);  // what the reward window shows
    if (HeroBattleShop* shop = HeroBattleShop::Instance())
        if (shop->OnShopChanged) shop->OnShopChanged();
    HeroGameEvents::Trigger(HeroGameEventTypes::GoldStoreNotice);
}

void Battle_Main::OpenWaveBreak() {
    // The style's layout is resolved against the row as it is now, before the areas show it.
    if (HeroBattleShop* shop = HeroBattleShop::Instance()) shop->UpdateFightStyle();
    Show(PrepareArea, true);
    if (prepareArea) prepareArea->Refresh();
    HeroLevelManager* level = HeroLevelManager::Instance();
    GameRecord* record = HeroLevelManager::CurrentGameRecord();
    const int32_t stage = level ? level->CurrentLevelId : 0;
    const int32_t wave = level ? level->wave : 0;
    waveBreakWindow = WaveBreakWindow::Shop;
    if (record && stage == 1 && wave == 1 && !record->QueryGuideComplated(GuideEnum::BUY_WEAPON))
        waveBreakWindow = WaveBreakWindow::GuideBuyWeapon;
    else if (record && stage == 1 && wave == 3 && !record->QueryGuideComplated(GuideEnum::CHANGE_SLOT))
        waveBreakWindow = WaveBreakWindow::GuideChangeSlot;
    else if (stage == 1 && wave == 1)
        waveBreakWindow = WaveBreakWindow::SelectStyle;
    waveBreakOpen = true;
    ++waveBreaks;
    if (shopArea && waveBreakWindow == WaveBreakWindow::Shop) shopArea->Show();
    HeroGameEvents::Trigger(HeroGameEventTypes::GoldStoreNotice);
}

void Battle_Main::StartNextWave() {
    // The start button is there before the first wave and in a wave break, not while drops fly in.
    HeroLevelManager* level = HeroLevelManager::Instance();
    const bool preparing = level && level->CurrentLevelState == LevelStates::Prepare;
    if (!preparing && !waveBreakOpen) return;
    waveBreakOpen = false;
    waveBreakWindow = WaveBreakWindow::None;
    if (shopArea) shopArea->Hide();
    HeroGameEvents::Trigger(HeroGameEventTypes::ToNextWave);
}

void Battle_Main::PressPause() {
    HeroGameEvents::Trigger(HeroGameEventTypes::GamePause);
}

void Battle_Main::PressResume() {
    HeroGameEvents::Trigger(HeroGameEventTypes::GameUnPause);
}

void Battle_Main::PressHome(std::function<void()> afterNo) {
    HeroUIManager* ui = HeroUIManager::Instance();
    if (!ui || quitMessage) return;
    Ref<Battle_Main> self(this);
    auto no = [self, afterNo = std::move(afterNo)](GameObject* window) {
        if (window) Destroy(window);
        if (Battle_Main* screen = self.Get()) screen->quitMessage = {};
        if (afterNo) afterNo();
    };
    auto yes = [self](GameObject* window) {
        if (window) Destroy(window);
        Battle_Main* screen = self.Get();
        if (screen) {
            screen->quitMessage = {};
            screen->pauseShown = false;
            Show(screen->PauseWindow, false);
        }
        Time::SetTimeScale(1);
        if (HttpManager* http = HttpManager::Instance()) http->SendQuitStage();
        HeroGameEvents::Trigger(HeroGameEventTypes::GameFailed);
    };
    GameObject* window = ui->OpenMessagePannel(kQuitQuestionText, ui->canvasRoot(), no, yes);
    quitMessage = Ref<GameObject>(window);
    ui->OpenPanel(window);  // fades in like every panel
}

void Battle_Main::Register() {
    ComponentRegistry::Instance()
        .Register<Battle_Main>("Battle_Main")
        .Field("CollectBtn", &Battle_Main::CollectBtn)
        .Field("ClearNotice", &Battle_Main::ClearNotice)
        .Field("TopArea", &Battle_Main::TopArea)
        .Field("PrepareArea", &Battle_Main::PrepareArea)
        .Field("PauseWindow", &Battle_Main::PauseWindow)
        .Field("GameOverWindow", &Battle_Main::GameOverWindow);
}

}  // namespace cb
