/*
 * Makes the decisions of an automatic player as functions of plain snapshots: where to steer, how
 * to order and equip the slot row, what to buy and which stage to play. Steering sums pushes and
 * pulls into one joystick vector. The row functions all rest on PredictRowStates, which replays
 * the slot rules on a copy of the row, and the shop functions share OfferValue and ChooseOffer, so
 * buying, refreshing and locking agree on what is worth its gold. Only DefeatStreak keeps state
 * between calls.
 */
#include "autoplay/AutoPlanner.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace cb {

namespace {

// A flat or inverted box means there is no area: InsideArea then accepts any point and the edges
// do not push.
bool HasArea(const SteerSituation& s) {
    return s.areaMax.x > s.areaMin.x && s.areaMax.y > s.areaMin.y;
}

bool InsideArea(const SteerSituation& s, Vec2 p) {
    if (!HasArea(s)) return true;
    return p.x >= s.areaMin.x && p.x <= s.areaMax.x && p.y >= s.areaMin.y && p.y <= s.areaMax.y;
}

// Away from `from`; a monster standing exactly on the hero pushes to the right.
Vec2 Away(Vec2 hero, Vec2 from) {
    Vec2 d = (hero - from).Normalized();
    return d == Vec2{} ? Vec2{1, 0} : d;
}

}  // namespace

// Picks the drop with the lowest cost, which is its distance, halved for health when the hero is
// below half. At 40% health a heal 4 away costs 2 and beats another drop 3 away. Reach is tested
// on the real distance, and a tie keeps the earlier drop.
std::optional<size_t> ChooseDrop(const SteerSituation& s, const SteerTuning& t) {
    std::optional<size_t> best;
    float bestCost = std::numeric_limits<float>::max();
    for (size_t i = 0; i < s.drops.size(); ++i) {
        const SteerDrop& d = s.drops[i];
        if (d.health && s.hpShare >= 0.75f) continue;  // saved for when it helps
        if (!InsideArea(s, d.position)) continue;
        float dist = Vec2::Distance(s.hero, d.position);
        if (dist > t.dropReach) continue;
        bool guarded = false;
        for (const SteerThreat& m : s.threats)
            if (Vec2::Distance(m.position, d.position) < t.dropSafety) guarded = true;
        if (guarded) continue;
        float cost = dist;
        if (d.health && s.hpShare < 0.5f) cost *= 0.5f;
        if (cost < bestCost) {
            bestCost = cost;
            best = i;
        }
    }
    return best;
}

// Adds up weighted directions, then keeps only the direction of the sum: the result is either zero
// or joystickLength long. The strengths below therefore matter only relative to each other.
Vec2 ChooseJoystick(const SteerSituation& s, const SteerTuning& t) {
    Vec2 push;
    float nearest = std::numeric_limits<float>::max();
    Vec2 nearestPos;
    float threat = 0;  // how hard the monsters press
    for (const SteerThreat& m : s.threats) {
        float d = Vec2::Distance(s.hero, m.position);
        // Tracked before the radius test, because the approach further down needs the nearest
        // monster even when it is outside dangerRadius.
        if (d < nearest) {
            nearest = d;
            nearestPos = m.position;
        }
        if (d >= t.dangerRadius) continue;
        // k runs from 0 at the radius to 1 on the hero, so the strength grows from 0.5 to 3 times
        // the weight; halfway it is 1.125 times.
        float k = 1 - d / t.dangerRadius;
        float strength = m.weight * (0.5f + 2.5f * k * k);
        push += Away(s.hero, m.position) * strength;
        threat += strength;
    }

    for (Vec2 shot : s.shots) {
        float d = Vec2::Distance(s.hero, shot);
        if (d >= t.shotRadius) continue;
        float k = 1 - d / t.shotRadius;
        float strength = 0.3f + 1.5f * k * k;
        push += Away(s.hero, shot) * strength;
        threat += strength;
    }

    if (threat > 0) {
        // Circle round the swarm instead of backing straight into a wall: add the side-step that
        // leads toward the middle of the area.
        Vec2 away = push.Normalized();
        Vec2 side{-away.y, away.x};
        Vec2 centre = HasArea(s) ? (s.areaMin + s.areaMax) * 0.5f : s.hero;
        // Of the two perpendiculars, takes the one pointing to the centre. With a push of (2, 0)
        // and the centre below the hero, side turns from (0, 1) to (0, -1) and the push becomes
        // (2, -1.2). Without an area the dot product is 0 and the first side stays.
        if (Vec2::Dot(side, centre - s.hero) < 0) side = -side;
        push += side * (0.6f * push.Magnitude());
    }

    // A monster inside panicRadius suspends collecting. With no monsters, nearest keeps its huge
    // start value and drops are considered.
    std::optional<size_t> drop = nearest >= t.panicRadius ? ChooseDrop(s, t) : std::nullopt;
    if (drop) {
        const SteerDrop& d = s.drops[*drop];
        float pull = d.health && s.hpShare < 0.5f ? 2.5f : 1.5f;
        push += (d.position - s.hero).Normalized() * pull;
    } else if (threat == 0 && !s.threats.empty() && nearest > t.engageRadius) {
        // Nothing close: keep the monsters within the weapons' reach.
        push += (nearestPos - s.hero).Normalized() * 0.6f;
    }

    if (HasArea(s)) {
        // The edges push back, harder the closer the hero gets.
        auto edge = [&](float gap) {
            // Full 3.0 at or beyond the edge, 1.5 at half the margin, 0 from the margin inward.
            return gap < t.edgeMargin ? 3.0f * (1 - std::max(gap, 0.0f) / t.edgeMargin) : 0.0f;
        };
        push.x += edge(s.hero.x - s.areaMin.x) - edge(s.areaMax.x - s.hero.x);
        push.y += edge(s.hero.y - s.areaMin.y) - edge(s.areaMax.y - s.hero.y);
    }

    // Nearly balanced pushes release the stick; normalizing them would turn a tiny remainder into
    // a full-length move.
    if (push.Magnitude() < 0.05f) return {};
    return push.Normalized() * t.joystickLength;
}

