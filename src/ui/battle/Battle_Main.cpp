/*
 * Runs the battle screen: it resolves the screen's windows, places them on the canvas, and
 * switches them as game events arrive. Init has to come first, because it calls PlaceAreas to find
 * the root nodes and then builds the area objects on them. After that, control mostly goes round
 * through HeroGameEvents: button and key handlers trigger an event, and OnGameEvent changes what
 * is visible. The level manager, the level record and the shop supply the state, while flags such
 * as pauseShown, gameOverShown, waveBreakOpen and runTestMode decide which presses count. The
 * weapon test sits on top of this as a detour that stores what was visible and restores it on
 * exit.
 */
#include "ui/battle/Battle_Main.h"

#include "battle/shop/HeroBattleShop.h"

#include <cmath>
#include <initializer_list>
#include <string_view>

#include "app/Const.h"
#include "platform/input/InputSystem.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include "battle/characters/HeroCharacter.h"
#include "battle/level/BattleHost.h"
#include "battle/level/HeroLevelManager.h"
#include "battle/weapons/WeaponTestMode.h"
#include "platform/app/Engine.h"
#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"
#include "record/GameRecord.h"
#include "record/LevelRecord.h"
#include "services/HttpManager.h"
#include "ui/battle/BattleDialogs.h"
#include "ui/battle/CollectTarget.h"
#include "ui/framework/HeroUIManager.h"
#include "ui/framework/WindowReward.h"

