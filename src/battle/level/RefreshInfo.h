// The spawn schedule's records: a spawn step (all groups of a wave with the same start time) and
// one monster entry of a group, plus a queued spawn position.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace cb {

struct RefreshMonsterInfo {
    float lastRefreshSec = 0;  // spawn-clock time of the last spawn; 0 = not yet spawned
    float intervalSec = 0;     // the group's IntervalTime ÷ 1000
    int64_t monsterID = 0;
    int32_t cnt = 0;  // monsters per spawn
};

struct RefreshInfo {
    float refreshSec = 0;                          // start time in milliseconds after the wave start
    std::vector<RefreshMonsterInfo> monsters;      // repeating groups
    std::vector<RefreshMonsterInfo> onceMonsters;  // groups that spawn once
};

// A queued spawn position.
struct RefreshNode {
    Vec2 pos;
    int32_t MonsterId = 0;
};

}  // namespace cb