// --- The slot row -------------------------------------------------------------------------------------

std::vector<WeaponSlotState> PredictRowStates(const std::vector<RowSlot>& row, int64_t powerLimit) {
    using S = WeaponSlotState;
    std::vector<S> states(row.size(), S::ERROR_NONE_EQUIP);
    // For a main slot (slotType 0) this sums its own block and those of the working slots hung on
    // it. Adding up the main slots alone therefore counts each block once.
    std::vector<int64_t> used(row.size(), 0);
    auto totalPower = [&] {
        int64_t sum = 0;
        for (size_t i = 0; i < row.size(); ++i)
            if (row[i].slotType == 0) sum += used[i];
        return sum;
    };
    std::optional<size_t> main;
    for (size_t i = 0; i < row.size(); ++i) {
        const RowSlot& cur = row[i];
        // Becomes the main slot before it is checked, so the slots behind a failing main slot are
        // judged against it and not against an earlier one.
        if (cur.slotType == 0) main = i;
        // The first failing rule names the state, so the order matters: an empty slot beyond the
        // power limit reports the power, not the missing weapon. The loop must run left to right,
        // since a hung slot needs the final state of its left neighbour.
        S st;
        if (!main)
            st = S::ERROR_PRE_SLOT_INVALID;
        else if (totalPower() + cur.selfBlock > powerLimit)
            st = S::ERROR_NOT_ENOUGH_TOTAL_SLOT;
        else if (!cur.hasWeapon)
            st = S::ERROR_NONE_EQUIP;
        else if (*main == i)
            st = S::NORMAL;
        else if (i == 0 || row[i - 1].hookable == 0)
            st = S::ERROR_PRE_CAN_NOT_HANG_UP;
        else if (states[i - 1] != S::NORMAL)
            st = S::ERROR_PRE_SLOT_INVALID;
        else if (row[*main].selfBlock + row[*main].hookBlock < cur.selfBlock + used[*main])
            st = S::ERROR_NOT_ENOUGH_SLOT;
        else
            st = S::NORMAL;
        states[i] = st;
        // Only working slots take up room. A main slot with selfBlock 2 and hookBlock 3 offers 5:
        // a hung slot of 2 raises its use to 4, and another of 2 would need 6 and is refused.
        if (main && st == S::NORMAL) {
            used[*main] += cur.selfBlock;
            if (*main != i) used[i] += cur.selfBlock;
        }
    }
    return states;
}

bool AppendedSlotWorks(const std::vector<RowSlot>& row, const RowSlot& added, int64_t powerLimit) {
    std::vector<WeaponSlotState> before = PredictRowStates(row, powerLimit);
    std::vector<RowSlot> grown = row;
    grown.push_back(added);
    // Assumes a weapon in the new slot, since an empty one could never reach NORMAL.
    grown.back().hasWeapon = true;
    std::vector<WeaponSlotState> after = PredictRowStates(grown, powerLimit);
    if (after.back() != WeaponSlotState::NORMAL) return false;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] == WeaponSlotState::NORMAL && after[i] != WeaponSlotState::NORMAL) return false;
    return true;
}

