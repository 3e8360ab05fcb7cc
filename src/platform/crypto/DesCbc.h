// Single DES in CBC mode with PKCS#7 padding: the cipher of the enciphered configuration tables.
// DES ignores the low (parity) bit of every key byte, and so does this class; the so-called weak
// keys are ordinary keys here, since the table key is a text setting and must never be refused.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/crypto/Bytes.h"

namespace cb {

class DesCbc {
public:
    static constexpr std::size_t kBlockSize = 8;
    using Key = std::array<std::uint8_t, 8>;
    using Iv = std::array<std::uint8_t, 8>;

    // Pads with PKCS#7 (1 to 8 bytes, so the result is 1 to 8 bytes longer than the input)
    // and enciphers. Empty input gives one full block of padding.
    static Bytes Encrypt(const Key& key, const Iv& iv, std::span<const std::uint8_t> plain);

    // Deciphers and strips the padding. Returns nullopt when the length is not a positive
    // multiple of 8 or when any padding byte is wrong (which is how a wrong key or damaged data
    // shows, almost always).
    static std::optional<Bytes> Decrypt(const Key& key, const Iv& iv, std::span<const std::uint8_t> cipher);

    // The first 8 bytes of a text as a key or IV; nullopt when the text is shorter than 8 bytes.
    static std::optional<Key> KeyFromBytes(std::span<const std::uint8_t> bytes);
};

}  // namespace cb
