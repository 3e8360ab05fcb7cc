/*
 * Tests loaded table rows against declared ranges and stops at the first value that breaks one.
 * Check pairs a table's rows with integer limits and, for packed texts, with a function that
 * inspects the row; CheckRows then walks the rows with those lists. The text checks split a field
 * with ReadPieces and read its parts with ParseInt64. Helpers return a description of the problem,
 * or no value when there is none, and CheckRows adds the table, row and field before handing the
 * message out through the error string.
 */
#include "config/TableLimits.h"

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "config/TableText.h"

namespace cb {

namespace {

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// One integer column to check, named by a pointer to member so that one loop can read it from
// different row types. The member is an int64_t, which lets a value beyond 32 bits be seen here at
// full size. Leaving out min and max means the whole int32_t range.
template <class Row>
struct IntLimit {
    const char* field;
    int64_t Row::*member;
    int64_t min = kInt32Min;
    int64_t max = kInt32Max;
};

// A check of a text field: what is wrong with it, or nothing.
template <class Row>
struct TextLimit {
    const char* field;
    // Gets the whole row and picks out its own text field.
    std::function<std::optional<std::string>(const Row&)> check;
};

// Both ends are allowed: with 0 to 99, 99 gives no value and 100 gives "100 is not within 0 to
// 99". A result that holds a value means failure, the opposite of a parse result.
std::optional<std::string> OutOfRange(int64_t value, int64_t min, int64_t max) {
    if (value >= min && value <= max) return std::nullopt;
    return fmt::format("{} is not within {} to {}", value, min, max);
}

// Goes row by row and tests a row's integers before its texts, so the first problem in that order
// is the one reported. Row needs an ID member for the message. On success the error string is left
// as it was, so only the return value tells whether the check passed.
template <class Row>
bool CheckRows(const char* table, const std::vector<Row>& rows, const std::vector<IntLimit<Row>>& ints,
               const std::vector<TextLimit<Row>>& texts, std::string& error) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // Returns false so that a failed limit can fill in the error and leave CheckRows in one
        // statement. The row number is the vector index, so the fourth row is reported as row 3.
        auto fail = [&](const char* field, const std::string& what) {
            error = fmt::format("table {}, row {} (ID {}): field {}: {}", table, i, row.ID, field, what);
            return false;
        };
        for (const IntLimit<Row>& limit : ints)
            if (auto what = OutOfRange(row.*(limit.member), limit.min, limit.max))
                return fail(limit.field, *what);
        for (const TextLimit<Row>& limit : texts)
            if (auto what = limit.check(row)) return fail(limit.field, *what);
    }
    return true;
}

// Wave times: milliseconds joined by "|", each at least 1. An empty text is no waves.
std::optional<std::string> CheckWaveTimes(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // ReadPieces keeps empty pieces, so a doubled or trailing "|" is refused: "1000||2000" fails
    // at its empty middle piece.
    for (const std::string& piece : ReadPieces(text, '|')) {
        auto ms = ParseInt64(piece);
        if (!ms) return fmt::format("\"{}\" is not a number", piece);
        // "1500|0" passes 1500 and then returns "0 is not within 1 to 86400000".
        if (auto what = OutOfRange(*ms, 1, TableLimits::kMaxMilliseconds)) return what;
    }
    return std::nullopt;
}

// A spawn list: "monster id_count" entries joined by "|". An empty text spawns nothing.
std::optional<std::string> CheckSpawnList(const std::string& text) {
    if (text.empty()) return std::nullopt;
    for (const std::string& piece : ReadPieces(text, '|')) {
        std::vector<std::string> parts = ReadPieces(piece, '_');
        // The size is tested first so that parts[1] is not touched when the "_" is absent. An
        // entry with one part or three leaves both values empty and gets the same message as a
        // part that is not a number.
        auto id = parts.size() == 2 ? ParseInt64(parts[0]) : std::nullopt;
        auto count = parts.size() == 2 ? ParseInt64(parts[1]) : std::nullopt;
        if (!id || !count)
            return fmt::format("\"{}\" is not a monster id and a count joined by \"_\"", piece);
        // ParseInt64 accepts 3000000000, so such an id gets this range message instead of being
        // called malformed. The text from OutOfRange is dropped because the message here also
        // quotes the entry.
        if (OutOfRange(*id, kInt32Min, kInt32Max))
            return fmt::format("the monster id {} in \"{}\" is not within {} to {}", *id, piece, kInt32Min,
                               kInt32Max);
        // A count of 0 is allowed. In "101_5|102_1001" the first entry passes and the second
        // fails, as 1001 is above kMaxCount.
        if (OutOfRange(*count, 0, TableLimits::kMaxCount))
            return fmt::format("the count {} in \"{}\" is not within 0 to {}", *count, piece,
                               TableLimits::kMaxCount);
    }
    return std::nullopt;
}

}  // namespace