namespace cb {

namespace {
// A missing path gives an empty Ref instead of an error, so optional nodes can be passed straight
// on to Show, which ignores empty ones.
Ref<GameObject> FindBelow(GameObject& root, const char* path) {
    Transform* t = root.transform().Find(path);
    return t ? Ref<GameObject>(&t->gameObject()) : Ref<GameObject>();
}

// The screen is looked up by name, so the two constants have to stay equal; renaming just one
// stops the build here.
static_assert(std::string_view(Battle_Main::kObjectName) == BattleHost::kScreenName);

// The level manager keeps the screen it found by name and brings it up once the level is loaded;
// the drops collected at a wave's end fly to its crystal box button.
void InstallScreenSlots() {
    BattleHost& host = BattleHost::Installed();
    // A screen the level manager already holds wins over the found object. False tells the caller
    // that there is no screen yet, and Init runs again on each successful call, so its steps have
    // to bear repetition.
    host.ScreenReady = [](HeroLevelManager& level, GameObject* found) {
        if (!level.mainUI && found) level.mainUI = Ref<Battle_Main>(found->GetComponent<Battle_Main>());
        Battle_Main* screen = level.mainUI.Get();
        if (!screen) return false;
        screen->Init();
        return true;
    };
    // The button is read at call time, not captured, because PlaceAreas can replace CollectBtn
    // with the node it places on the canvas.
    host.CollectTarget = [](HeroLevelManager& level) -> Transform* {
        Battle_Main* screen = level.mainUI.Get();
        GameObject* button = screen ? screen->CollectBtn.Get() : nullptr;
        return button ? &button->transform() : nullptr;
    };
}
}  // namespace

// The slots are installed on construction, before Init, because ScreenReady is itself what calls
// Init. Constructing another screen just assigns the same captureless functions again.
Battle_Main::Battle_Main() {
    InstallScreenSlots();
}

// Empty references are skipped, which lets callers toggle optional nodes without checking them
// first.
void Battle_Main::Show(const Ref<GameObject>& node, bool shown) {
    if (GameObject* o = node.Get()) o->SetActive(shown);
}

// Builds the screen in dependency order: roots, area objects, callbacks between them, then the
// handover to the level manager and the test mode. The area objects are created on the nodes that
// PlaceAreas stores, so nothing here can move above that call.
void Battle_Main::Init() {
    GameObject& root = gameObject();
    HeroLevelManager* level = HeroLevelManager::Instance();
    // 1. The areas on their roots, each hidden but the top bar.
    PlaceAreas();
    // The cb:: qualifier is needed because the member TopArea hides the type of the same name
    // inside this class.
    if (GameObject* top = TopArea.Get()) topArea = UIAreaBase::Create<cb::TopArea>(top);
    pauseUI = UIAreaBase::Create<PauseUI>(PauseWindow.Get());
    pauseUI->onHome = [this] { PressHome(); };
    gameOverUI = UIAreaBase::Create<GameOverUI>(GameOverWindow.Get());
    shopGuideUI = UIAreaBase::Create<ShopGuideUI>(ShopGuideWindow.Get());
    boxUI = UIAreaBase::Create<BoxGetDiamondUI>(AdGetDiamondWindow.Get());
    selectStyleUI = UIAreaBase::Create<SelectStyleUI>(FightingStyleWindow.Get());
    for (UIAreaBase* area : std::initializer_list<UIAreaBase*>{
             pauseUI.get(), gameOverUI.get(), shopGuideUI.get(), boxUI.get(), selectStyleUI.get()})
        area->Hide();
    // 2. The areas' callbacks.
    if (prepareArea) {
        // shopArea is tested when the callback runs, so without a shop window the button simply
        // does nothing. ToolRefreshBattleShop opens the shop through this same callback.
        prepareArea->OpenBattleShopUI = [this](const std::any&) {
            if (shopArea) shopArea->Show();
        };
        prepareArea->OpenSelectStyleUI = [this](const std::any&) {
            if (selectStyleUI) selectStyleUI->Show();
        };
    }
    // Routines handed over by the result window are started on this component, so they run under
    // the battle screen.
    gameOverUI->Process = [this](Routine r) { StartRoutine(std::move(r)); };
    // 3. The guide points into the preparation area's bag and slot list.
    GameObject* prepareRoot = prepareArea ? prepareArea->root.Get() : nullptr;
    // The nodes inside the opened preparation area are preferred; the paths below this object are
    // the fallback when that area or the node is missing.
    Transform* bag = prepareRoot ? prepareRoot->transform().Find(PrepareArea::kBag) : nullptr;
    Transform* slots = prepareRoot ? prepareRoot->transform().Find(PrepareArea::kSlotList) : nullptr;
    shopGuideUI->weaponList = bag ? Ref<GameObject>(&bag->gameObject()) : FindBelow(root, kGuideWeaponList);
    shopGuideUI->slotList = slots ? Ref<GameObject>(&slots->gameObject()) : FindBelow(root, kGuideSlotList);
    // 4. The wave-clear notice and the crystal box button start hidden.
    Show(ClearNotice, false);
    // The first gold value takes the same event path as later changes, so shownGold and the top
    // bar are set in one place, the RefreshGold case.
    HeroGameEvents::Trigger(HeroGameEventTypes::RefreshGold);
    if (GameObject* btn = CollectBtn.Get()) {
        if (Transform* t = btn->transform().Find(kCollectText))
            CollectText = Ref<Text>(t->gameObject().GetComponent<Text>());
        if (Transform* t = btn->transform().Find(kCollectImg))
            CollectImg = Ref<UiImage>(t->gameObject().GetComponent<UiImage>());
        if (Button* b = btn->GetComponent<Button>()) {
            // Clearing first keeps a repeated Init from stacking listeners, which would make one
            // tap open the box several times.
            b->onClick.RemoveAllListeners();
            b->onClick.AddListener([this] { PressCrystalBox(); });
        }
    }
    Show(CollectBtn, false);
    if (level) {
        // The resolved nodes go back to the level manager so that both sides refer to the same
        // windows. PlaceAreas prefers the manager's fields, so a later run picks up these nodes
        // again.
        level->PauseWindow = PauseWindow;
        level->GameOverWindow = GameOverWindow;
        level->ShopGuideWindow = ShopGuideWindow;
        level->AdGetDiamondWindow = AdGetDiamondWindow;
        level->FightingStyleWindow = FightingStyleWindow;
        level->CollectTargetPoint = CollectTargetOf(CollectBtn, level->mainCamera);
    }
    // The weapon test's two displays, on the canvas; the preparation area then offers the test.
    testPanel = std::make_unique<WeaponTestPanel>();
    testPanel->top = BattleDialogs::PlaceOnCanvas(FindBelow(root, WeaponTestPanel::kTopTemplate),
                                                  WeaponTestPanel::kTopTemplate);
    testPanel->dps = BattleDialogs::PlaceOnCanvas(FindBelow(root, WeaponTestPanel::kDpsTemplate),
                                                  WeaponTestPanel::kDpsTemplate);
    // This is the plain exit; OpenTestPanel replaces it with one that also clears runTestMode
    // before the event goes out.
    testPanel->onExit = [] { HeroGameEvents::Trigger(HeroGameEventTypes::ExitTestMode); };
    Show(testPanel->top, false);
    Show(testPanel->dps, false);
    if (WeaponTestMode* mode = WeaponTestMode::Instance()) {
        mode->TestModeTop = testPanel->top;
        mode->TestModeDps = testPanel->dps;
    }
    // The test is offered only when both displays were found, since one alone is not enough to run
    // it.
    if (prepareArea) prepareArea->testModeAvailable = testPanel->top && testPanel->dps;
    AttachAttributeWindows(*this);
    // Before the first wave the player arranges the row in the preparation area.
    Show(PrepareArea, true);
    if (prepareArea) prepareArea->Refresh();
    initialised = true;
}

// Resolves each root and puts it on the canvas. The order of the placing calls is also the
// stacking order, so moving a line can change which window covers which. Fields are overwritten
// with what PlaceOnCanvas returns, and the code after this works with those nodes.
void Battle_Main::PlaceAreas() {
    GameObject& root = gameObject();
    HeroLevelManager* level = HeroLevelManager::Instance();
    // The battle manager's field first, then the node below this object.
    auto rootOf = [&](Ref<GameObject>& field, Ref<GameObject> HeroLevelManager::*levelField,
                      const char* name) {
        // A node held by the level manager replaces even a field that is already bound; the child
        // looked up by name serves only when the field is still empty.
        if (level && levelField && (level->*levelField)) field = level->*levelField;
        if (!field) field = FindBelow(root, name);
    };
    if (level && level->TopArea) TopArea = level->TopArea;
    if (!TopArea) TopArea = FindBelow(root, "TopArea");
    rootOf(PrepareArea, &HeroLevelManager::PrepareArea, "Preparation");
    // The prepareArea test keeps a second run from opening another preparation area. Once open,
    // its own root replaces whatever node was resolved above.
    if (HeroUIManager* ui = HeroUIManager::Instance(); ui && !prepareArea)
        prepareArea = PrepareArea::Open(ui->canvasRoot());
    if (prepareArea) PrepareArea = prepareArea->root;
    // Drawn over the preparation area, under the shop window.
    if (!CollectBtn) CollectBtn = FindBelow(root, "CrystalBoxBtn");
    CollectBtn = BattleDialogs::PlaceOnCanvas(CollectBtn, "CrystalBoxBtn");
    if (!ClearNotice) ClearNotice = FindBelow(root, "WaveClear");
    ClearNotice = BattleDialogs::PlaceOnCanvas(ClearNotice, "WaveClear");
    rootOf(PauseWindow, &HeroLevelManager::PauseWindow, "PauseWindow");
    PauseWindow = BattleDialogs::PlaceOnCanvas(PauseWindow, "PauseWindow");
    rootOf(GameOverWindow, &HeroLevelManager::GameOverWindow, "GameOverWindow");
    GameOverWindow = BattleDialogs::PlaceOnCanvas(GameOverWindow, "GameOverWindow");
    if (HeroUIManager* ui = HeroUIManager::Instance(); ui && !shopArea) {
        GameObject* shop = level ? level->BattleShopWindow.Get() : nullptr;
        // The level manager's window is used only if it has a RectTransform, which canvas layout
        // needs; otherwise a fresh one is opened from the template, under the canvas root or,
        // without one, under this object.
        if (!shop || !RectTransform::Of(*shop))
            shop =
                ui->OpenUI(BattleShopUI::kTemplate, ui->canvasRoot() ? ui->canvasRoot() : &root.transform());
        if (shop) {
            shopArea = UIAreaBase::Create<BattleShopUI>(shop);
            shopArea->Hide();
            // Gives the fly animation the real shop button of the preparation area. If any part is
            // missing, shopButton stays as it is and the window falls back on its own lookup.
            if (Shop_Window* window = shopArea->window(); window && prepareArea && prepareArea->root)
                if (Transform* btn = prepareArea->root->transform().Find(PrepareArea::kShopButton))
                    window->shopButton = Ref<GameObject>(&btn->gameObject());
            if (level) level->BattleShopWindow = Ref<GameObject>(shop);
        }
    }
    // The wave break's dialogs over the shop window.
    rootOf(ShopGuideWindow, &HeroLevelManager::ShopGuideWindow, "ShopGuideWindow");
    ShopGuideWindow = BattleDialogs::PlaceOnCanvas(ShopGuideWindow, "ShopGuideWindow");
    rootOf(FightingStyleWindow, &HeroLevelManager::FightingStyleWindow, "FightingStyleWindow");
    FightingStyleWindow = BattleDialogs::PlaceOnCanvas(FightingStyleWindow, "FightingStyleWindow");
    rootOf(AdGetDiamondWindow, &HeroLevelManager::AdGetDiamondWindow, "AdGetDiamondWindow");
    AdGetDiamondWindow = BattleDialogs::PlaceOnCanvas(AdGetDiamondWindow, "AdGetDiamondWindow");
    if (level && prepareArea) level->PrepareArea = prepareArea->root;
}

// Picks the icon by fill level, with each limit belonging to the lower icon. With a capacity of
// 100, a store of 25 gives icon 0, 26 gives icon 1, 75 gives icon 2 and 76 gives icon 3. A
// capacity of zero or less counts as full, which also avoids the division. The cast matters: in
// whole numbers 26 / 100 would be 0.
const char* Battle_Main::CrystalIcon(int32_t goldStore, int32_t capacity) {
    const double share = capacity > 0 ? static_cast<double>(goldStore) / capacity : 1.0;
    if (share <= 0.25) return kCrystalIcons[0];
    if (share <= 0.5) return kCrystalIcons[1];
    if (share <= 0.75) return kCrystalIcons[2];
    return kCrystalIcons[3];
}

void Battle_Main::PressCrystalBox() {
    BattleDialogs::PlayDecide();
    if (boxUI) boxUI->Show();
}

// Tests activeInHierarchy, so a dialog under a hidden parent counts as closed. For the guide only
// its kShop child is tested; the guide root being active is not enough to block the start key.
bool Battle_Main::WaveBreakDialogOpen() const {
    auto open = [](const Ref<GameObject>& root, const char* path) {
        GameObject* node = root.Get();
        if (node && path) {
            Transform* t = node->transform().Find(path);
            node = t ? &t->gameObject() : nullptr;
        }
        return node && node->activeInHierarchy();
    };
    return open(FightingStyleWindow, nullptr) || open(AdGetDiamondWindow, nullptr) ||
           open(ShopGuideWindow, ShopGuideUI::kShop);
}

void Battle_Main::PressStartKey() {
    // A dialog over the preparation area covers its start button.
    if (WaveBreakDialogOpen()) return;
    GameObject* prepareRoot = prepareArea ? prepareArea->root.Get() : nullptr;
    if (prepareRoot && prepareRoot->activeInHierarchy()) {
        // The key is the start button: it acts only where a tap could, not while the shop, an
        // attribute window, the reward window or the pause dialog lies over it.
        Transform* t = prepareRoot->transform().Find(cb::PrepareArea::kStartButton);
        Button* start = t ? t->gameObject().GetComponent<Button>() : nullptr;
        // Going through PressStart keeps the key and a tap on the same path. When the button is
        // missing or covered, the key press is dropped and does not fall through to StartNextWave.
        if (start && FocusNavigator::Reachable(*start)) prepareArea->PressStart();
    } else if (!pauseShown && !gameOverShown && !rewardWindow && !quitMessage) {
        // Reached when the preparation area is not visible and no pause, result, reward or quit
        // window is up. StartNextWave still checks for itself whether a wave may start.
        StartNextWave();
    }
}

// One key steps back through the layers, topmost first: the quit question, then the pause window,
// and only with neither open does it pause. Changing the order would let the key act on a window
// lying underneath.
void Battle_Main::PressPauseKey() {
    if (gameOverShown) return;  // the result screen has no pause
    if (GameObject* question = quitMessage.Get()) {
        Destroy(question);
        // Emptied at once, because PressHome refuses to open a question while this reference is
        // set.
        quitMessage = {};
        PressResume();
        return;
    }
    if (pauseShown) {
        PressResume();
        return;
    }
    HeroLevelManager* level = HeroLevelManager::Instance();
    // Pausing needs a running level outside the weapon test; in the Prepare state, for example,
    // the key does nothing.
    if (runTestMode || !level || level->CurrentLevelState != LevelStates::Running) return;
    Button* pause = topArea ? topArea->pauseBtn.Get() : nullptr;
    if (pause && FocusNavigator::Reachable(*pause)) PressPause();
}

void Battle_Main::HandleKeys(const InputSystem& input) {
    if (input.WasKeyPressed("Return") || input.WasKeyPressed("Space")) PressStartKey();
    if (shopArea) shopArea->HandleKeys(input);
}

void Battle_Main::OnEnable() {
    // Paired with Stop in OnDisable: a disabled screen gets no events, so its shown values stay as
    // they were until the next event after enabling.
    _events.Listen([this](const HeroGameEvents& e) { OnGameEvent(e); });
}

void Battle_Main::Update() {
    // Passes the frame on to the area objects. The box and the shop are updated only while visible
    // in the hierarchy, whereas the preparation area is updated every frame and has to cope with
    // being hidden.
    if (runTestMode)
        if (WeaponTestMode* mode = WeaponTestMode::Instance()) mode->UpdateTestData();
    if (boxUI && boxUI->root && boxUI->root->activeInHierarchy()) boxUI->OnUpdate();
    if (shopArea && shopArea->root && shopArea->root->activeInHierarchy()) shopArea->OnUpdate();
    if (prepareArea) prepareArea->OnUpdate();
}

void Battle_Main::OnDisable() {
    _events.Stop();
}

void Battle_Main::SetHeroStopped(bool stopped) {
    HeroLevelManager* level = HeroLevelManager::Instance();
    HeroCharacter* hero = level ? level->_character.Get() : nullptr;
    // Stored even when there is no hero, since OpenTestPanel copies this flag to restore the
    // movement state afterwards.
    _heroStopped = stopped;
    if (hero && hero->StopMovement) hero->StopMovement(stopped);
}

void Battle_Main::OpenTestPanel() {
    WeaponTestMode* mode = WeaponTestMode::Instance();
    if (!mode || !testPanel) return;
    auto shown = [](const Ref<GameObject>& node) { return node && node->activeSelf(); };
    // The snapshot is taken only on the first call. A repeated GameTestModeUIUpdate during the
    // test would otherwise record the already hidden areas, and leaving the test would bring
    // nothing back.
    if (!_beforeTest.open)
        _beforeTest = {true,
                       shown(TopArea),
                       shown(PrepareArea),
                       shown(CollectBtn),
                       shopArea && shopArea->isOpen(),
                       _heroStopped};
    // The hero may have been stopped by CollectGold at the wave's end; the test needs it to move.
    // The earlier value is already in the snapshot.
    SetHeroStopped(false);
    if (topArea) topArea->Hide();
    Show(PrepareArea, false);
    Show(CollectBtn, false);
    if (shopArea) shopArea->Hide();
    Ref<Battle_Main> self(this);
    // The callback lives in the test mode object, not in this screen, so it holds a Ref and checks
    // it on each call instead of capturing this.
    mode->UpdateTestModeUI = [self] {
        Battle_Main* screen = self.Get();
        WeaponTestMode* m = WeaponTestMode::Instance();
        if (screen && screen->testPanel && m) screen->testPanel->Draw(*m);
    };
    testPanel->onExit = [self] {
        if (Battle_Main* screen = self.Get()) screen->runTestMode = false;
        HeroGameEvents::Trigger(HeroGameEventTypes::ExitTestMode);
    };
    testPanel->Open(*mode);
    runTestMode = true;
}

void Battle_Main::CloseTestPanel() {
    // Only a panel that is open closes: an exit outside the test changes nothing on screen.
    if (!_beforeTest.open) return;
    const BeforeTest before = _beforeTest;
    // Cleared before the restoring starts, so an exit event raised by any call below returns at
    // the guard above instead of restoring twice.
    _beforeTest = {};
    runTestMode = false;
    if (WeaponTestMode* mode = WeaponTestMode::Instance()) mode->UpdateTestModeUI = {};
    if (testPanel) testPanel->Close();
    Show(TopArea, before.top);
    Show(CollectBtn, before.collect);
    Show(PrepareArea, before.prepare);
    if (before.prepare && prepareArea) prepareArea->Refresh();
    // Passing false brings the shop back without replaying the fly-in; a plain Show() would
    // animate it as if newly opened.
    if (before.shop && shopArea) shopArea->Show(false);
    SetHeroStopped(before.heroStopped);
}

void Battle_Main::SetColdDown(float gameSec) {
    // Drops the fraction towards zero, so 12.9 seconds shows as 12 and anything under one second
    // shows as 0.
    shownColdDown = static_cast<int64_t>(std::trunc(gameSec));
    if (topArea) topArea->UpdateColdDown(shownColdDown);
}

void Battle_Main::SetWave(int32_t wave, int32_t maxWave) {
    shownWave = wave;
    shownMaxWave = maxWave;
    if (topArea) topArea->UpdateWave(wave, maxWave);
}

// Without a level record the store counts as 0, which draws the number 0 and, for a positive
// capacity, the first icon.
void Battle_Main::UpdateCollectButton() {
    LevelRecord* r = HeroLevelManager::CurrentLevelRecord();
    shownGoldStore = r ? r->goldStore : 0;
    if (Text* t = CollectText.Get()) t->text = std::to_string(shownGoldStore);
    if (UiImage* img = CollectImg.Get())
        img->sprite = CrystalIcon(shownGoldStore, GameConst().MAX_DROP_ITEM_COLLECTION_CNT);
}

void Battle_Main::UpdateGoldStoreNotice() {
    // The hint: the box holds what closes the gap between the battle gold and some offer's price.
    GameObject* btn = CollectBtn.Get();
    Transform* sweep = btn ? btn->transform().Find(kSweep) : nullptr;
    if (!sweep) return;
    LevelRecord* r = HeroLevelManager::CurrentLevelRecord();
    HeroBattleShop* shop = HeroBattleShop::Instance();
    bool shown = false;
    if (r && shop && r->goldStore > 0)
        for (const ShopItemInfo& item : shop->Stock().battleShopList) {
            const int64_t price = shop->GetItemPrice(item);
            // An offer counts when it is too dear now but payable with the box added. With 30 gold
            // and 20 in the store, a price of 45 lights the hint (45 > 30, 50 >= 45); 25 does not,
            // being affordable already, nor does 60, being out of reach. The sum is made in 64
            // bits so that two large values cannot overflow.
            if (price > r->gold && static_cast<int64_t>(r->gold) + r->goldStore >= price) {
                shown = true;
                break;
            }
        }
    // Runs for both results, so a hint from an earlier check goes out once no offer qualifies.
    sweep->gameObject().SetActive(shown);
}

void Battle_Main::OnGameEvent(const HeroGameEvents& e) {
    switch (e.EventType) {
        case HeroGameEventTypes::GameStart:
            // Releases the hero that CollectGold stopped; without this the next wave would begin
            // with movement still blocked.
            SetHeroStopped(false);
            Show(CollectBtn, false);
            if (topArea)
                topArea->Show();
            else
                Show(TopArea, true);
            Show(PrepareArea, false);
            if (shopArea) shopArea->Hide();
            // The wave break's dialogs do not outlast it.
            for (UIAreaBase* area :
                 std::initializer_list<UIAreaBase*>{shopGuideUI.get(), selectStyleUI.get(), boxUI.get()})
                if (area) area->Hide();
            if (GameObject* reward = rewardWindow.Get()) Destroy(reward);
            rewardWindow = {};
            waveBreakOpen = false;
            waveBreakWindow = WaveBreakWindow::None;
            SetColdDown(e.GameSec);
            SetWave(e.Wave, e.MaxWave);
            break;
        case HeroGameEventTypes::UpdateUISec:
            SetColdDown(e.GameSec);
            break;
        case HeroGameEventTypes::OpenFixUI:
            // The display already names the coming wave: an event with Wave 2 shows 3.
            // OpenWaveBreak does not use this number but reads the level manager's wave.
            SetWave(e.Wave + 1, e.MaxWave);
            Show(ClearNotice, false);
            OpenWaveBreak();
            break;
        case HeroGameEventTypes::GameWin:
        case HeroGameEventTypes::GameFailed:
            // The first result stands. A later win or failure event, such as the GameFailed sent
            // by leaving through the quit question, cannot open the result window again or change
            // gameOverWin.
            if (gameOverShown) break;
            gameOverShown = true;
            gameOverWin = e.EventType == HeroGameEventTypes::GameWin;
            // A battle can end just as its wave break opens the shop; the result is not left under it.
            if (shopArea && shopArea->isOpen()) shopArea->PressClose();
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
            // Comes last because the drops fly to the crystal box button, which by now is visible
            // and shows its current amount.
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
        case HeroGameEventTypes::GoldStoreNotice:
            UpdateGoldStoreNotice();
            break;
        case HeroGameEventTypes::HideGuideUI:
            if (shopGuideUI) shopGuideUI->Hide();
            break;
        case HeroGameEventTypes::ToolRefreshBattleShop:
            // The stock is refreshed before the window opens, so the cards are drawn from the new
            // offers.
            if (HeroBattleShop* shop = HeroBattleShop::Instance()) shop->RefreshBattleShop(false);
            if (prepareArea && prepareArea->OpenBattleShopUI) prepareArea->OpenBattleShopUI({});
            break;
        case HeroGameEventTypes::GameTestModeUIUpdate:
            OpenTestPanel();
            break;
        case HeroGameEventTypes::ExitTestMode:
            CloseTestPanel();
            break;
        default:
            break;
    }
}

// The order matters: the record is changed and saved first, then the events go out, because their
// handlers read the amounts back from the record. Without a record nothing is paid and no reward
// window opens.
void Battle_Main::PayOutGoldStore() {
    // The crystal box's reward: the whole gold store moves into the battle gold.
    Log::Info("GetBoxDiamond");
    LevelRecord* r = HeroLevelManager::CurrentLevelRecord();
    if (!r) return;
    const int32_t moved = r->TakeGoldStore();
    r->Save();
    HeroGameEvents::Trigger(HeroGameEventTypes::RefreshGoldStore);
    HeroGameEvents::Trigger(HeroGameEventTypes::RefreshGold);
    // The amount moved is the last part of the reward text, so 40 gives "100_0_40".
    shownReward = "100_0_" + std::to_string(moved);
    HeroUIManager* ui = HeroUIManager::Instance();
    Transform* parent = ui && ui->canvasRoot() ? ui->canvasRoot() : gameObject().transform().parent();
    WindowReward* window = WindowReward::Open(parent, shownReward);
    rewardWindow = window ? Ref<GameObject>(&window->gameObject()) : Ref<GameObject>();
    // Prices and marks drawn again for the new gold, when the shop is open.
    if (shopArea && shopArea->isOpen()) shopArea->Show(std::any(false));
    // With the store emptied, this check finds goldStore at 0 and switches the hint off.
    HeroGameEvents::Trigger(HeroGameEventTypes::GoldStoreNotice);
}

// Opens exactly one window per break. In stage 1, wave 1 gives the weapon guide until it is
// completed and the style choice afterwards; wave 3 gives the slot guide until completed;
// everything else gives the shop. Without a level manager stage and wave are 0, which also leads
// to the shop, and without a record the guides are skipped.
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
    // From here StartNextWave accepts a press even though the level is not in the Prepare state.
    waveBreakOpen = true;
    ++waveBreaks;
    switch (waveBreakWindow) {
        case WaveBreakWindow::GuideBuyWeapon:
            if (shopGuideUI) shopGuideUI->Show(GuideEnum::BUY_WEAPON);
            break;
        case WaveBreakWindow::GuideChangeSlot:
            if (shopGuideUI) shopGuideUI->Show(GuideEnum::CHANGE_SLOT);
            break;
        case WaveBreakWindow::SelectStyle:
            if (selectStyleUI) selectStyleUI->Show();
            break;
        default:
            if (shopArea) shopArea->Show();
            break;
    }
    HeroGameEvents::Trigger(HeroGameEventTypes::GoldStoreNotice);
}

