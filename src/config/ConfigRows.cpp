/*
 * Converts single JSON values into integer or text fields and returns a description of any
 * mismatch, in which case `out` keeps its old value.
 */
#include "config/ConfigRows.h"

#include <limits>

namespace cb::detail {

std::string ReadConfigValue(const nlohmann::json& value, int64_t& out) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            uint64_t u = value.get<uint64_t>();
            // INT64_MAX, 9223372036854775807, passes; one more would turn negative in the cast.
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                return "the number " + value.dump() + " does not fit a signed 64-bit integer";
            out = static_cast<int64_t>(u);
        } else {
            out = value.get<int64_t>();
        }
        return {};
    }
    // Even 3.0 is refused, and so are integer literals beyond 64 bits, which the parser stores as
    // floats.
    if (value.is_number_float())
        return "expected an integer, found the number " + value.dump() + ", which is not a 64-bit integer";
    return std::string("expected an integer, found ") + value.type_name() + " " + value.dump();
}

std::string ReadConfigValue(const nlohmann::json& value, std::string& out) {
    if (value.is_string()) {
        out = value.get<std::string>();
        return {};
    }
    return std::string("expected a text, found ") + value.type_name() + " " + value.dump();
}

}  // namespace cb::detail
