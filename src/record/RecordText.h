// The text forms in which the player record keeps its lists and maps in the preference store:
//
//   stage progress list   each entry in decimal followed by "|"          100|203|
//   support / guide maps  each pair as key "|" value followed by ","    1|2,4|1,
//   claimed reward keys   each key followed by "|"                       1_3|1_5|
//   countdown start       the 64-bit number in decimal                   63850000000
//
// The empty text is the empty list or map. A decoder returns no value when the text breaks its
// form (a piece that is not a number, a missing final separator, an empty entry, a map key given
// twice). The Salvage readers then give what of such a text can still be read: every piece that is
// a well-formed entry, in text order (a missing final separator is forgiven, empty and broken
// pieces are skipped, a map key given twice keeps its first value).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/InsertionOrderedMap.h"

namespace cb::record_text {

std::string EncodeInt64(int64_t value);
std::optional<int64_t> DecodeInt64(std::string_view text);

std::string EncodeStageStates(const std::vector<int32_t>& entries);
std::optional<std::vector<int32_t>> DecodeStageStates(std::string_view text);

std::vector<int32_t> SalvageStageStates(std::string_view text);

std::string EncodeIntMap(const InsertionOrderedMap<int32_t, int32_t>& map);
std::optional<InsertionOrderedMap<int32_t, int32_t>> DecodeIntMap(std::string_view text);

InsertionOrderedMap<int32_t, int32_t> SalvageIntMap(std::string_view text);

// A progress reward key: a stage id, "_" and a progress value, both integers ("1_3").
bool IsRewardKey(std::string_view key);
std::string EncodeRewardKeys(const std::vector<std::string>& keys);
std::optional<std::vector<std::string>> DecodeRewardKeys(std::string_view text);
std::vector<std::string> SalvageRewardKeys(std::string_view text);

}  // namespace cb::record_text