void Battle_Main::StartNextWave() {
    // The start button is there before the first wave and in a wave break, not while drops fly in.
    HeroLevelManager* level = HeroLevelManager::Instance();
    const bool preparing = level && level->CurrentLevelState == LevelStates::Prepare;
    if (!preparing && !waveBreakOpen) return;
    // Cleared before the event is sent, so outside the Prepare state a second press stops at the
    // check above and cannot trigger ToNextWave twice.
    waveBreakOpen = false;
    waveBreakWindow = WaveBreakWindow::None;
    if (shopArea) shopArea->Hide();
    HeroGameEvents::Trigger(HeroGameEventTypes::ToNextWave);
}

// Only announces the pause. pauseShown and the window change when the event comes back to
// OnGameEvent, so a pause triggered elsewhere is shown the same way.
void Battle_Main::PressPause() {
    HeroGameEvents::Trigger(HeroGameEventTypes::GamePause);
}

void Battle_Main::PressResume() {
    HeroGameEvents::Trigger(HeroGameEventTypes::GameUnPause);
}

// Asks before leaving the battle and allows one question at a time, as quitMessage stays set until
// it is answered. Both answers hold a Ref to the screen and test it, because the question is a
// separate window. afterNo is optional and runs after the question has been removed.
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
            // This path sends no GameUnPause, so the pause flag, the pause window and the time
            // scale are reset by hand; otherwise the result screen would come up with the pause
            // state still set.
            screen->pauseShown = false;
            Show(screen->PauseWindow, false);
        }
        Time::SetTimeScale(1);
        if (HttpManager* http = HttpManager::Instance()) http->SendQuitStage();
        // Leaving counts as a lost battle: the result window opens through the same event as a
        // real defeat.
        HeroGameEvents::Trigger(HeroGameEventTypes::GameFailed);
    };
    GameObject* window = ui->OpenMessagePannel(kQuitQuestionText, ui->canvasRoot(), no, yes);
    quitMessage = Ref<GameObject>(window);
    ui->OpenPanel(window);  // fades in like every panel
}

// Makes the node references bindable by name. A listed field may stay unbound, since PlaceAreas
// then looks for the node itself; CollectText and CollectImg are not listed because Init finds
// them below the button.
void Battle_Main::Register() {
    ComponentRegistry::Instance()
        .Register<Battle_Main>("Battle_Main")
        .Field("CollectBtn", &Battle_Main::CollectBtn)
        .Field("ClearNotice", &Battle_Main::ClearNotice)
        .Field("TopArea", &Battle_Main::TopArea)
        .Field("PrepareArea", &Battle_Main::PrepareArea)
        .Field("PauseWindow", &Battle_Main::PauseWindow)
        .Field("GameOverWindow", &Battle_Main::GameOverWindow)
        .Field("FightingStyleWindow", &Battle_Main::FightingStyleWindow)
        .Field("ShopGuideWindow", &Battle_Main::ShopGuideWindow)
        .Field("AdGetDiamondWindow", &Battle_Main::AdGetDiamondWindow);
}

}  // namespace cb
