// The built-in player (--autoplay). It decides from the game's state but acts only the way a person
// does: the joystick value of the hero's move controller (kiting away from monsters that come
// close, walking over drops when the way is clear), and for everything else taps and drags at the
// screen positions of the nodes a person would press, sent through the UI driver into the input
// queue and routed by the UI like a finger's: the preparation area's start and style buttons,
// bag weapons dragged onto slots, slot rows dragged over each other, the shop's buy, refresh, lock
// and close buttons, the result screen's quit button and, at home, the progress rewards, the support
// page (its navigation button, a tile, the upgrade button, back to the fight page), the stage select
// (the mini map, a card or an arrow until the carousel settles on the stage, its select button) and
// the start button. A node that is
// not on screen or is covered is waited for (logged once); after a few seconds the player gives
// that step up for the wave break. Screens the game does not show yet are listed in
// AutoPlayerScreens.h; their steps are skipped.
//
// It sits on its own persistent object and finds the battle through the battle manager's accessor,
// so it waits out start-up and the scene loads. In a wave break it takes one action every
// `actionInterval` seconds of game time, so a watched run shows each choice. A run into one battle
// (--stage) ends once the start scene is entered after the result; a run from the start scene plays
// `battlesToPlay` battles first, waiting for energy when there is none (a headless run moves its
// simulated wall clock on instead of waiting). It uses no random numbers and no wall clock: a
// seeded headless run plays the same way every time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/HeroGameEvents.h"
#include "autoplay/AutoPlanner.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace cb {

class Engine;
class HeroCharacter;
class HeroLevelManager;
class HeroBattleShop;
class HeroWeaponStore;
class Battle_Main;
class GameObject;
class InputSystem;
class UiDriver;

class AutoPlayer : public Component {
public:
    // Seconds of game time between two actions of a wave break (and before the first one).
    float actionInterval = 0.2f;
    // Refreshes bought at most per wave break.
    int32_t maxRefreshesPerBreak = 3;
    // Ends the run when its battles are over (off: the player only plays).
    bool quitWhenDone = true;
    // Seconds of game time the player holds the joystick before it looks at the battle again (a
    // person's reaction time; 0 = every frame).
    float reactionTime = 0.2f;
    // Seconds of game time the player waits for a node to come on screen before it gives the step
    // up for this wave break (or this visit of the home screen).
    float waitGiveUp = 5.0f;
    // Battles to play before the run ends: 1 for a run into one battle (--stage), the --battles
    // value for a run from the start scene.
    int32_t battlesToPlay = 1;
    // Supports are bought on the home screen when the gold allows (off: never).
    bool buySupports = true;
    // Defeats in a row on the newest stage after which the player replays the newest stage it has
    // won once, for gold and experience, before it tries again (0: it always plays the newest).
    int32_t defeatsBeforeReplay = 2;
    SteerTuning steering;

    // Puts a player on its own persistent object "AutoPlayer" of the engine's world, with its own
    // UI driver feeding `input`.
    static AutoPlayer* Spawn(Engine& engine, InputSystem& input);
    AutoPlayer();
    ~AutoPlayer() override;
    // Acts through `driver` (which must outlive the player) instead of a driver of its own.
    void UseDriver(UiDriver& driver);

    // --- What it would do now, judged from the game (public so a test can check each choice) --------
    // The joystick value for this frame (zero outside a running wave).
    Vec2 JoystickValue() const;
    // The situation the steering judges, read from the battle.
    SteerSituation ReadSituation() const;
    // A bag weapon to move into an empty or weaker slot (none when none helps).
    std::optional<EquipMove> PlanEquip() const;
    // A slot row to drag to another place so that the row works better (none when none helps).
    std::optional<RowMove> PlanRowMove() const;
    // The shop offer to buy (its index in the stock; none when nothing is worth its price).
    std::optional<int32_t> PlanPurchase() const;
    // A paid refresh, when nothing in the stock is worth buying and the gold allows it.
    bool PlanRefresh() const;
    // The lock, when an offer worth having is just out of reach of the gold (not two breaks running).
    bool PlanLock() const;
    // The unlocked fight style that fits the hero's weapons best (none when no style is open).
    std::optional<int32_t> PlanStyle() const;
    // The first battle's weapon guide: the index of its strongest gift.
    int32_t PlanGuideGift() const;
    // The support to buy the next level of at home: the cheapest one the gold and the account level
    // allow now (none when nothing can be bought, or `buySupports` is off).
    std::optional<int32_t> PlanSupport() const;
    // The stage to play next, as an index of the home page's stage list (none without a home page
    // or an unlocked stage).
    std::optional<int32_t> PlanStage() const;

