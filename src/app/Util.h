// Small shared helpers: random numbers, the wall clock, vector rotation, damage-type texts, slot
// colours and text formatting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace cb {

enum class SlotLightState : int32_t { SELF = 0, USED = 1, UNUSE = 2, TOTAL_UNUSE = 3 };

// A calendar date and time (UTC unless said otherwise).
struct DateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    static DateTime FromUnixSeconds(int64_t seconds);
};

class Util {
public:
    static constexpr int64_t kUnixEpochInCalendarSeconds = 62135596800;  // 0001-01-01 to 1970-01-01

    // a + b, held at the int64 limits instead of wrapping.
    static int64_t SaturatingAdd(int64_t a, int64_t b) {
        int64_t out = 0;
        if (__builtin_add_overflow(a, b, &out)) return b > 0 ? INT64_MAX : INT64_MIN;
        return out;
    }
    // [a, b), a when b == a.
    static int32_t Random(int32_t a, int32_t b);
    // [a, b], both ends included.
    static float Random(float a, float b);
    // Whole seconds since 0001-01-01 00:00:00 UTC.
    static int64_t GetCurrentUTCSecond();
    // Turns (x, y) clockwise by `angle` degrees in a y-up frame.
    static Vec2 RotationVec2(Vec2 v, float angle);
    // Texts 990011 / 990012 (physical / elemental) and 990013 / 990014 (melee / ranged).
    static void GetWeaponDamageTypeTextID(int64_t damageType, int64_t& attrText, int64_t& rangeText);
    // The language texts of a slot's trigger line (preparation area, shop card, slot window), one
    // "%s" each: an auto slot's time between shots, an event slot's trigger chance, and the slot's
    // trigger value. They have ids of their own; 990011–990014 are the damage-type names.
    static constexpr int32_t SLOT_TRIGGER_COOLDOWN_TEXT = 990031;
    static constexpr int32_t SLOT_TRIGGER_CHANCE_TEXT = 990032;
    static constexpr int32_t SLOT_TRIGGER_VALUE_TEXT = 990033;
    static std::string ToFitZero(int64_t number, int width);
    // Replaces "{0}", "{1}", ... one index after another.
    static std::string FormatString(std::string str, const std::vector<std::string>& arr);
    static std::string GetFormatTimeString(const DateTime& time, int type);
    static Color GetSlotColor(SlotLightState state);
};

}  // namespace cb
