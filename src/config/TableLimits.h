// The ranges that the game relies on when it takes table values into its own types: fields that it
// keeps in 32 bits (hit points, ids, times in milliseconds), counts that drive loops (monsters per
// spawn, projectiles per shot) and the packed lists that a battle reads every wave (wave times,
// spawn lists). Checked once when the tables load, so a value out of range stops start-up with one
// error naming the table, the row and the field, instead of hanging a battle or being cut short.
#pragma once

#include <string>

#include "config/ConfigLoader.h"

namespace cb {

class TableLimits {
public:
    // The most monsters one spawn-list entry may bring, and projectiles one shot may fire.
    static constexpr int64_t kMaxCount = 1000;
    // The longest time a table may give, in milliseconds (a day).
    static constexpr int64_t kMaxMilliseconds = 86'400'000;

    // True when every checked value lies in its range; otherwise false and `error` says where
    // ("table MonsterGroup, row 3 (ID 4): field Monster: …").
    static bool Check(const ConfigLoader& tables, std::string& error);
};

}  // namespace cb
