/*
 * Adds damage to a running total that each sample moves into a bounded queue.
 */
#include "battle/weapons/WeaponTestInfo.h"

#include <limits>

namespace cb {

void WeaponTestInfo::UpdateDps(int32_t amount) {
    // The 64-bit sum cannot overflow before the limits are tested.
    const int64_t sum = static_cast<int64_t>(totalDps) + amount;
    if (sum > std::numeric_limits<int32_t>::max())
        totalDps = std::numeric_limits<int32_t>::max();
    else if (sum < std::numeric_limits<int32_t>::min())
        totalDps = std::numeric_limits<int32_t>::min();
    else
        totalDps = static_cast<int32_t>(sum);
}

void WeaponTestInfo::Sample() {
    // Dropping before appending keeps the queue within kMaxSamples.
    if (totalDpsQue.size() >= kMaxSamples) totalDpsQue.pop_front();
    totalDpsQue.push_back(totalDps);
    totalDps = 0;
}

}  // namespace cb
