// The built-in player's judgement, kept apart from the battle it plays so each choice can be checked
// on a small situation: where to push the joystick (away from monsters that come close, over drops
// when the way is clear, never out of the walkable area), how strong a weapon is, which slot of the
// row a bag weapon should go into, whether a slot bought now would work at the end of the row, and
// which shop offer is worth its price. Everything here is a plain function of its arguments: no
// clock, no random numbers, so a seeded run makes the same choices every time.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "battle/weapons/WeaponSlotState.h"
#include "platform/core/Math.h"

namespace cb {

// --- Steering ---------------------------------------------------------------------------------------

struct SteerThreat {
    Vec2 position;
    float weight = 1;  // elites and bosses count for more
};

struct SteerDrop {
    Vec2 position;
    bool health = false;  // a health restore (worth a detour only when hurt)
};

struct SteerSituation {
    Vec2 hero;
    float hpShare = 1;  // current health / maximum, 0..1
    std::vector<SteerThreat> threats;
    std::vector<SteerDrop> drops;
    std::vector<Vec2> shots;  // monster projectiles near the hero
    // The walkable area (the level's corner tiles); with max <= min there is no bound.
    Vec2 areaMin, areaMax;
};

struct SteerTuning {
    float dangerRadius = 3.2f;   // monsters nearer than this push the hero away
    float panicRadius = 1.6f;    // with a monster this near, drops are ignored
    float dropSafety = 2.0f;     // a drop with a monster this near it is not worth the walk
    float dropReach = 9.0f;      // drops further than this are left for later
    float edgeMargin = 2.5f;     // the area's edges push back from this distance inward
    float engageRadius = 6.0f;   // with no monster nearer, the hero drifts toward the swarm
    float shotRadius = 1.8f;     // monster projectiles nearer than this push the hero aside
    float joystickLength = 100;  // length of the joystick value answered (layout units)
};

// The joystick value for this situation: zero when the hero should stand.
Vec2 ChooseJoystick(const SteerSituation& s, const SteerTuning& t = {});
// The drop the hero would walk to, if any (index into s.drops).
std::optional<size_t> ChooseDrop(const SteerSituation& s, const SteerTuning& t = {});

// --- The slot row -----------------------------------------------------------------------------------

// One slot of the row as the row check sees it.
struct RowSlot {
    int64_t slotType = 0;  // 0 main, else auxiliary
    int64_t hookable = 1;
    int64_t selfBlock = 1;
    int64_t hookBlock = 0;
    bool hasWeapon = false;
};

// The states the row check would give each slot (the same walk as the weapon store's check).
std::vector<WeaponSlotState> PredictRowStates(const std::vector<RowSlot>& row, int64_t powerLimit);
// Whether a slot appended to the row, then given a weapon, would work without breaking a slot that
// works now.
bool AppendedSlotWorks(const std::vector<RowSlot>& row, const RowSlot& added, int64_t powerLimit);

// How well a row works: the weapons in working slots, then the empty slots a weapon would work in
// (compare as a pair: more working weapons first).
std::pair<int, int> RowWorth(const std::vector<RowSlot>& row, int64_t powerLimit);

// A slot row picked up and put down elsewhere in the row (the rows between close up behind it),
// as dragging one row over the others does. Weapons move with their slots.
struct RowMove {
    size_t from = 0, to = 0;
};
// The row as it is after `move`.
std::vector<RowSlot> ApplyRowMove(const std::vector<RowSlot>& row, RowMove move);
// The move that makes the row worth most (the first such move on a tie); none when no move makes
// the row work better.
std::optional<RowMove> ChooseRowMove(const std::vector<RowSlot>& row, int64_t powerLimit);

// A weapon's worth to the player: its shop price, growing with the upgrade entries its kind took.
float WeaponStrength(int64_t price, int32_t level);

// One slot for equip planning: its kind and the strength of what it holds (none when empty).
struct EquipSlot {
    bool main = false;
    std::optional<float> weapon;  // strength of the weapon in it
    bool usable = true;           // the row check would let a weapon here work
};

// One move of a bag weapon into the row.
struct EquipMove {
    size_t slot = 0;  // index in the row
    size_t bag = 0;   // index in the bag
};

// The next move that makes the row stronger: the strongest bag weapon into the first usable empty
// slot (main slots before auxiliary ones), else into the slot holding the weakest weapon when it is
// clearly stronger (main slots first). None when the row cannot get better from the bag.
std::optional<EquipMove> ChooseEquip(const std::vector<EquipSlot>& row, const std::vector<float>& bag);

// --- The shop ---------------------------------------------------------------------------------------

enum class OfferKind { Weapon, WeaponUpgrade, Passive, PassiveUpgrade, Slot };

// One offer as the player judges it.
struct OfferView {
    OfferKind kind = OfferKind::Weapon;
    int32_t price = 0;
    bool free = false;  // the recommended extra offer (no gold)
    bool soldOut = false;
    float strength = 0;      // weapons and weapon upgrades: the weapon's strength
    bool equipped = false;   // weapon upgrades: the weapon kind sits in a slot
    bool slotWorks = false;  // slots: would work at the end of the row
    bool slotMain = false;   // slots: a main slot
};

// What the player knows about its own side when it shops.
struct LoadoutView {
    int32_t gold = 0;
    int32_t bagCount = 0;
    int32_t bagCapacity = 5;
    int32_t passiveCount = 0;
    int32_t passiveCapacity = 4;
    int32_t usableEmptySlots = 0;  // empty slots a weapon would work in
    int32_t spareWeapons = 0;      // bag weapons with no usable empty slot to go to
    float weakestEquipped = 0;     // strength of the weakest equipped weapon (0: none)
};

// How much the offer is worth to the player now (0: not worth buying).
float OfferValue(const OfferView& o, const LoadoutView& l);
// The offer to buy next: the best value for its price among those the gold pays for (free ones
// first). None when nothing is worth buying.
std::optional<size_t> ChooseOffer(const std::vector<OfferView>& offers, const LoadoutView& l);
// Whether to pay for a refresh: nothing left worth buying, the gold covers the refresh and still an
// average offer after it, and fewer than `maxRefreshes` refreshes were bought this break.
bool ShouldRefresh(const std::vector<OfferView>& offers, const LoadoutView& l, int32_t refreshPrice,
                   int32_t refreshesBought, int32_t typicalPrice, int32_t maxRefreshes = 3);

// Whether to lock the stock for the next wave break: not locked yet, nothing affordable is worth
// buying now, and an offer that is worth its price costs more than the gold but no more than
// `reachGold` (what the player expects to hold at the next break).
bool ShouldLock(const std::vector<OfferView>& offers, const LoadoutView& l, bool locked, int32_t reachGold);

// --- The stage to play ----------------------------------------------------------------------------

// One stage as the home page's stage select shows it, with the player's own battles on it.
struct StageView {
    bool unlocked = false;
    bool cleared = false;
    int32_t defeatsInARow = 0;  // the player's latest battles were on it and all lost: how many
};

// The player's latest battles while they are all lost on one stage: a victory, or a battle on
// another stage, starts the count over.
class DefeatStreak {
public:
    void Record(int64_t stage, bool won);
    // How many of the latest battles were lost on `stage` (0 unless the streak is on it).
    int32_t On(int64_t stage) const { return stage == _stage ? _count : 0; }

private:
    int64_t _stage = 0;
    int32_t _count = 0;
};

// The index of the stage to play next: the newest unlocked one; but when that one is not cleared yet
// and its last `defeatsBeforeReplay` battles (and more) were all lost, the newest cleared stage
// before it, for the gold and experience that buy supports and open them (0 turns that off). None
// when no stage is unlocked.
std::optional<size_t> ChooseStage(const std::vector<StageView>& stages, int32_t defeatsBeforeReplay);

}  // namespace cb
