// DES-CBC/PKCS#7 and Base64 against answers computed independently (OpenSSL's legacy DES and the
// RFC 4648 examples), plus the ways a damaged table text can reach the decipherer.
#include <gtest/gtest.h>

#include <string>

#include "platform/crypto/Base64.h"
#include "platform/crypto/DesCbc.h"

namespace cb {
namespace {

Bytes FromHex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

std::string ToHex(const Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

DesCbc::Key KeyOf(std::string_view text) {
    return *DesCbc::KeyFromBytes(BytesOf(text));
}

DesCbc::Key KeyHex(std::string_view hex) {
    return *DesCbc::KeyFromBytes(FromHex(hex));
}

// The table key's first 8 characters and an IV of 01..08.
const DesCbc::Key kTableKey = KeyOf("7qmzwe3k");
const DesCbc::Iv kIv = KeyHex("0102030405060708");

struct DesVector {
    const char* name;
    std::string plain;
    const char* cipherHex;
};

TEST(DesCbcTest, MatchesIndependentlyComputedCiphertexts) {
    const DesVector vectors[] = {
        // Empty input is one whole block of padding (eight 0x08 bytes).
        {"empty", "", "4419a3fb2f203561"},
        // Exactly one block of input gets a second block of padding.
        {"one full block", "12345678", "3e65d9b84ce4c8087e36b4db547a19fc"},
        {"block and a bit", "Chainblaze", "4963206dc72323b43c8a8b65acde62dc"},
        {"utf-8 json", "{\"Data\":[{\"ID\":1,\"Name\":\"链|爆\"}]}",
         "702580c370fbedc5668a75cccf340eafb6df9abc3d1097093ad7bed031273636b3718d87e45acf02"},
    };
    for (const DesVector& v : vectors) {
        SCOPED_TRACE(v.name);
        const Bytes cipher = DesCbc::Encrypt(kTableKey, kIv, BytesOf(v.plain));
        EXPECT_EQ(ToHex(cipher), v.cipherHex);
        const auto plain = DesCbc::Decrypt(kTableKey, kIv, FromHex(v.cipherHex));
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(TextOf(*plain), v.plain);
    }
}

TEST(DesCbcTest, ChainsBlocksLikeTheStandardCbcExample) {
    // The classic DES-CBC example: three blocks, key 0123456789abcdef, IV 1234567890abcdef.
    // The cipher adds a padding block; the first three blocks must be the published ones.
    const Bytes cipher = DesCbc::Encrypt(KeyHex("0123456789abcdef"), KeyHex("1234567890abcdef"),
                                         BytesOf("Now is the time for all "));
    ASSERT_EQ(cipher.size(), 32u);
    EXPECT_EQ(ToHex(Bytes(cipher.begin(), cipher.begin() + 24)),
              "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6");
}

TEST(DesCbcTest, WeakKeysAndParityBitsDoNotMakeAKeyFail) {
    // 0101...01 is a DES weak key; 0000...00 differs from it only in parity bits. Both must work
    // and give the same ciphertext as OpenSSL does.
    const Bytes plain = BytesOf("weak key test");
    const DesCbc::Iv zeroIv{};
    const Bytes weak = DesCbc::Encrypt(KeyHex("0101010101010101"), zeroIv, plain);
    EXPECT_EQ(ToHex(weak), "a51dd104a060c08c75ed4910954d0361");
    EXPECT_EQ(DesCbc::Encrypt(KeyHex("0000000000000000"), zeroIv, plain), weak);
    EXPECT_EQ(TextOf(*DesCbc::Decrypt(KeyHex("0101010101010101"), zeroIv, weak)), "weak key test");

    // The table key with every parity bit flipped is the same key.
    DesCbc::Key flipped = kTableKey;
    for (auto& b : flipped) b ^= 0x01;
    EXPECT_EQ(DesCbc::Encrypt(flipped, kIv, plain), DesCbc::Encrypt(kTableKey, kIv, plain));
}

TEST(DesCbcTest, RejectsWrongKeyDamagedDataAndBadLengths) {
    const Bytes good = FromHex("4963206dc72323b43c8a8b65acde62dc");  // "Chainblaze"
    EXPECT_FALSE(DesCbc::Decrypt(KeyOf("7qmzwe3x"), kIv, good).has_value());
    EXPECT_FALSE(DesCbc::Decrypt(KeyOf("8qmzwe3k"), kIv, good).has_value());

    Bytes damaged = good;
    damaged.back() ^= 0x40;
    EXPECT_FALSE(DesCbc::Decrypt(kTableKey, kIv, damaged).has_value());

    for (std::size_t length : {0u, 1u, 7u, 9u, 15u}) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(DesCbc::Decrypt(kTableKey, kIv, Bytes(good.begin(), good.begin() + length)).has_value());
    }
    EXPECT_FALSE(DesCbc::KeyFromBytes(BytesOf("7qmzwe3")).has_value());
    EXPECT_EQ(*DesCbc::KeyFromBytes(BytesOf("7qmzwe3kpv")), kTableKey);
}

TEST(DesCbcTest, ChecksEveryPaddingByte) {
    // Ciphertexts of raw (unpadded) blocks, made without padding, so the last bytes are whatever
    // the case says.
    struct Case {
        const char* plainHex;
        const char* cipherHex;
        const char* expectedHex;  // nullptr: must be rejected
    };
    const Case cases[] = {
        {"4142434445464700", "9f75b6b4813b49ac", nullptr},  // padding length 0
        {"4142434445464709", "37d69c39a75c5889", nullptr},  // padding longer than a block
        {"4142430505040505", "5152912f954dc786", nullptr},  // one inner padding byte wrong
        {"0808080808080807", "24203f5e5812a110", nullptr},  // first of seven bytes wrong
        // Only the last byte counts as padding when it is 0x01, whatever comes before it.
        {"41424344454647480202020202020201", "47df96b0602fd9f7d11464c13574a2ce",
         "414243444546474802020202020202"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plainHex);
        const auto plain = DesCbc::Decrypt(kTableKey, kIv, FromHex(c.cipherHex));
        if (c.expectedHex == nullptr) {
            EXPECT_FALSE(plain.has_value());
        } else {
            ASSERT_TRUE(plain.has_value());
            EXPECT_EQ(ToHex(*plain), c.expectedHex);
        }
    }
}

TEST(Base64Test, EncodesAndDecodesTheRfcExamples) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "+/+/"},
    };
    for (const auto& [plain, encoded] : vectors) {
        SCOPED_TRACE(encoded);
        EXPECT_EQ(Base64::Encode(BytesOf(plain)), encoded);
        const auto decoded = Base64::Decode(encoded);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(TextOf(*decoded), plain);
    }
}

