// The built-in player (--autoplay). It plays a battle through what a person's input reaches and
// nothing else: the joystick value of the hero's move controller (kiting away from monsters that
// come close, walking over drops when the way is clear), the start button, the crystal box, the
// weapon gift of the first battle's guide, the fight-style choice and the style button (AutoSet),
// the shop's purchase and refresh buttons, and equipping bag weapons into empty or weaker slots.
// When the battle ends it takes the result (the result screen's commit) and ends the run.
//
// It sits on its own persistent object and finds the battle through the battle manager's accessor,
// so it waits out start-up and the scene load. In a wave break it takes one action every
// `actionInterval` seconds of game time, so a watched run shows each choice. It uses no random
// numbers and no wall clock: a seeded headless run plays the same way every time.
#pragma once

#include <cstdint>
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

class AutoPlayer : public Component {
public:
    // Seconds of game time between two actions of a wave break (and before the first one).
    float actionInterval = 0.2f;
    // Refreshes bought at most per wave break.
    int32_t maxRefreshesPerBreak = 3;
    // Ends the run when the battle is over (off: the player only plays).
    bool quitWhenDone = true;
    // Seconds of game time the player holds the joystick before it looks at the battle again (a
    // person's reaction time; 0 = every frame).
    float reactionTime = 0.2f;
    SteerTuning steering;

    // Puts a player on its own persistent object "AutoPlayer" of the engine's world.
    static AutoPlayer* Spawn(Engine& engine);

    // --- What it does, one call each (public so a test can drive them one at a time) -------------
    // The joystick value for this frame (zero outside a running wave).
    Vec2 JoystickValue() const;
    // The situation the steering judges, read from the battle.
    SteerSituation ReadSituation() const;
    // One move of a bag weapon into an empty or weaker slot; false when none helps.
    bool EquipStep();
    // One purchase from the shop's stock; false when nothing is worth its price (or no shop).
    bool BuyStep();
    // One paid refresh when nothing in the stock is worth buying and the gold allows it.
    bool RefreshStep();
    // Picks the unlocked fight style that fits the hero's weapons best, if the choice is open.
    bool ChooseStyleStep();
    // The crystal box: pays the gold store out when it holds something (once per wave break).
    bool CrystalBoxStep();
    // The first battle's weapon guide: takes the strongest of its gifts.
    bool GuideGiftStep();
    // The style button, once per wave break while it would change the row.
    bool AutoSetStep();

    // The strength the player gives a weapon kind (its price, raised by its upgrade entries).
    static float Strength(int32_t weaponId, const HeroWeaponStore* store);

    // What happened so far (for the run's log and tests).
    int32_t purchases = 0, refreshes = 0, equips = 0, wavesStarted = 0;
    std::optional<bool> result;  // set when the battle ended: true = victory

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Register();

private:
    void BindJoystick(HeroCharacter& hero);
    void BreakStep(HeroLevelManager& level, Battle_Main& screen);
    void PrepareStep(Battle_Main& screen);
    void StartWave(Battle_Main& screen);
    void OnGameEvent(const HeroGameEvents& e);
    bool StyleChoiceOpen(const Battle_Main& screen) const;
    std::vector<RowSlot> CurrentRow() const;

    EventListener<HeroGameEvents> _events;
    Ref<HeroCharacter> _boundHero;
    mutable Vec2 _stick;  // the joystick value held until _stickUntil
    mutable double _stickUntil = -1;
    double _nextActionAt = 0;
    bool _inBreak = false;
    bool _boxTaken = false, _guideTaken = false, _styleTried = false, _autoSetDone = false;
    int32_t _breakRefreshes = 0;
    std::set<int32_t> _failedOffers;  // offers of this stock that would not land
    bool _finished = false;
    double _noBattleSince = -1;
};

}  // namespace cb
