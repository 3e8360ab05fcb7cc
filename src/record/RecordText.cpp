#include "record/RecordText.h"

#include <charconv>

#include "config/TableText.h"

namespace cb::record_text {

namespace {

// Exactly a decimal integer: an optional "-" and digits, nothing around them.
template <class Int>
std::optional<Int> ParseExact(std::string_view text) {
    if (text.empty()) return std::nullopt;
    Int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Splits a text whose every entry is followed by `separator`. No value when the text does not end
// with the separator or holds an empty entry. The empty text has no entries.
std::optional<std::vector<std::string_view>> SplitTerminated(std::string_view text, char separator) {
    std::vector<std::string_view> entries;
    if (text.empty()) return entries;
    if (text.back() != separator) return std::nullopt;
    size_t start = 0;
    while (start < text.size()) {
        size_t at = text.find(separator, start);
        if (at == start) return std::nullopt;  // empty entry
        entries.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return entries;
}

// Every non-empty piece between separators, the last one with or without its separator.
std::vector<std::string_view> SplitLoose(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start < text.size()) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) at = text.size();
        if (at > start) pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return pieces;
}

// "a" sep "b" with both sides integers.
std::optional<std::pair<int32_t, int32_t>> ParsePair(std::string_view text, char separator) {
    size_t at = text.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    auto first = ParseExact<int32_t>(text.substr(0, at));
    auto second = ParseExact<int32_t>(text.substr(at + 1));
    if (!first || !second) return std::nullopt;
    return std::make_pair(*first, *second);
}

}  // namespace

std::string EncodeInt64(int64_t value) {
    return std::to_string(value);
}

std::optional<int64_t> DecodeInt64(std::string_view text) {
    return ParseExact<int64_t>(text);
}

std::string EncodeStageStates(const std::vector<int32_t>& entries) {
    std::string text;
    for (int32_t entry : entries) {
        text += std::to_string(entry);
        text += '|';
    }
    return text;
}

std::optional<std::vector<int32_t>> DecodeStageStates(std::string_view text) {
    auto pieces = SplitTerminated(text, '|');
    if (!pieces) return std::nullopt;
    std::vector<int32_t> entries;
    entries.reserve(pieces->size());
    for (std::string_view piece : *pieces) {
        auto value = ParseExact<int32_t>(piece);
        if (!value) return std::nullopt;
        entries.push_back(*value);
    }
    return entries;
}

std::vector<int32_t> SalvageStageStates(std::string_view text) {
    std::vector<int32_t> entries;
    for (std::string_view piece : SplitLoose(text, '|'))
        if (auto value = ParseExact<int32_t>(piece)) entries.push_back(*value);
    return entries;
}

std::string EncodeIntMap(const InsertionOrderedMap<int32_t, int32_t>& map) {
    std::string text;
    for (const auto& [key, value] : map) {
        text += std::to_string(key);
        text += '|';
        text += std::to_string(value);
        text += ',';
    }
    return text;
}

std::optional<InsertionOrderedMap<int32_t, int32_t>> DecodeIntMap(std::string_view text) {
    auto pieces = SplitTerminated(text, ',');
    if (!pieces) return std::nullopt;
    InsertionOrderedMap<int32_t, int32_t> map;
    for (std::string_view piece : *pieces) {
        auto pair = ParsePair(piece, '|');
        if (!pair) return std::nullopt;
        if (!map.Add(pair->first, pair->second)) return std::nullopt;  // the same key twice
    }
    return map;
}

InsertionOrderedMap<int32_t, int32_t> SalvageIntMap(std::string_view text) {
    InsertionOrderedMap<int32_t, int32_t> map;
    for (std::string_view piece : SplitLoose(text, ','))
        if (auto pair = ParsePair(piece, '|')) map.Add(pair->first, pair->second);  // the first value stays
    return map;
}

bool IsRewardKey(std::string_view key) {
    // The progress part is written exactly as the stage table writes it, so its pieces follow the
    // table's number rules (surrounding spaces allowed).
    size_t at = key.find('_');
    if (at == std::string_view::npos) return false;
    return ParseInt32(key.substr(0, at)).has_value() && ParseInt32(key.substr(at + 1)).has_value();
}

std::string EncodeRewardKeys(const std::vector<std::string>& keys) {
    std::string text;
    for (const std::string& key : keys) {
        text += key;
        text += '|';
    }
    return text;
}

std::optional<std::vector<std::string>> DecodeRewardKeys(std::string_view text) {
    auto pieces = SplitTerminated(text, '|');
    if (!pieces) return std::nullopt;
    std::vector<std::string> keys;
    keys.reserve(pieces->size());
    for (std::string_view piece : *pieces) {
        if (!IsRewardKey(piece)) return std::nullopt;
        keys.emplace_back(piece);
    }
    return keys;
}

std::vector<std::string> SalvageRewardKeys(std::string_view text) {
    std::vector<std::string> keys;
    for (std::string_view piece : SplitLoose(text, '|'))
        if (IsRewardKey(piece)) keys.emplace_back(piece);
    return keys;
}

}  // namespace cb::record_text
