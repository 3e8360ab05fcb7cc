// Enciphered configuration tables: "!" followed by the Base64 (standard alphabet, "=" padding) of
// the single-DES CBC ciphertext, with PKCS#7 padding, of the table's UTF-8 text.
//
// The DES key is the UTF-8 bytes of the first 8 characters of the key text (the "table-key"
// setting, default "7qmzwe3kpv"; characters past the eighth do not matter). Those 8 characters
// must be 8 bytes, i.e. ASCII: any other key text cannot make a DES key and every table fails to
// decipher with it. The initialisation vector (`Keys`) is the "table-iv" setting; start-up sets it
// with SetKeys before any table is read. The game only deciphers; tools/tablecrypt enciphers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/app/CommandLine.h"
#include "platform/crypto/DesCbc.h"

namespace cb {

class StringEncryption {
public:
    // Deciphers an enciphered table text. The leading character (the "!") is dropped and whitespace
    // around the Base64 (a trailing newline an editor added, say) is ignored. Deciphered bytes that
    // are not valid UTF-8 come back with U+FFFD in place of each bad sequence. On any failure (bad
    // Base64, a key text that gives no DES key, a wrong key or damaged data caught by the padding
    // check) logs "catch" and returns the text without its first character.
    static std::string DecryptDES(std::string_view decryptString, std::string_view decryptKey);

    // "!" + Base64 of the ciphertext of `encryptString`'s bytes. When the key text gives no DES key
    // returns "!" followed by the plain text (use TryEncryptDES to tell that case apart).
    static std::string EncryptDES(std::string_view encryptString, std::string_view encryptKey);
    // As EncryptDES, but no value when the key text gives no DES key; `why` then says why.
    static std::optional<std::string> TryEncryptDES(std::string_view encryptString,
                                                    std::string_view encryptKey, std::string* why = nullptr);

    // The DES key of a key text: the UTF-8 bytes of its first 8 characters. No value (and the reason
    // in `why`, which never contains the key) when the text is not UTF-8, has fewer than 8
    // characters, or its first 8 characters are not 8 bytes.
    static std::optional<DesCbc::Key> KeyFromText(std::string_view keyText, std::string* why = nullptr);

    // The initialisation vector used from now on (the resolved "table-iv" setting).
    static void SetKeys(const TableIv& iv) { s_keys = iv; }
    static const TableIv& Keys() { return s_keys; }

    // True when the table text is enciphered: its first character is "!" (a "!" elsewhere does not
    // count).
    static bool IsEnciphered(std::string_view tableText) { return !tableText.empty() && tableText[0] == '!'; }

    // The bytes as UTF-8 text, each maximal invalid subsequence replaced by U+FFFD (the Unicode
    // recommended practice).
    static std::string ToValidUtf8(std::string_view bytes);

private:
    static TableIv s_keys;
};

}  // namespace cb
