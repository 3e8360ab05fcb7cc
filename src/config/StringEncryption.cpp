/*
 * Deciphers and enciphers table texts of the form "!" plus the Base64 of DES-CBC data. DecryptDES
 * drops the marker, takes the key from the first eight characters of the key text, decodes,
 * decrypts and turns the result into valid UTF-8; TryEncryptDES runs the key and cipher steps the
 * other way. Both use the one static initialisation vector, which must be the same in both
 * directions. A failed decryption logs its reason and returns the text after the marker, so a
 * caller has to test the result.
 */
#include "config/StringEncryption.h"

#include <cstdint>

#include "platform/app/Settings.h"
#include "platform/crypto/Base64.h"
#include "platform/log/Log.h"

namespace cb {

// Holds the initialisation vector, not a key. ResourceManager::Configure sets it, which has to
// happen before the first table is deciphered.
TableIv StringEncryption::s_keys = kDefaultTableIv;

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kWhitespace = " \t\r\n\f\v";

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kWhitespace);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kWhitespace);
    return text.substr(first, last - first + 1);
}

// What starts at `at`: a well-formed UTF-8 sequence of `length` bytes, or an ill-formed one whose
// maximal subpart (the lead byte and the continuation bytes that were still acceptable) is `length`
// bytes and becomes one U+FFFD.
struct Utf8Scan {
    bool valid = false;
    size_t length = 1;
};

// Needs at < text.size(). The returned length is at least 1, so a caller's loop moves on. For the
// bytes E2 82 41 the lead asks for 3 bytes, 82 fits and 41 does not: the answer is ill-formed with
// length 2, and 41 is then scanned afresh as a letter.
Utf8Scan ScanSequence(std::string_view text, size_t at) {
    const uint8_t lead = static_cast<uint8_t>(text[at]);
    if (lead < 0x80) return {true, 1};
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead == 0xE0) {
        length = 3, low = 0xA0;  // no overlong forms
    } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
        length = 3;
    } else if (lead == 0xED) {
        length = 3, high = 0x9F;  // no surrogates
    } else if (lead == 0xF0) {
        length = 4, low = 0x90;  // no overlong forms
    } else if (lead >= 0xF1 && lead <= 0xF3) {
        length = 4;
    } else if (lead == 0xF4) {
        length = 4, high = 0x8F;  // nothing above U+10FFFF
    } else {
        return {false, 1};  // a continuation byte, C0, C1 or F5..FF
    }
    for (size_t k = 1; k < length; ++k) {
        if (at + k >= text.size()) return {false, k};
        const uint8_t b = static_cast<uint8_t>(text[at + k]);
        // Only the second byte has the narrowed range; later ones take 80 to BF.
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return {false, k};
    }
    return {true, length};
}

void LogFailure(std::string_view reason) {
    Log::Error("catch");
    Log::Warningf("An enciphered table text could not be deciphered: {}", reason);
}

}  // namespace

std::string StringEncryption::ToValidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t at = 0;
    while (at < bytes.size()) {
        const Utf8Scan scan = ScanSequence(bytes, at);
        if (scan.valid)
            out.append(bytes.substr(at, scan.length));
        else
            out.append(kReplacement);
        at += scan.length;
    }
    return out;
}

std::optional<DesCbc::Key> StringEncryption::KeyFromText(std::string_view keyText, std::string* why) {
    std::string ignored;
    if (!why) why = &ignored;
    size_t at = 0;
    // Counts characters, not bytes, and ignores what follows the eighth.
    for (int characters = 0; characters < 8; ++characters) {
        if (at >= keyText.size()) {
            *why = "the key text is shorter than 8 characters";
            return std::nullopt;
        }
        const Utf8Scan scan = ScanSequence(keyText, at);
        if (!scan.valid) {
            *why = "the key text is not valid UTF-8";
            return std::nullopt;
        }
        at += scan.length;
    }
    // Each character took at least one byte, so 8 here means eight ASCII characters; a single "é"
    // among them makes 9 and is refused.
    if (at != 8) {
        *why = "the first 8 characters of the key text are " + std::to_string(at) +
               " bytes in UTF-8; a DES key is 8 bytes, so they must be ASCII";
        return std::nullopt;
    }
    return DesCbc::KeyFromBytes(BytesOf(keyText.substr(0, 8)));
}

std::string StringEncryption::DecryptDES(std::string_view decryptString, std::string_view decryptKey) {
    if (decryptString.empty()) {
        LogFailure("the text is empty");
        return {};
    }
    // The first character is dropped without a look at it, so the caller tests for the marker
    // beforehand, as LoadJson does. substr(1) would throw on an empty text, hence the check above.
    const std::string_view body = decryptString.substr(1);
    std::string why;
    const std::optional<DesCbc::Key> key = KeyFromText(decryptKey, &why);
    if (!key) {
        LogFailure(why);
        return std::string(body);
    }
    const std::optional<Bytes> cipher = Base64::Decode(Trim(body));
    if (!cipher) {
        LogFailure("the text after \"!\" is not valid Base64");
        return std::string(body);
    }
    // Padding can happen to look right under a wrong key, so a value here does not prove the key;
    // LoadJson also checks that the result is JSON.
    const std::optional<Bytes> plain = DesCbc::Decrypt(*key, s_keys, *cipher);
    if (!plain) {
        LogFailure("wrong key or initialisation vector, or damaged data (the padding check failed)");
        return std::string(body);
    }
    return ToValidUtf8(TextOf(*plain));
}

std::optional<std::string> StringEncryption::TryEncryptDES(std::string_view encryptString,
                                                           std::string_view encryptKey, std::string* why) {
    // why may be null; KeyFromText then writes the reason into a local string.
    const std::optional<DesCbc::Key> key = KeyFromText(encryptKey, why);
    if (!key) return std::nullopt;
    return "!" + Base64::Encode(DesCbc::Encrypt(*key, s_keys, BytesOf(encryptString)));
}

std::string StringEncryption::EncryptDES(std::string_view encryptString, std::string_view encryptKey) {
    if (std::optional<std::string> text = TryEncryptDES(encryptString, encryptKey)) return *std::move(text);
    return "!" + std::string(encryptString);
}

}  // namespace cb
