// The battle screen's controller: it owns the battle's areas and turns the game events of a battle
// into screen changes — the top bar during a wave, the wave-clear notice and the crystal box button
// while dropped items fly in, the wave break after them (the preparation area with the guide, the
// fight style choice or the shop), the crystal box's payout with its reward window, the pause
// dialog and the result screen — and starts the drop collection. Lives on the scene object
// "Battle_Main"; the battle manager calls Init once the level is loaded. Each area's root is the
// battle manager's field of that name, else the node of that name below this object, and is put
// on the scene's canvas (from the template of that name) when it is not a UI node yet.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/HeroGameEvents.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "ui/battle/BattleShopUI.h"
#include "ui/battle/BoxGetDiamondUI.h"
#include "ui/battle/GameOverUI.h"
#include "ui/battle/PauseUI.h"
#include "ui/battle/PrepareArea.h"
#include "ui/battle/SelectStyleUI.h"
#include "ui/battle/ShopGuideUI.h"
#include "ui/battle/TopArea.h"
#include "ui/battle/WeaponAttributeUI.h"
#include "ui/battle/WeaponTestPanel.h"

namespace cb {

class InputSystem;
class Text;
class UiImage;

// Which window the wave break opened.
enum class WaveBreakWindow { None, Shop, GuideBuyWeapon, GuideChangeSlot, SelectStyle };

class Battle_Main : public Component {
public:
    static constexpr const char* kObjectName = "Battle_Main";
    // Makes the screen the one the battle brings up and sends its collected drops to
    // (BattleHost::ScreenReady, CollectTarget).
    Battle_Main();
    // The crystal box button's nodes and icons (one per quarter of the box's capacity).
    static constexpr const char* kCollectText = "Txt_Value";
    static constexpr const char* kCollectImg = "Img_icon";
    static constexpr const char* kSweep = "Img_icon/Sweep";
    static constexpr const char* kCrystalIcons[4] = {"Icon_UI_CrystalBox_1", "Icon_UI_CrystalBox_2",
                                                     "Icon_UI_CrystalBox_3", "Icon_UI_CrystalBox_4"};
    // The icon the crystal box button shows for a gold store of `goldStore` out of `capacity`.
    static const char* CrystalIcon(int32_t goldStore, int32_t capacity);
    // The guide's lists below this object when the preparation area is not on the canvas.
    static constexpr const char* kGuideWeaponList = "Preparation/BottomArea/WeaponBag/List";
    static constexpr const char* kGuideSlotList = "Preparation/Scroll/Content/WeaponSlot/SlotList";

    // Screen nodes below "Battle_Main" (found by Init when not set in the scene).
    Ref<GameObject> CollectBtn;      // "CrystalBoxBtn"
    Ref<GameObject> ClearNotice;     // "WaveClear"
    Ref<GameObject> TopArea;         // the top bar's root (the level manager's `TopArea` first)
    Ref<GameObject> PrepareArea;     // "Preparation"
    Ref<GameObject> PauseWindow;     // "PauseWindow"
    Ref<GameObject> GameOverWindow;  // "GameOverWindow"
    Ref<GameObject> FightingStyleWindow, ShopGuideWindow, AdGetDiamondWindow;
    Ref<Text> CollectText;    // "CrystalBoxBtn/Txt_Value"
    Ref<UiImage> CollectImg;  // "CrystalBoxBtn/Img_icon"
    bool runTestMode = false;
    std::unique_ptr<cb::PrepareArea> prepareArea;  // on PrepareArea once Init has run

    // The areas, made by Init on their roots.
    std::unique_ptr<cb::TopArea> topArea;
    // The wave-break shop window (made by Init from its template over the canvas).
    std::unique_ptr<BattleShopUI> shopArea;
    // The weapon and passive attribute windows (made by Init over the canvas).
    std::unique_ptr<WeaponAttributeUI> weaponAttributeUI;
    std::unique_ptr<PassiveAttributeUI> passiveAttributeUI;

    // What the screen shows, as the areas would draw it.
    int64_t shownColdDown = 0;  // countdown seconds on the top bar
    int32_t shownWave = 0, shownMaxWave = 0;
    int32_t shownGold = 0;       // battle gold on the top bar
    int32_t shownGoldStore = 0;  // gold store on the crystal box button
    bool waveBreakOpen = false;
    WaveBreakWindow waveBreakWindow = WaveBreakWindow::None;
    int32_t waveBreaks = 0;  // wave breaks opened in this battle
    bool gameOverShown = false;
    bool gameOverWin = false;
    bool pauseShown = false;
    std::string shownReward;  // reward text of the last crystal box payout ("100_0_<gold>")
    bool initialised = false;
    // The weapon test panel (its two displays are placed on the canvas by Init).
    std::unique_ptr<WeaponTestPanel> testPanel;
    // The pause dialog and the result screen (made by Init).
    std::unique_ptr<PauseUI> pauseUI;
    std::unique_ptr<GameOverUI> gameOverUI;
    // The wave break's dialogs (made by Init).
    std::unique_ptr<SelectStyleUI> selectStyleUI;
    std::unique_ptr<ShopGuideUI> shopGuideUI;
    std::unique_ptr<BoxGetDiamondUI> boxUI;
    // The reward window of the last crystal box payout (gone once tapped away).
    Ref<GameObject> rewardWindow;

    // The crystal box button: opens the crystal box dialog.
    void PressCrystalBox();

    // Called once by the battle manager when the level has been loaded.
    void Init();
    // The preparation area's start button: starts the next wave.
    void StartNextWave();
    // The pause button and the pause dialog's resume button.
    void PressPause();
    void PressResume();
    // The pause dialog's home button: asks whether to leave the battle (text 304) on the message
    // panel. "No" closes the question and then runs `afterNo` (when given); "Yes" closes it, hides
    // the pause dialog, lets time run again, reports the quit and ends the battle as a defeat.
    void PressHome(std::function<void()> afterNo = {});
    // The quit question while it is open.
    Ref<GameObject> quitMessage;
    static constexpr int32_t kQuitQuestionText = 304;

    // Return / Space: in a wave break the preparation area's start button (notice 305 for a row
    // that cannot fight), before the first wave the next wave directly. Nothing while a dialog that
    // covers the start button is open (WaveBreakDialogOpen).
    void PressStartKey();
    // Escape / gamepad B when no back button took it: closes the quit question or the pause dialog,
    // and during a running wave presses the pause button where a tap could reach it. Before the
    // first wave, in a wave break and in the weapon test nothing runs that a pause would stop.
    void PressPauseKey();
    // The battle's keys read once a frame: Return / Space (PressStartKey) and the shop's keys.
    void HandleKeys(const InputSystem& input);
    // The fight style choice, the crystal box dialog or the guide's gifts are on the screen.
    bool WaveBreakDialogOpen() const;

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    static void Register();

private:
    void OnGameEvent(const HeroGameEvents& e);
    void OpenWaveBreak();
    void PayOutGoldStore();
    void UpdateCollectButton();
    void UpdateGoldStoreNotice();
    void PlaceAreas();
    void SetColdDown(float gameSec);
    void SetWave(int32_t wave, int32_t maxWave);
    void SetHeroStopped(bool stopped);
    void OpenTestPanel();
    void CloseTestPanel();
    // What the screen showed when the weapon test started; leaving it brings that back.
    struct BeforeTest {
        bool open = false;
        bool top = false, prepare = false, collect = false, shop = false, heroStopped = false;
    } _beforeTest;
    bool _heroStopped = false;
    static void Show(const Ref<GameObject>& node, bool shown);

    EventListener<HeroGameEvents> _events;
};

}  // namespace cb