    // The strength the player gives a weapon kind (its price, raised by its upgrade entries).
    static float Strength(int32_t weaponId, const HeroWeaponStore* store);

    // What happened so far (for the run's log and tests): actions that took effect.
    int32_t purchases = 0, refreshes = 0, locks = 0, equips = 0, rowMoves = 0, wavesStarted = 0;
    int32_t battlesFinished = 0;  // result screens left through their quit button
    int32_t supportsBought = 0;   // support levels bought on the support page
    std::optional<bool> result;   // the current battle ended: true = victory
    // Gestures sent, and steps given up because their node never came on screen.
    int32_t gestures = 0, givenUp = 0;
    bool finished() const { return _finished; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Register();

private:
    // What one step of the player did.
    enum class Step { None, Acted, Waiting };

    void BindJoystick(HeroCharacter& hero);
    void BattleStep(HeroLevelManager& level, Battle_Main& screen);
    void HomeStep();
    Step ArrangeStep(Battle_Main& screen);
    Step ShopStep(Battle_Main& screen);
    Step OpenShopStep(Battle_Main& screen);
    Step StartStep(Battle_Main& screen);
    Step DialogSteps(Battle_Main& screen);
    Step CloseRewardWindow();
    Step ProgressRewardStep();
    Step SupportStep();
    Step StageSelectStep();
    Step ResultStep(Battle_Main& screen);
    void OnGameEvent(const HeroGameEvents& e);
    std::vector<RowSlot> CurrentRow() const;
    void NewVisit();

    // The gestures: a tap on `node` / a drag of `node` onto `onto`, when the node is on screen and
    // not covered; otherwise Waiting (logged once per node and visit), or None once given up.
    // `check` runs when the gesture has played and the player's interval has passed; false means
    // the gesture did not take effect (logged, and the step is not tried again this visit).
    // `awayFrom`: the tap lands outside that node's rectangle (a backdrop beside its window).
    Step TapNode(GameObject* node, const std::string& key, std::function<bool()> check = {},
                 GameObject* awayFrom = nullptr);
    Step DragNode(GameObject* node, GameObject* onto, const std::string& key, std::function<bool()> check);
    Step Unreached(const std::string& key, const std::string& what);
    bool GivenUp(const std::string& key) const { return _givenUp.count(key) > 0; }
    bool Settled(GameObject& node, const std::string& key);
    static bool PrepareAreaShown();
    static bool SupportPageShown();

    EventListener<HeroGameEvents> _events;
    Ref<HeroCharacter> _boundHero;
    mutable Vec2 _stick;  // the joystick value held until _stickUntil
    mutable double _stickUntil = -1;
    std::unique_ptr<UiDriver> _ownDriver;
    UiDriver* _driver = nullptr;
    double _nextActionAt = 0;
    // One visit: a wave break, the time before the first wave, a result screen, the home screen.
    enum class Visit { None, Prepare, Break, Result, Home } _visit = Visit::None;
    int32_t _visitBreak = -1;  // the wave break count of the screen when the visit began
    int32_t _breakRefreshes = 0, _shopOpens = 0;
    bool _autoSetDone = false, _styleTried = false, _guideTaken = false, _boxTaken = false;
    std::set<int32_t> _failedOffers;    // offers of this stock that would not land
    std::set<std::string> _givenUp;     // steps given up this visit
    std::set<std::string> _waitLogged;  // waits logged this visit
    std::map<std::string, double> _waitingSince;
    std::map<std::string, Vec2> _lastPlace;  // where each node to press was seen last frame
    std::function<bool()> _check;            // the effect the last gesture should have had
    std::string _checkKey;
    double _checkUntil = 0;  // game time after which a check that still fails counts as failed
    bool _finished = false;
    Ref<HeroLevelManager> _battle;  // the battle being played
    int32_t _stockGen = 0;
    int32_t _lockedBreak = -1;  // the wave break in which the player locked the stock last           //
                                // counts the shop stocks seen (a refresh makes a new one)
    double _energyAdvancedAt = -1;
    bool _energyLogged = false;
    DefeatStreak _defeats;  // the player's own battles
    // Gold plus gold store when the last wave started, and what the last wave brought (the lock's
    // judgement of what the next wave will bring).
    int64_t _goldAtWaveStart = -1, _lastWaveGold = 0;
};

}  // namespace cb
