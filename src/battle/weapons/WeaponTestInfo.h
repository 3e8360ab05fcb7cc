// What the weapon test mode shows for one weapon: its slot and weapon icons and the damage it dealt
// in each of the last quarter-second samples (at most 20, five seconds).
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace cb {

class WeaponTestInfo {
public:
    static constexpr size_t kMaxSamples = 20;

    std::string slot_icon;    // the slot row's Icon
    std::string weapon_icon;  // the weapon row's Icon
    int32_t totalDps = 0;     // damage since the last sample
    std::deque<int32_t> totalDpsQue;

    // The weapon's emitter reports every damage its bullets deal (saturating at the int32 range).
    void UpdateDps(int32_t amount);
    // One sample: drops the oldest when 20 are kept, appends totalDps, restarts it.
    void Sample();
};

}  // namespace cb
