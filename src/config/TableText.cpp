/*
 * Turns packed text fields into typed values by splitting on separators and parsing each piece as
 * a number. The readers that return an optional give up on the first piece they cannot accept,
 * apart from entries they skip by piece count. The lenient readers take a TextSource, keep what
 * parses and log the rest. Both kinds rest on SplitText and the same number parsers, so blanks,
 * signs and overflow are treated alike throughout. An empty text differs: SplitText yields one
 * empty piece, which number readers refuse, while ReadPieces yields none.
 */
#include "config/TableText.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/log/RepeatedLog.h"

namespace cb {

namespace {

// Returns a view into the caller's characters, so it lasts only as long as they do. For an
// all-blank text b reaches the end, the e > b test stops the second loop there, and the result is
// empty.
std::string_view Trim(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    size_t e = s.size();
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return s.substr(b, e - b);
}

// Accepts a piece only when the whole of it, apart from outer blanks, is one number that fits Int.
template <class Int>
std::optional<Int> ParseInteger(std::string_view piece) {
    std::string_view s = Trim(piece);
    // std::from_chars takes a leading "-" but not a "+", so the plus is removed first. A lone "+"
    // becomes empty and gives no value.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    Int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The error code catches overflow, such as 2147483648 for int32_t; the end test catches
    // leftovers, such as "12a", where parsing stops after 12.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Shared loop of the bar-list readers. One bad piece discards the values already collected, and an
// empty text gives no value because its single empty piece does not parse.
template <class T, class Parse>
std::optional<std::vector<T>> ReadBar(std::string_view text, Parse parse) {
    std::vector<T> out;
    for (const std::string& piece : SplitText(text, '|')) {
        auto v = parse(piece);
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

}  // namespace

// The result has at least one piece, which ReadUpgradeGroups relies on when it takes items[0].
// Separators at the ends or side by side give empty pieces: "1||2|" becomes "1", "", "2", "".
std::vector<std::string> SplitText(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, at - start));
        // This may equal the text's size after a trailing separator; find then reports no match
        // and substr gives the last, empty piece.
        start = at + 1;
    }
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    // An empty separator would be found at start each time without moving it forward, so the loop
    // would never end. The text is returned whole instead.
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

// 3000000000 gives no value here, while ParseInt64 reads it.
std::optional<int32_t> ParseInt32(std::string_view piece) {
    return ParseInteger<int32_t>(piece);
}
std::optional<int64_t> ParseInt64(std::string_view piece) {
    return ParseInteger<int64_t>(piece);
}

std::optional<double> ParseDecimal(std::string_view piece) {
    std::string_view s = Trim(piece);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double value = 0;
    // The fixed format leaves out exponents: "1e3" stops at the "e" and is refused by the end test
    // below.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
    // std::from_chars also reads "inf" and "nan", so the isfinite test is needed to keep them out.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::vector<int32_t>> ReadIdList(std::string_view text, bool skipZero) {
    std::vector<int32_t> out;
    for (const std::string& piece : SplitText(text, '|')) {
        auto v = ParseInt32(piece);
        if (!v) return std::nullopt;
        // Zeros are dropped only after parsing, so a bad piece still fails the list. With skipZero
        // "101|0|102" gives 101 and 102.
        if (skipZero && *v == 0) continue;
        out.push_back(*v);
    }
    return out;
}

// Works as ReadIdList does, for ids that may exceed 32 bits.
std::optional<std::vector<int64_t>> ReadIdList64(std::string_view text, bool skipZero) {
    std::vector<int64_t> out;
    for (const std::string& piece : SplitText(text, '|')) {
        auto v = ParseInt64(piece);
        if (!v) return std::nullopt;
        if (skipZero && *v == 0) continue;
        out.push_back(*v);
    }
    return out;
}

std::optional<std::vector<IdPair>> ReadPairListStrict(std::string_view text) {
    std::vector<IdPair> out;
    for (const std::string& entry : SplitText(text, '|')) {
        std::vector<std::string> pieces = SplitText(entry, '_');
        // The piece count is judged before the numbers: "1_30|7|2_70" drops the 7 and keeps two
        // pairs, while "1_x" fails the whole text. An empty text therefore gives an empty list,
        // not a failure.
        if (pieces.size() != 2) continue;
        auto a = ParseInt32(pieces[0]);
        auto b = ParseInt32(pieces[1]);
        if (!a || !b) return std::nullopt;
        out.push_back({*a, *b});
    }
    return out;
}

std::optional<std::vector<IdPair>> ReadPairList(std::string_view text) {
    std::vector<IdPair> out;
    for (const std::string& entry : SplitText(text, '|')) {
        std::vector<std::string> pieces = SplitText(entry, '_');
        // Pieces after the second are ignored, so "1_30_9" gives (1, 30), an entry that
        // ReadPairListStrict would skip. An empty text has one piece and fails.
        if (pieces.size() < 2) return std::nullopt;
        auto a = ParseInt32(pieces[0]);
        auto b = ParseInt32(pieces[1]);
        if (!a || !b) return std::nullopt;
        out.push_back({*a, *b});
    }
    return out;
}

// For "60;301_50;302_50|40;303_100" the first group gets weight 60 with entries (301, 50) and
// (302, 50), the second weight 40 with (303, 100). A group of only a weight is accepted with no
// entries; a trailing "|" fails, since the empty group has no weight.
std::optional<std::vector<UpgradeGroup>> ReadUpgradeGroups(std::string_view text) {
    std::vector<UpgradeGroup> out;
    for (const std::string& groupText : SplitText(text, '|')) {
        std::vector<std::string> items = SplitText(groupText, ';');
        UpgradeGroup group;
        auto weight = ParseInt32(items[0]);
        if (!weight) return std::nullopt;
        group.weight = *weight;
        for (size_t i = 1; i < items.size(); ++i) {
            std::vector<std::string> pieces = SplitText(items[i], '_');
            if (pieces.size() < 2) return std::nullopt;
            auto id = ParseInt32(pieces[0]);
            auto w = ParseInt32(pieces[1]);
            if (!id || !w) return std::nullopt;
            group.entries.push_back({*id, *w});
        }
        out.push_back(std::move(group));
    }
    return out;
}

// Needs no special case for group weights: a part such as "60" splits into one piece and is passed
// over. Unlike ReadUpgradeGroups it cannot fail, so a damaged part costs only its own id.
std::vector<int32_t> UpgradeEntryIds(std::string_view text) {
    std::vector<int32_t> out;
    for (const std::string& groupText : SplitText(text, '|')) {
        for (const std::string& item : SplitText(groupText, ';')) {
            std::vector<std::string> pieces = SplitText(item, '_');
            if (pieces.size() != 2) continue;
            auto id = ParseInt32(pieces[0]);
            if (id && ParseInt32(pieces[1])) out.push_back(*id);
        }
    }
    return out;
}

std::optional<std::vector<int32_t>> ReadIntBarList(std::string_view text) {
    return ReadBar<int32_t>(text, [](std::string_view p) { return ParseInt32(p); });
}

std::optional<std::vector<int64_t>> ReadInt64BarList(std::string_view text) {
    return ReadBar<int64_t>(text, [](std::string_view p) { return ParseInt64(p); });
}

std::optional<std::vector<double>> ReadDecimalBarList(std::string_view text) {
    return ReadBar<double>(text, [](std::string_view p) { return ParseDecimal(p); });
}

// Only the amount is read as 64 bits. An empty text or a trailing ";" fails, because the empty
// item has one piece instead of three.
std::optional<std::vector<RewardItem>> ReadRewardText(std::string_view text) {
    std::vector<RewardItem> out;
    for (const std::string& item : SplitText(text, ';')) {
        std::vector<std::string> pieces = SplitText(item, '_');
        if (pieces.size() != 3) return std::nullopt;
        auto type = ParseInt32(pieces[0]);
        auto id = ParseInt32(pieces[1]);
        auto amount = ParseInt64(pieces[2]);
        if (!type || !id || !amount) return std::nullopt;
        out.push_back({*type, *id, *amount});
    }
    return out;
}

std::optional<BuffValue> ReadBuffValue(std::string_view text) {
    std::vector<std::string> pieces = SplitText(text, '_');
    if (pieces.size() != 2) return std::nullopt;
    auto type = ParseInt32(pieces[0]);
    auto amount = ParseInt32(pieces[1]);
    if (!type || !amount) return std::nullopt;
    return BuffValue{*type, *amount};
}

std::optional<TriggerBonus> ReadTriggerValue3(std::string_view text) {
    std::vector<std::string> pieces = SplitText(text, '_');
    if (pieces.size() != 3) return std::nullopt;
    auto perCopy = ParseDecimal(pieces[1]);
    auto cap = ParseDecimal(pieces[2]);
    // The first piece must still be an integer although its value is dropped: "7_0.5_3" gives
    // perCopy 0.5 and cap 3, while "x_0.5_3" gives no value.
    if (!ParseInt32(pieces[0]) || !perCopy || !cap) return std::nullopt;
    return TriggerBonus{*perCopy, *cap};
}

std::optional<ReadyInfo> ReadReady(std::string_view text) {
    std::vector<std::string> pieces = SplitText(text, '|');
    if (pieces.size() != 2) return std::nullopt;
    auto mode = ParseInt32(pieces[0]);
    auto time = ParseDecimal(pieces[1]);
    if (!mode || !time) return std::nullopt;
    return ReadyInfo{*mode, *time};
}

std::optional<ChaseDistances> ReadChaseDistances(std::string_view text) {
    std::vector<std::string> pieces = SplitText(text, '|');
    // Too few pieces is a valid result of zeros, which covers the empty text, so callers can tell
    // it from a bad number.
    if (pieces.size() < 3) return ChaseDistances{};
    auto n = ParseDecimal(pieces[0]);
    auto s = ParseDecimal(pieces[1]);
    auto f = ParseDecimal(pieces[2]);
    if (!n || !s || !f) return std::nullopt;
    // "20000|5000|80000" becomes 2.0, 0.5 and 8.0. Pieces after the third are ignored.
    return ChaseDistances{*n / 10000.0, *s / 10000.0, *f / 10000.0};
}

// Fills the fields in text order and, unlike ReadChaseDistances, does not scale them. Fewer than
// four pieces fail; extra ones are ignored.
std::optional<WanderParams> ReadWanderParams(std::string_view text) {
    std::vector<std::string> pieces = SplitText(text, '|');
    if (pieces.size() < 4) return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        auto d = ParseDecimal(pieces[i]);
        if (!d) return std::nullopt;
        v[i] = *d;
    }
    return WanderParams{v[0], v[1], v[2], v[3]};
}

std::optional<std::vector<StylePosition>> ReadStylePositions(std::string_view text) {
    std::vector<StylePosition> out;
    for (const std::string& entry : SplitText(text, '|')) {
        std::vector<std::string> pieces = SplitText(entry, '_');
        if (pieces.size() < 2) return std::nullopt;
        auto order = ParseInt32(pieces[0]);
        if (!order) return std::nullopt;
        StylePosition position;
        position.order = *order;
        // Splitting a blank tag part would give one empty piece that ParseInt32 refuses, so it is
        // tested first. "2_" is thus order 2 with no tags, "2_3,5" is order 2 with tags 3 and 5,
        // and "2" without the "_" fails.
        if (!Trim(pieces[1]).empty()) {
            for (const std::string& tag : SplitText(pieces[1], ',')) {
                auto t = ParseInt32(tag);
                if (!t) return std::nullopt;
                position.tags.push_back(*t);
            }
        }
        out.push_back(std::move(position));
    }
    return out;
}

namespace {

void LogBadPiece(const TextSource& source, std::string_view piece, std::string_view shape) {
    RepeatedLog::Errorf("config: table {}, ID {}, field {}: piece \"{}\" is not {}; it is skipped",
                        source.table, source.row, source.field, piece, shape);
}

// Splits with ReadPieces so that an empty text logs nothing. A skipped piece closes the gap, so
// "10|x|30" gives 10 and 30, and an index in the result need not match the position in the text.
// The shape text only completes the log line and must agree with what parse accepts.
template <class T, class Parse>
std::vector<T> ReadLenient(std::string_view text, char separator, const TextSource& source, Parse parse,
                           std::string_view shape) {
    std::vector<T> out;
    for (const std::string& piece : ReadPieces(text, separator)) {
        if (std::optional<T> v = parse(piece))
            out.push_back(*v);
        else
            LogBadPiece(source, piece, shape);
    }
    return out;
}

}  // namespace

std::vector<int64_t> ReadIntPieces(std::string_view text, char separator, const TextSource& source) {
    return ReadLenient<int64_t>(
        text, separator, source, [](std::string_view p) { return ParseInt64(p); }, "a whole number");
}

std::vector<double> ReadDecimalPieces(std::string_view text, char separator, const TextSource& source) {
    return ReadLenient<double>(
        text, separator, source, [](std::string_view p) { return ParseDecimal(p); }, "a number");
}

// An entry counts as one piece: in "101_5|x_2|102_3" the middle entry is logged whole and dropped,
// leaving (101, 5) and (102, 3).
std::vector<IdCount> ReadIdCounts(std::string_view text, const TextSource& source) {
    auto pair = [](std::string_view piece) -> std::optional<IdCount> {
        std::vector<std::string> parts = SplitText(piece, '_');
        if (parts.size() != 2) return std::nullopt;
        auto id = ParseInt64(parts[0]);
        auto n = ParseInt64(parts[1]);
        if (!id || !n) return std::nullopt;
        return IdCount{*id, *n};
    };
    return ReadLenient<IdCount>(text, '|', source, pair, "two whole numbers joined by \"_\"");
}

// Differs from ReadIdCounts in width: "3000000000_1" is logged and skipped here but kept there.
std::vector<IdPair> ReadIdPairs(std::string_view text, const TextSource& source) {
    auto pair = [](std::string_view piece) -> std::optional<IdPair> {
        std::vector<std::string> parts = SplitText(piece, '_');
        if (parts.size() != 2) return std::nullopt;
        auto a = ParseInt32(parts[0]);
        auto b = ParseInt32(parts[1]);
        if (!a || !b) return std::nullopt;
        return IdPair{*a, *b};
    };
    return ReadLenient<IdPair>(text, '|', source, pair, "two whole numbers joined by \"_\"");
}

// For callers to whom the position matters: "5|x|7" gives 5, an empty entry and 7, so the result
// is as long as the list of pieces. It does not use ReadLenient, which would drop the bad piece
// and shift the later ones.
std::vector<std::optional<int32_t>> ReadIdsAt(std::string_view text, char separator,
                                              const TextSource& source) {
    std::vector<std::optional<int32_t>> out;
    for (const std::string& piece : ReadPieces(text, separator)) {
        out.push_back(ParseInt32(piece));
        if (!out.back())
            RepeatedLog::Errorf(
                "config: table {}, ID {}, field {}: piece \"{}\" is not a whole number; that position is "
                "empty",
                source.table, source.row, source.field, piece);
    }
    return out;
}

// The text is parsed whole, not split. An empty text is not a number either, so it is logged and
// gives the fallback.
double ReadDecimalOr(std::string_view text, double fallback, const TextSource& source) {
    if (std::optional<double> v = ParseDecimal(text)) return *v;
    RepeatedLog::Errorf("config: table {}, ID {}, field {}: \"{}\" is not a number; {} is used", source.table,
                        source.row, source.field, text, fallback);
    return fallback;
}

}  // namespace cb
