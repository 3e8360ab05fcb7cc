/*
 * Converts between bytes and padded Base64 text using Nettle, with a stricter check of its own in
 * front of decoding. Decode lets IsCanonical judge the length, alphabet, padding and leftover bits
 * first, and only a text that passes reaches Nettle's decoder. The decoder context is local to the
 * call, so calls share no state.
 */
#include "platform/crypto/Base64.h"

#include <nettle/base64.h>

namespace cb {

namespace {

// The value of an alphabet character, or -1.
int AlphabetValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsCanonical(std::string_view text) {
    if (text.size() % 4 != 0) return false;
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    const std::string_view data = text.substr(0, text.size() - padding);
    for (char c : data) {
        if (AlphabetValue(c) < 0) return false;  // also catches a third "=" or one in the middle
    }
    // `data` has at least two characters here: the length is a multiple of 4 and at most two "="
    // were cut off.
    if (padding > 0) {
        // One "=" leaves the last character's low 2 bits unused, two leave its low 4 bits.
        const int last = AlphabetValue(data.back());
        // "QQ==" passes because Q is 16 and 16 & 0xF is 0; "QR==" is refused because R is 17,
        // which leaves 1.
        const int unusedMask = padding == 1 ? 0x3 : 0xF;
        if ((last & unusedMask) != 0) return false;
    }
    return true;
}

}  // namespace

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {};
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(out.data(), bytes.size(), bytes.data());
    return out;
}

std::optional<Bytes> Base64::Decode(std::string_view text) {
    if (!IsCanonical(text)) return std::nullopt;
    if (text.empty()) return Bytes{};

    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    // This size is an upper bound: "QQ==" reserves 3 bytes but yields 1, so the buffer is cut to
    // the reported length at the end.
    Bytes out(BASE64_DECODE_LENGTH(text.size()));
    std::size_t length = out.size();
    if (!base64_decode_update(&ctx, &length, out.data(), text.size(), text.data())) return std::nullopt;
    if (!base64_decode_final(&ctx)) return std::nullopt;
    out.resize(length);
    return out;
}

}  // namespace cb
