// Readers for the lists that table rows pack into text fields: id lists ("101|102"), pair lists
// ("1_30|2_70"), upgrade groups ("60;301_50;302_50|40;303_100"), bar lists of integers or decimals,
// reward texts ("1_0_500;3_0_5") and the few fixed-shape fields (a slot's TriggerValue_3, a
// launcher's Ready, a monster's MovAIValue, a buff's Value, a fight style's positions).
//
// Texts are split on single characters keeping empty pieces (an empty text is one empty piece).
// Pieces are decimal numbers: integers are 32-bit unless a reader says otherwise, decimals use "."
// as the decimal point; surrounding spaces are allowed. A reader that meets a piece that is not a
// number where one is required fails as a whole (returns no value); readers that check the number of
// pieces of an entry skip malformed entries instead, as their comments say.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cb {

std::vector<std::string> SplitText(std::string_view text, char separator);
// Splits on a separator of several characters (the "%s" markers of language texts).
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);

std::optional<int32_t> ParseInt32(std::string_view piece);
std::optional<int64_t> ParseInt64(std::string_view piece);
std::optional<double> ParseDecimal(std::string_view piece);

// Id list: integers joined by "|". With skipZero the 0 entries are left out.
std::optional<std::vector<int32_t>> ReadIdList(std::string_view text, bool skipZero);
std::optional<std::vector<int64_t>> ReadIdList64(std::string_view text, bool skipZero);

struct IdPair {
    int32_t first = 0;
    int32_t second = 0;
    bool operator==(const IdPair&) const = default;
};

// Pair list: entries joined by "|", each two integers joined by "_".
// ReadPairListStrict skips every entry that does not have exactly two pieces (and fails only when a
// two-piece entry holds a piece that is not a number); ReadPairList uses the first two pieces of each
// entry and fails when an entry has fewer than two or a piece is not a number.
std::optional<std::vector<IdPair>> ReadPairListStrict(std::string_view text);
std::optional<std::vector<IdPair>> ReadPairList(std::string_view text);

// Upgrade groups: groups joined by "|"; in a group, items joined by ";": the group's weight, then
// entry id and weight joined by "_".
struct UpgradeGroup {
    int32_t weight = 0;
    std::vector<IdPair> entries;  // (entry id, weight)
};
std::optional<std::vector<UpgradeGroup>> ReadUpgradeGroups(std::string_view text);
// Every entry id that an upgrade text names (the first piece of every part that splits at "_" into
// exactly two pieces), in text order, repeats kept. Parts that are not two numbers are skipped.
std::vector<int32_t> UpgradeEntryIds(std::string_view text);

// Bar lists: values joined by "|".
std::optional<std::vector<int32_t>> ReadIntBarList(std::string_view text);
std::optional<std::vector<int64_t>> ReadInt64BarList(std::string_view text);
std::optional<std::vector<double>> ReadDecimalBarList(std::string_view text);

// Reward text: items joined by ";", each type, identifier and amount joined by "_".
struct RewardItem {
    int32_t type = 0;
    int32_t id = 0;
    int64_t amount = 0;
    bool operator==(const RewardItem&) const = default;
};
std::optional<std::vector<RewardItem>> ReadRewardText(std::string_view text);

// A buff's Value: attribute type and amount joined by "_" (exactly two pieces).
struct BuffValue {
    int32_t type = 0;
    int32_t amount = 0;
};
std::optional<BuffValue> ReadBuffValue(std::string_view text);

// A slot's TriggerValue_3: exactly three pieces joined by "_" (ignored integer, per-copy bonus, cap).
// Any other number of pieces gives no value (the slot's trigger value is left alone).
struct TriggerBonus {
    double perCopy = 0;
    double cap = 0;
};
std::optional<TriggerBonus> ReadTriggerValue3(std::string_view text);

// A launcher's Ready: exactly two pieces joined by "|" (mode, wind-up ms). Anything else: no wind-up.
struct ReadyInfo {
    int32_t mode = 0;
    double timeMs = 0;
};
std::optional<ReadyInfo> ReadReady(std::string_view text);

// A chasing monster's MovAIValue in world units (near, stop, far), each piece / 10000. Fewer than
// three pieces give all zeros; pieces that are not numbers give no value.
struct ChaseDistances {
    double nearDis = 0;
    double stopDis = 0;
    double farDis = 0;
};
std::optional<ChaseDistances> ReadChaseDistances(std::string_view text);

// A wandering monster's MovAIValue: wait range in ms and wander radius range in 1/10000 units.
struct WanderParams {
    double minWaitMs = 0;
    double maxWaitMs = 0;
    double minRadius = 0;
    double maxRadius = 0;
};
std::optional<WanderParams> ReadWanderParams(std::string_view text);

// A fight style's NeedWeaponAndTag entry: order number and its style tags ("2_3,5").
struct StylePosition {
    int32_t order = 0;
    std::vector<int32_t> tags;
};
std::optional<std::vector<StylePosition>> ReadStylePositions(std::string_view text);

// --- Lenient readers ----------------------------------------------------------------------------
// For texts where one bad piece should not cost the rest: a piece that is not what the reader wants
// is skipped and logged as an error naming where the text came from; the good pieces are kept in
// text order. An empty text has no pieces (nothing is logged). The lines go through RepeatedLog, so a
// text read every wave or every shot costs one line.

// Where a text was read from, for the line
// config: table <table>, ID <row>, field <field>: piece "<piece>" is not <shape>; it is skipped
struct TextSource {
    std::string_view table;
    int64_t row = 0;
    std::string_view field;
};

// Integers (64-bit) or decimals joined by `separator`.
std::vector<int64_t> ReadIntPieces(std::string_view text, char separator, const TextSource& source);
std::vector<double> ReadDecimalPieces(std::string_view text, char separator, const TextSource& source);

// "id_n|id_n": pieces joined by "|", each exactly two integers (64-bit) joined by "_".
struct IdCount {
    int64_t id = 0;
    int64_t n = 0;
    bool operator==(const IdCount&) const = default;
};
std::vector<IdCount> ReadIdCounts(std::string_view text, const TextSource& source);

// "a_b|a_b": pieces joined by "|", each exactly two integers (32-bit) joined by "_".
std::vector<IdPair> ReadIdPairs(std::string_view text, const TextSource& source);

// Ids (32-bit) joined by `separator`, one entry per piece: a piece that is not a number leaves its
// position empty (logged: ... piece "<piece>" is not a whole number; that position is empty).
std::vector<std::optional<int32_t>> ReadIdsAt(std::string_view text, char separator,
                                              const TextSource& source);

// Pieces joined by `separator` as they stand, for fields whose pieces are read one by one.
inline std::vector<std::string> ReadPieces(std::string_view text, char separator) {
    if (text.empty()) return {};
    return SplitText(text, separator);
}

// A text that holds one decimal: `fallback` when it is not one, logged
// ("config: table <table>, ID <row>, field <field>: "<text>" is not a number; <fallback> is used").
double ReadDecimalOr(std::string_view text, double fallback, const TextSource& source);

}  // namespace cb