// The calls are chained with &&, so the first table that fails ends the check and its message
// stays in the error string. A field listed without numbers gets the int32_t range; other ranges
// stand beside the field, such as IntervalTime, which accepts -1 where StartTime begins at 0. A
// further integer field needs an int64_t member, and a further text field needs a lambda that
// passes the row's text to its check.
bool TableLimits::Check(const ConfigLoader& t, std::string& error) {
    constexpr int64_t kMs = kMaxMilliseconds;
    return CheckRows<AccountLv>("AccountLv", t.m_AccountLvData.Data, {{"ID", &AccountLv::ID}}, {}, error) &&
           CheckRows<Buff>("Buff", t.m_BuffData.Data,
                           {{"MutexID", &Buff::MutexID},
                            {"MutexLv", &Buff::MutexLv},
                            {"MaxStack", &Buff::MaxStack},
                            {"Time", &Buff::Time},
                            {"Interval", &Buff::Interval}},
                           {}, error) &&
           CheckRows<FightingStyle>(
               "FightingStyle", t.m_FightingStyleData.Data,
               {{"ID", &FightingStyle::ID}, {"UnlockStage", &FightingStyle::UnlockStage}}, {}, error) &&
           CheckRows<Monster>("Monster", t.m_MonsterData.Data,
                              {{"MonsterID", &Monster::MonsterID},
                               {"Hp", &Monster::Hp},
                               {"Atk", &Monster::Atk},
                               {"Mov", &Monster::Mov}},
                              {}, error) &&
           CheckRows<MonsterGroup>(
               "MonsterGroup", t.m_MonsterGroupData.Data,
               {{"MapID", &MonsterGroup::MapID},
                {"Wave", &MonsterGroup::Wave},
                {"StartTime", &MonsterGroup::StartTime, 0, kMs},
                {"IntervalTime", &MonsterGroup::IntervalTime, -1, kMs}},
               {{"Monster", [](const MonsterGroup& r) { return CheckSpawnList(r.Monster); }}}, error) &&
           CheckRows<Player>("Player", t.m_PlayerData.Data,
                             {{"RoleID", &Player::RoleID},
                              {"Hp", &Player::Hp},
                              {"Defense", &Player::Defense},
                              {"MoveSpeed", &Player::MoveSpeed},
                              {"Attack", &Player::Attack},
                              {"Range", &Player::Range},
                              {"Size", &Player::Size},
                              {"Speed", &Player::Speed},
                              {"Cooldown", &Player::Cooldown},
                              {"Critical", &Player::Critical},
                              {"CriticalDamage", &Player::CriticalDamage}},
                             {}, error) &&
           CheckRows<Stage>(
               "Stage", t.m_StageData.Data, {{"ID", &Stage::ID}, {"MaxPhase", &Stage::MaxPhase, 0, 99}},
               {{"BattleTime", [](const Stage& r) { return CheckWaveTimes(r.BattleTime); }}}, error) &&
           CheckRows<Support>("Support", t.m_SupportData.Data,
                              {{"SupportID", &Support::SupportID}, {"Lv", &Support::Lv}}, {}, error) &&
           CheckRows<Weapon>("Weapon", t.m_WeaponData.Data,
                             {{"WeaponID", &Weapon::WeaponID},
                              {"DamageType", &Weapon::DamageType},
                              {"Launcher", &Weapon::Launcher},
                              {"Bullet", &Weapon::Bullet}},
                             {}, error) &&
           CheckRows<Weapon_Bullet>("Weapon_Bullet", t.m_Weapon_BulletData.Data,
                                    {{"TrackType", &Weapon_Bullet::TrackType},
                                     {"Weapon_Speed", &Weapon_Bullet::Weapon_Speed},
                                     {"Weapon_Duration", &Weapon_Bullet::Weapon_Duration}},
                                    {}, error) &&
           CheckRows<Weapon_Launcher>("Weapon_Launcher", t.m_Weapon_LauncherData.Data,
                                      {{"ProjectileNum", &Weapon_Launcher::ProjectileNum, 0, kMaxCount},
                                       {"Weapon_Cooldown", &Weapon_Launcher::Weapon_Cooldown},
                                       {"Weapon_Interval", &Weapon_Launcher::Weapon_Interval}},
                                      {}, error);
}

}  // namespace cb
