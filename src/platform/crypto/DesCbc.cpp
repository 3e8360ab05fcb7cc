#include "platform/crypto/DesCbc.h"

#include <nettle/cbc.h>
#include <nettle/des.h>

#include <algorithm>

namespace cb {

namespace {

// Adapters with the exact block-function signature that Nettle's CBC helpers call.
void DesEncryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
    nettle_des_encrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

void DesDecryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
    nettle_des_decrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

des_ctx Schedule(const DesCbc::Key& key) {
    des_ctx ctx;
    // The return value only says whether the key is one of DES's weak keys; the key schedule is
    // built either way and the parity bits are ignored, which is what we want.
    (void)des_set_key(&ctx, key.data());
    return ctx;
}

}  // namespace

Bytes DesCbc::Encrypt(const Key& key, const Iv& iv, std::span<const std::uint8_t> plain) {
    const std::size_t pad = kBlockSize - plain.size() % kBlockSize;
    Bytes buffer(plain.begin(), plain.end());
    buffer.insert(buffer.end(), pad, static_cast<std::uint8_t>(pad));

    des_ctx ctx = Schedule(key);
    Iv chain = iv;
    Bytes out(buffer.size());
    cbc_encrypt(&ctx, DesEncryptBlocks, kBlockSize, chain.data(), buffer.size(), out.data(), buffer.data());
    return out;
}

std::optional<Bytes> DesCbc::Decrypt(const Key& key, const Iv& iv, std::span<const std::uint8_t> cipher) {
    if (cipher.empty() || cipher.size() % kBlockSize != 0) return std::nullopt;

    des_ctx ctx = Schedule(key);
    Iv chain = iv;
    Bytes out(cipher.size());
    cbc_decrypt(&ctx, DesDecryptBlocks, kBlockSize, chain.data(), cipher.size(), out.data(), cipher.data());

    const std::uint8_t pad = out.back();
    if (pad == 0 || pad > kBlockSize) return std::nullopt;
    const bool allMatch = std::all_of(out.end() - pad, out.end(), [pad](std::uint8_t b) { return b == pad; });
    if (!allMatch) return std::nullopt;
    out.resize(out.size() - pad);
    return out;
}

std::optional<DesCbc::Key> DesCbc::KeyFromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 8) return std::nullopt;
    Key key;
    std::copy_n(bytes.begin(), 8, key.begin());
    return key;
}

}  // namespace cb
