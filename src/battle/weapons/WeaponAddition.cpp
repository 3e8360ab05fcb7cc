/*
 * Folds upgrade rows into one running set of bonuses. SetData is called once per row with its
 * count, and each number goes through AddScaled, which multiplies, adds and saturates; the three
 * text columns pass through DecimalText first. Results accumulate on top of what the fields
 * already hold, so a rebuild has to start from a fresh object.
 */
#include "battle/weapons/WeaponAddition.h"

#include <algorithm>
#include <limits>
#include <string>

#include "config/ConfigRows.h"
#include "config/TableText.h"
#include "platform/log/Log.h"
#include "platform/log/RepeatedLog.h"

namespace cb {

namespace {

// field += count × value, kept inside the int32 range.
void AddScaled(int32_t& field, int64_t value, int32_t count) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    // |value| may be as large as int64 allows: clamp it first so the product cannot overflow.
    int64_t v = std::clamp<int64_t>(value, lo, hi);
    // With both factors inside the int32 range the product is at most 2^62 in size, so adding the
    // field still fits int64. For example, field 2147483000 plus 1000 × 1 gives 2147484000, which
    // is stored as 2147483647.
    int64_t sum = static_cast<int64_t>(field) + v * static_cast<int64_t>(count);
    field = static_cast<int32_t>(std::clamp(sum, lo, hi));
}

// Empty text is a normal 0 and stays silent; only text that fails to parse is logged.
int64_t DecimalText(const std::string& text, const char* field, int64_t rowId) {
    if (text.empty()) return 0;
    std::optional<int64_t> v = ParseInt64(text);
    if (!v) {
        RepeatedLog::Warningf("Weapon_Passive_Upgrade {}: {} \"{}\" is not a whole number; it counts as 0",
                              rowId, field, text);
        return 0;
    }
    return *v;
}

}  // namespace

// Call order matters for buffId: a later row replaces it even when its count is 0, which leaves
// the sums unchanged.
void WeaponAddition::SetData(const Weapon_Passive_Upgrade& row, int32_t count) {
    AddScaled(range, row.Affixe_Range, count);
    AddScaled(projectileNum, row.Affixe_ProjectileNum, count);
    AddScaled(cooldown, row.Affixe_Cooldown, count);
    AddScaled(interval, row.Affixe_Interval, count);
    AddScaled(power, row.Affixe_Power, count);
    AddScaled(size, row.Affixe_Size, count);
    AddScaled(speed, row.Affixe_Speed, count);
    AddScaled(duration, row.Affixe_Duration, count);
    AddScaled(through, row.Affixe_Through, count);
    AddScaled(critical, row.Affixe_Critical, count);
    AddScaled(criticalDamage, row.Affixe_CriticalDamage, count);
    AddScaled(thrust, row.Affixe_Thrust, count);
    AddScaled(trigger, row.Affixe_TriggerRate, count);
    // The on-hit buff is the last entry's, while its bonuses sum over all entries.
    buffId = static_cast<int32_t>(std::clamp<int64_t>(row.Buff, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
    AddScaled(buffValue, DecimalText(row.BuffValue, "BuffValue", row.ID), count);
    AddScaled(buffDuration, DecimalText(row.BuffTime, "BuffTime", row.ID), count);
    AddScaled(buffInterval, DecimalText(row.BuffInterval, "BuffInterval", row.ID), count);
    AddScaled(damageRevise, row.Affixe_Damage, count);
}

}  // namespace cb
