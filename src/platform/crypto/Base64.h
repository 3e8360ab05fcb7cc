// Base64 in the standard alphabet with "=" padding, as the enciphered configuration tables carry it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/crypto/Bytes.h"

namespace cb {

class Base64 {
public:
    static std::string Encode(std::span<const std::uint8_t> bytes);

    // Strict decoding: the length must be a multiple of 4, every character must be in the
    // alphabet, "=" may only close the text (at most two of them), and the bits that the padding
    // leaves unused must be zero, so every accepted text is exactly what Encode would produce.
    // Whitespace is a bad character here; callers that read text files trim it first.
    static std::optional<Bytes> Decode(std::string_view text);
};

}  // namespace cb