// Returns the working weapons first and the usable empty slots second, so comparing pairs puts
// working weapons above any number of empty slots. Each empty slot is tried alone: two main slots
// of block 2 under a limit of 2 both count as usable.
std::pair<int, int> RowWorth(const std::vector<RowSlot>& row, int64_t powerLimit) {
    const std::vector<WeaponSlotState> states = PredictRowStates(row, powerLimit);
    int working = 0, usableEmpty = 0;
    for (size_t i = 0; i < row.size(); ++i) {
        if (row[i].hasWeapon) {
            if (states[i] == WeaponSlotState::NORMAL) ++working;
            continue;
        }
        std::vector<RowSlot> filled = row;
        filled[i].hasWeapon = true;
        if (PredictRowStates(filled, powerLimit)[i] == WeaponSlotState::NORMAL) ++usableEmpty;
    }
    return {working, usableEmpty};
}

std::vector<RowSlot> ApplyRowMove(const std::vector<RowSlot>& row, RowMove move) {
    std::vector<RowSlot> moved = row;
    if (move.from >= row.size() || move.to >= row.size()) return moved;
    RowSlot picked = moved[move.from];
    moved.erase(moved.begin() + static_cast<std::ptrdiff_t>(move.from));
    // The target index is the final position, counted after the removal: moving 0 to 2 in A, B, C,
    // D gives B, C, A, D.
    moved.insert(moved.begin() + static_cast<std::ptrdiff_t>(move.to), picked);
    return moved;
}

// Tries each single move and keeps the best that strictly improves RowWorth. Nothing is returned
// when no single move helps, so applying the result repeatedly comes to an end.
std::optional<RowMove> ChooseRowMove(const std::vector<RowSlot>& row, int64_t powerLimit) {
    std::pair<int, int> best = RowWorth(row, powerLimit);
    std::optional<RowMove> pick;
    for (size_t from = 0; from < row.size(); ++from)
        for (size_t to = 0; to < row.size(); ++to) {
            if (to == from) continue;
            const std::pair<int, int> worth = RowWorth(ApplyRowMove(row, {from, to}), powerLimit);
            if (worth > best) {
                best = worth;
                pick = RowMove{from, to};
            }
        }
    return pick;
}

// A price of 100 at level 2 gives 160. The clamps keep the result positive for a zero price or a
// negative level.
float WeaponStrength(int64_t price, int32_t level) {
    return static_cast<float>(std::max<int64_t>(price, 1)) *
           (1.0f + 0.3f * static_cast<float>(std::max(level, 0)));
}

// Offers only the strongest bag weapon: first to an empty usable slot, then as a replacement, with
// main slots ahead of the others both times.
std::optional<EquipMove> ChooseEquip(const std::vector<EquipSlot>& row, const std::vector<float>& bag) {
    if (bag.empty()) return std::nullopt;
    size_t bestBag = 0;
    for (size_t i = 1; i < bag.size(); ++i)
        if (bag[i] > bag[bestBag]) bestBag = i;

    for (bool wantMain : {true, false})
        for (size_t i = 0; i < row.size(); ++i)
            if (row[i].usable && !row[i].weapon && row[i].main == wantMain) return EquipMove{i, bestBag};

    for (bool wantMain : {true, false}) {
        std::optional<size_t> weakest;
        for (size_t i = 0; i < row.size(); ++i) {
            if (!row[i].usable || !row[i].weapon || row[i].main != wantMain) continue;
            if (!weakest || *row[i].weapon < *row[*weakest].weapon) weakest = i;
        }
        // The margin stops swaps between near equals: against a weakest weapon of 100 the new one
        // must exceed 116. Other slots are looked at only when no main slot passes.
        if (weakest && bag[bestBag] > *row[*weakest].weapon * 1.15f + 1.0f)
            return EquipMove{*weakest, bestBag};
    }
    return std::nullopt;
}

// --- The shop -----------------------------------------------------------------------------------------