TEST(Base64Test, RoundTripsEveryLengthAndByteValue) {
    Bytes data;
    for (int i = 0; i < 300; ++i) {
        data.push_back(static_cast<std::uint8_t>(i * 37 + 11));
        const auto decoded = Base64::Decode(Base64::Encode(data));
        ASSERT_TRUE(decoded.has_value()) << "length " << data.size();
        ASSERT_EQ(*decoded, data);
    }
}

TEST(Base64Test, RejectsBadCharactersAndBadPadding) {
    const char* bad[] = {
        "Zg",         // padding missing
        "Zg=",        // length not a multiple of 4
        "Zg===",      // too long
        "Z===",       // three padding characters
        "====",       // nothing but padding
        "Zm=v",       // padding in the middle
        "Zg==Zm8=",   // padding, then more data
        "Zh==",       // unused bits not zero
        "Zm9=",       // unused bits not zero
        "Zm9v YmFy",  // whitespace
        "Zm9vYmFy\n",
        "Zm9-",  // URL-safe alphabet
        "Zm9_",
        "Zm9\xc3",  // a non-ASCII byte
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Base64::Decode(text).has_value());
    }
    EXPECT_FALSE(Base64::Decode(std::string_view("Zm\0v", 4)).has_value());  // an embedded NUL
}

TEST(DesCbcTest, EncipheredTableTextRoundTripsThroughBase64) {
    const std::string json = "{\"Data\":[{\"ID\":1,\"Name\":\"链|爆\"}]}";
    const std::string encoded = Base64::Encode(DesCbc::Encrypt(kTableKey, kIv, BytesOf(json)));
    EXPECT_EQ(encoded, "cCWAw3D77cVminXMzzQOr7bfmrw9EJcJOte+0DEnNjazcY2H5FrPAg==");
    const auto cipher = Base64::Decode(encoded);
    ASSERT_TRUE(cipher.has_value());
    const auto plain = DesCbc::Decrypt(kTableKey, kIv, *cipher);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(TextOf(*plain), json);
}

}  // namespace
}  // namespace cb
