// The battle screen's controller (flow only: what opens and closes when): it turns the game events
// of a battle into screen changes — the top bar during a wave, the wave-clear notice and the crystal
// box button while dropped items fly in, the wave break (preparation area and shop) after them, the
// pause dialog and the result screen — and starts the drop collection. Lives on the scene object
// "Battle_Main"; the battle manager calls Init once the level is loaded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/HeroGameEvents.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "ui/battle/TopArea.h"
#include "ui/battle/GameOverUI.h"
#include "ui/battle/PauseUI.h"
#include "ui/battle/PrepareArea.h"
#include "ui/battle/BattleShopUI.h"
#include "ui/battle/WeaponAttributeUI.h"

namespace cb {

// Which window the wave break opened.
enum class WaveBreakWindow { None, Shop, GuideBuyWeapon, GuideChangeSlot, SelectStyle };

class Battle_Main : public Component {
public:
    static constexpr const char* kObjectName = "Battle_Main";

    // Screen nodes below "Battle_Main" (found by Init when not set in the scene).
    Ref<GameObject> CollectBtn;      // "CrystalBoxBtn"
    Ref<GameObject> ClearNotice;     // "WaveClear"
    Ref<GameObject> TopArea;         // the top bar's root (the level manager's `TopArea` first)
    Ref<GameObject> PrepareArea;     // "Preparation"
    Ref<GameObject> PauseWindow;     // "PauseWindow"
    Ref<GameObject> GameOverWindow;  // "GameOverWindow"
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
    // The pause dialog and the result screen (made by Init).
    std::unique_ptr<PauseUI> pauseUI;
    std::unique_ptr<GameOverUI> gameOverUI;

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
    // that cannot fight), before the first wave the next wave directly.
    void PressStartKey();

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    static void Register();

private:
    void OnGameEvent(const HeroGameEvents& e);
    void OpenWaveBreak();
    void PayOutGoldStore();
    void UpdateCollectButton();
    void SetColdDown(float gameSec);
    void SetWave(int32_t wave, int32_t maxWave);
    void SetHeroStopped(bool stopped);
    static void Show(const Ref<GameObject>& node, bool shown);

    EventListener<HeroGameEvents> _events;
};

}  // namespace cb