float OfferValue(const OfferView& o, const LoadoutView& l) {
    if (o.soldOut) return 0;
    switch (o.kind) {
        case OfferKind::Weapon:
            if (l.bagCount >= l.bagCapacity) return 0;
            if (l.usableEmptySlots > l.spareWeapons) return o.strength;
            // An upgrade is worth its gain plus 5: strength 130 against 100 gives 35. A
            // weakestEquipped of 0 skips this comparison.
            if (l.weakestEquipped > 0 && o.strength > l.weakestEquipped * 1.15f + 1.0f)
                return o.strength - l.weakestEquipped + 5.0f;
            return l.spareWeapons == 0 ? o.strength * 0.3f : 0.0f;  // a spare for the next slot
        case OfferKind::WeaponUpgrade:
            return o.equipped ? o.strength * 0.6f + 10.0f : 0.0f;
        case OfferKind::Passive:
            return l.passiveCount < l.passiveCapacity ? 30.0f : 0.0f;
        case OfferKind::PassiveUpgrade:
            return 22.0f;
        case OfferKind::Slot:
            if (!o.slotWorks) return 0;
            // A slot is worth more when a spare weapon is ready to fill it.
            if (o.slotMain) return l.spareWeapons > 0 ? 60.0f : 40.0f;
            return l.spareWeapons > 0 ? 50.0f : 32.0f;
    }
    return 0;
}

// The first free offer with any value wins regardless of ratio. Paid ones compete on value per
// gold and must exceed 0.25: a value of 30 passes at price 100 (0.3) but not at 120 (exactly
// 0.25).
std::optional<size_t> ChooseOffer(const std::vector<OfferView>& offers, const LoadoutView& l) {
    for (size_t i = 0; i < offers.size(); ++i)
        if (offers[i].free && OfferValue(offers[i], l) > 0) return i;
    std::optional<size_t> best;
    float bestRatio = 0.25f;  // below this an offer is not worth its gold
    for (size_t i = 0; i < offers.size(); ++i) {
        const OfferView& o = offers[i];
        if (o.free || o.price > l.gold) continue;
        float value = OfferValue(o, l);
        if (value <= 0) continue;
        float ratio = value / static_cast<float>(std::max(o.price, 1));
        if (ratio > bestRatio) {
            bestRatio = ratio;
            best = i;
        }
    }
    return best;
}

bool ShouldRefresh(const std::vector<OfferView>& offers, const LoadoutView& l, int32_t refreshPrice,
                   int32_t refreshesBought, int32_t typicalPrice, int32_t maxRefreshes) {
    if (refreshesBought >= maxRefreshes) return false;
    if (ChooseOffer(offers, l)) return false;
    // A refresh must leave gold for a purchase: at 10 for the refresh and 40 as the typical price,
    // 50 is needed. The 64-bit sum cannot overflow.
    return static_cast<int64_t>(l.gold) >= static_cast<int64_t>(refreshPrice) + typicalPrice;
}

// Locks for an offer that is too dear now but within reachGold and passes ChooseOffer's ratio.
// With 50 gold and a reach of 90, a value of 30 at price 80 (0.375) locks. While something can be
// bought now, it does not lock.
bool ShouldLock(const std::vector<OfferView>& offers, const LoadoutView& l, bool locked, int32_t reachGold) {
    if (locked || ChooseOffer(offers, l)) return false;
    for (const OfferView& o : offers) {
        if (o.free || o.soldOut || o.price <= l.gold || o.price > reachGold) continue;
        if (OfferValue(o, l) / static_cast<float>(std::max(o.price, 1)) > 0.25f) return true;
    }
    return false;
}

void DefeatStreak::Record(int64_t stage, bool won) {
    if (won) {
        _stage = 0;
        _count = 0;
        return;
    }
    // Defeats on stages 3, 3 and 4 count 1, 2 and 1. A win on any stage clears the streak.
    _count = stage == _stage ? _count + 1 : 1;
    _stage = stage;
}

// Treats the last unlocked entry as the newest, so the list must be in stage order. After enough
// defeats in a row on an uncleared front stage, it falls back to the nearest earlier cleared one,
// or stays if there is none; a limit of 0 or less turns this off.
std::optional<size_t> ChooseStage(const std::vector<StageView>& stages, int32_t defeatsBeforeReplay) {
    std::optional<size_t> newest;
    for (size_t i = 0; i < stages.size(); ++i)
        if (stages[i].unlocked) newest = i;
    if (!newest) return std::nullopt;
    const StageView& front = stages[*newest];
    if (front.cleared || defeatsBeforeReplay <= 0 || front.defeatsInARow < defeatsBeforeReplay) return newest;
    // Tests before decrementing, so the unsigned index starts just below newest and ends after 0
    // without wrapping.
    for (size_t i = *newest; i-- > 0;)
        if (stages[i].unlocked && stages[i].cleared) return i;
    return newest;
}

}  // namespace cb
