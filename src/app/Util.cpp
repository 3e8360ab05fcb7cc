/*
 * Wraps the engine's random source and clock, formats dates and texts, and gives access to the
 * game constants. The constants come through a replaceable provider: SetGameConstSource stores it
 * and GameConst asks it on each call, falling back to defaults, so GameConst also works before a
 * provider is set. Dates run from a second count through DateTime::FromUnixSeconds to
 * GetFormatTimeString.
 */
#include "app/Util.h"

#include <cmath>

#include "app/Const.h"
#include "platform/random/Random.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"

namespace cb {

namespace {
// Days from 1970-01-01 to a civil date and back (proleptic Gregorian calendar).
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    // Shifts day 0 to 0000-03-01, so that the leap day falls at the end of a counted year. For
    // 1970-01-01, z becomes 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which gives day
    // 1, month 1 and year 369 + 1600 + 1.
    z += 719468;
    // Integer division truncates toward zero; the subtraction turns it into a floor for negative
    // z, which keeps doe within 0 to 146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}
}  // namespace

DateTime DateTime::FromUnixSeconds(int64_t seconds) {
    // Rounds down for times before 1970 so that rest is never negative: -1 gives day -1 and rest
    // 86399, which is 1969-12-31 23:59:59.
    int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    int64_t rest = seconds - days * 86400;
    DateTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

int32_t Util::Random(int32_t a, int32_t b) {
    // The cb:: is needed because inside Util the plain name Random means these member functions.
    return cb::Random::Instance().Range(a, b);
}

float Util::Random(float a, float b) {
    return cb::Random::Instance().Range(a, b);
}

int64_t Util::GetCurrentUTCSecond() {
    return Time::UtcNowSeconds() + kUnixEpochInCalendarSeconds;
}

Vec2 Util::RotationVec2(Vec2 v, float angle) {
    double r = static_cast<double>(angle) * 3.14159265358979323846 / 180.0;
    double c = std::cos(r), s = std::sin(r);
    // For (1, 0) and 90 degrees, c is 0 and s is 1, which gives (0, -1).
    return {static_cast<float>(v.x * c + v.y * s), static_cast<float>(v.y * c - v.x * s)};
}

void Util::GetWeaponDamageTypeTextID(int64_t damageType, int64_t& attrText, int64_t& rangeText) {
    // Each text depends on one bit alone, so any value yields both: 5 gives 990011 and 990013, 2
    // gives 990012 and 990014.
    attrText = (damageType & 1) ? 990011 : 990012;
    rangeText = (damageType & 4) ? 990013 : 990014;
}

std::string Util::ToFitZero(int64_t number, int width) {
    std::string s = std::to_string(number);
    // Pads 7 to "07" at width 2; a number already wider is returned uncut.
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return s;
}

std::string Util::FormatString(std::string str, const std::vector<std::string>& arr) {
    for (size_t k = 0; k < arr.size(); ++k) {
        const std::string marker = "{" + std::to_string(k) + "}";
        size_t pos = 0;
        while ((pos = str.find(marker, pos)) != std::string::npos) {
            str.replace(pos, marker.size(), arr[k]);
            // Continues behind the inserted text; otherwise an argument containing its own marker
            // would be replaced forever.
            pos += arr[k].size();
        }
    }
    return str;
}

std::string Util::GetFormatTimeString(const DateTime& t, int type) {
    // Type 4 is the one format there is; other types give an empty string. Month and day are not
    // padded, the time is: 1970-1-1 00:00:00.
    if (type != 4) return {};
    return FormatString("{0}-{1}-{2} {3}:{4}:{5}",
                        {std::to_string(t.year), std::to_string(t.month), std::to_string(t.day),
                         ToFitZero(t.hour, 2), ToFitZero(t.minute, 2), ToFitZero(t.second, 2)});
}

Color Util::GetSlotColor(SlotLightState state) {
    static const Color table[4] = {{219 / 255.0f, 129 / 255.0f, 129 / 255.0f, 1},
                                   {53 / 255.0f, 237 / 255.0f, 147 / 255.0f, 1},
                                   {255 / 255.0f, 227 / 255.0f, 191 / 255.0f, 1},
                                   {125 / 255.0f, 112 / 255.0f, 91 / 255.0f, 1}};
    int i = static_cast<int>(state);
    // The table follows the order of SlotLightState; a value outside it takes the first colour.
    return table[i >= 0 && i < 4 ? i : 0];
}

void Const::Register() {
    ComponentRegistry::Instance()
        .Register<Const>("Const")
        .Field("COLLECT_DROP_ITEM_SPEED", &Const::COLLECT_DROP_ITEM_SPEED)
        .Field("MAX_DROP_ITEM_COLLECTION_CNT", &Const::MAX_DROP_ITEM_COLLECTION_CNT)
        .Field("REFRESH_PLAYER_RADIUS", &Const::REFRESH_PLAYER_RADIUS)
        .Field("REFRESH_POINT_RADIUS", &Const::REFRESH_POINT_RADIUS)
        .Field("REFRESH_NOTICE_SECOND", &Const::REFRESH_NOTICE_SECOND)
        .Field("GET_STRENGTH_SEC", &Const::GET_STRENGTH_SEC)
        .Field("MAX_STRENGTH_COUNT", &Const::MAX_STRENGTH_COUNT)
        .Field("BATTLE_COST_STRENGTH", &Const::BATTLE_COST_STRENGTH)
        .Field("WAIT_FOR_COLLECT_COMPLATE_SEC", &Const::WAIT_FOR_COLLECT_COMPLATE_SEC)
        .Field("BEAT_BACK_COOLDOWN", &Const::BEAT_BACK_COOLDOWN)
        .Field("SHARE_RED_FRAME", &Const::SHARE_RED_FRAME)
        .Field("SHARE_RED_CHANGE_FRAME", &Const::SHARE_RED_CHANGE_FRAME)
        .Field("SHARE_YELLOW_FRAME", &Const::SHARE_YELLOW_FRAME)
        .Field("SHARE_YELLOW_CHANGE_FRAME", &Const::SHARE_YELLOW_CHANGE_FRAME)
        .Field("PLAYER_BE_HITTED_COOLDOWN", &Const::PLAYER_BE_HITTED_COOLDOWN)
        .Field("StartAddSlotListHeight", &Const::StartAddSlotListHeight)
        .Field("PrepareWindowOriginHeight", &Const::PrepareWindowOriginHeight)
        .Field("BATTLE_SHOP_PRICE_GROW_BASE", &Const::BATTLE_SHOP_PRICE_GROW_BASE)
        .Field("BATTLE_SHOP_REFRESH_COST", &Const::BATTLE_SHOP_REFRESH_COST)
        .Field("DEAD_ALPHA_DEC", &Const::DEAD_ALPHA_DEC)
        .Field("gameOverUITimeSet", &Const::gameOverUITimeSet);
}

namespace {
std::function<const Const*()>& ConstSource() {
    // Created on first use, so a provider can be set during static initialization in whatever
    // order that runs.
    static std::function<const Const*()> source;
    return source;
}
}  // namespace

void SetGameConstSource(std::function<const Const*()> source) {
    // Passing an empty function brings GameConst back to the defaults.
    ConstSource() = std::move(source);
}

const Const& GameConst() {
    if (const auto& source = ConstSource())
        if (const Const* c = source()) return *c;
    // Never deleted, so references to it stay valid until the process ends, even in static
    // destructors.
    static const Const* defaults = new Const();
    return *defaults;
}

}  // namespace cb
