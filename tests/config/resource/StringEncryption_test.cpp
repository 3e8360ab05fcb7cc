// Table decipherment: known answers from an independent DES implementation, round trips, the key
// rule (first 8 characters), the IV setting, every failure path and the UTF-8 repair.
#include <gtest/gtest.h>

#include "config/StringEncryption.h"
#include "platform/app/Settings.h"
#include "platform/log/Log.h"

namespace cb {
namespace {

// Several tests set another IV, which is static and shared by the whole process, so each test puts
// the default back when it ends.
class StringEncryptionTest : public testing::Test {
protected:
    void TearDown() override { StringEncryption::SetKeys(kDefaultTableIv); }
};

// Compares with fixed cipher texts in both directions, which a round trip cannot replace: two
// matching mistakes would cancel out there. The second text is 16 bytes long, padding adds a whole
// block, and the resulting 24 bytes become the 32 Base64 characters after the mark.
TEST_F(StringEncryptionTest, MatchesAnIndependentDesCbcImplementation) {
    // Made with: openssl enc -des-cbc -K <hex of the key's first 8 bytes> -iv <IV> -provider legacy
    // -provider default | base64 -w0
    struct Case {
        std::string plain;
        std::string keyText;
        TableIv iv;
        std::string enciphered;
    } cases[] = {
        // The built-in key and IV; UTF-8 Chinese in the text.
        {"{\"Data\":[{\"ID\":7,\"EN\":\"Blaze!\",\"ZH\":\"\xE8\xBF\x9E\xE9\x94\x81\"}]}", "7qmzwe3kpv",
         kDefaultTableIv, "!7fbct1MnhNEvw/coREW40XJqfau9LA88uopiQr2Yd88jQqh43H9OS8FMsNOtrxY4"},
        // 16 bytes of text, so a whole block of padding; a key with punctuation and a tail.
        {"{\"Data\":[1,2,3]}",
         "Ab3$xY9!tail",
         {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77},
         "!CdG76YYoW8vFoNeVbQSNoELZDqy3vufX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        // The IV is not an argument of the two calls below, so it has to be set before them for
        // every case.
        StringEncryption::SetKeys(c.iv);
        LogCapture log;
        EXPECT_EQ(StringEncryption::DecryptDES(c.enciphered, c.keyText), c.plain);
        EXPECT_EQ(StringEncryption::EncryptDES(c.plain, c.keyText), c.enciphered);
        EXPECT_FALSE(log.Contains("catch"));
    }
}

TEST_F(StringEncryptionTest, RoundTripsAndOnlyTheFirstEightCharactersOfTheKeyCount) {
    // The lengths cover the padding: nothing, one byte, exactly one block, and 1003 bytes, which
    // are padded to 1008. The text with a bang of its own checks that only the mark in front is
    // removed.
    const std::string texts[] = {
        "",
        "a",
        "12345678",  // exactly one block
        "!starts with a bang",
        "\xE8\xBF\x9E\xE9\x94\x81 \xF0\x9F\x94\xA5 chain",
        std::string(1000, 'x') + "end",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        LogCapture log;
        const std::string ten = StringEncryption::EncryptDES(text, "7qmzwe3kpv");
        ASSERT_TRUE(StringEncryption::IsEnciphered(ten));
        // Comparing cipher texts works because nothing random goes in: the same text, IV and first
        // eight key characters give the same output.
        EXPECT_EQ(StringEncryption::EncryptDES(text, "7qmzwe3k"), ten);
        EXPECT_EQ(StringEncryption::EncryptDES(text, "7qmzwe3kOTHER"), ten);
        // (DES ignores the lowest bit of each key byte, so "7qmzwe3j" would give the same.)
        EXPECT_NE(StringEncryption::EncryptDES(text, "7qmzwe3m"), ten);
        EXPECT_EQ(StringEncryption::DecryptDES(ten, "7qmzwe3kpv"), text);
        EXPECT_EQ(StringEncryption::DecryptDES(ten, "7qmzwe3k"), text);
        EXPECT_FALSE(log.Contains("catch"));
    }
}

// Blanks and line ends are accepted after the mark and at the end only. A blank between Base64
// characters is an error, as the failure cases of the next test show.
TEST_F(StringEncryptionTest, WhitespaceAroundTheBase64IsIgnored) {
    const std::string plain = "{\"Data\":[]}";
    const std::string body = StringEncryption::EncryptDES(plain, "7qmzwe3kpv").substr(1);
    for (const std::string& text : {"!" + body + "\n", "!" + body + "\r\n", "! \t" + body + " \n\n"}) {
        LogCapture log;
        EXPECT_EQ(StringEncryption::DecryptDES(text, "7qmzwe3kpv"), plain);
        EXPECT_FALSE(log.Contains("catch"));
    }
}

// A failed decipherment does not throw and has no separate result. The caller gets the input
// without its mark, and the one "catch" line is the only sign.
TEST_F(StringEncryptionTest, EveryFailureLogsCatchAndReturnsTheTextWithoutItsMark) {
    const std::string good = StringEncryption::EncryptDES("{\"Data\":[{\"ID\":1}]}", "7qmzwe3kpv");
    std::string damaged = good;
    // The 19 bytes of text are padded to 24, so the Base64 has no "=" and this character carries
    // data of the last block. Choosing between A and B makes sure it really changes, which spoils
    // the padding.
    damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';  // last block
    struct Case {
        const char* what;
        std::string text;
        std::string key;
        std::string expected;
    } cases[] = {
        {"not Base64", "!{\"Data\": []}", "7qmzwe3kpv", "{\"Data\": []}"},
        {"Base64 with a bad character inside", "!AAAA AAAA", "7qmzwe3kpv", "AAAA AAAA"},
        {"key shorter than 8 characters", good, "7qmzwe3", good.substr(1)},
        {"empty key", good, "", good.substr(1)},
        {"key whose first 8 characters are not ASCII", good,
         "\xE5\xAF\x86\xE9\x92\xA5\xE5\xAF\x86\xE9\x92\xA5\xE5\xAF\x86\xE9\x92\xA5\xE5\xAF\x86\xE9\x92\xA5",
         good.substr(1)},
        {"key that is not UTF-8", good, "7qm\xFFzwe3kpv", good.substr(1)},
        {"wrong key", good, "wrongkey", good.substr(1)},
        {"ciphertext cut short", good.substr(0, good.size() - 4), "7qmzwe3kpv",
         good.substr(1, good.size() - 5)},
        {"damaged last block", damaged, "7qmzwe3kpv", damaged.substr(1)},
        {"nothing after the mark", "!", "7qmzwe3kpv", ""},
        {"empty text", "", "7qmzwe3kpv", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_EQ(StringEncryption::DecryptDES(c.text, c.key), c.expected);
        // Exactly one line per failure, also for an empty text and a lone mark, where the returned
        // empty string would look like success.
        EXPECT_EQ(log.Count("catch"), 1u);
        // The reason never carries the key text.
        for (const LogLine& line : log.Lines()) {
            // Short keys are left out because the search would prove nothing for them: an empty
            // string is found in every message.
            if (c.key.size() >= 8) {
                EXPECT_EQ(line.message.find(c.key), std::string::npos) << line.message;
            }
        }
    }
}

// Enciphers one text under two IVs and then reads the first result with the second IV, to show
// that the setting reaches both directions.
TEST_F(StringEncryptionTest, TheIvSettingIsUsedForBothDirections) {
    const std::string plain = "{\"Data\":[{\"ID\":1,\"EN\":\"sixteen+ bytes\"}]}";
    const std::string withDefault = StringEncryption::EncryptDES(plain, "7qmzwe3kpv");
    StringEncryption::SetKeys({1, 2, 3, 4, 5, 6, 7, 8});
    const std::string withOther = StringEncryption::EncryptDES(plain, "7qmzwe3kpv");
    EXPECT_NE(withOther, withDefault);
    EXPECT_EQ(StringEncryption::DecryptDES(withOther, "7qmzwe3kpv"), plain);
    // CBC with the wrong IV garbles the first block only.
    const std::string mixed = StringEncryption::DecryptDES(withDefault, "7qmzwe3kpv");
    EXPECT_NE(mixed, plain);
    // Only the first 8 of the 42 bytes are garbled, and the last 20 lie well behind them. They are
    // counted from the end because the UTF-8 repair may lengthen the garbled part and move
    // everything after it.
    EXPECT_EQ(mixed.substr(mixed.size() - 20), plain.substr(plain.size() - 20));
}

// TryEncryptDES refuses a key it cannot use and gives the reason, while EncryptDES returns the
// plain text behind the mark. A caller that must not write unenciphered text needs the first form.
TEST_F(StringEncryptionTest, EncipheringWithAnUnusableKeyIsToldApart) {
    std::string why;
    EXPECT_FALSE(StringEncryption::TryEncryptDES("{}", "short", &why));
    EXPECT_NE(why.find("shorter than 8 characters"), std::string::npos) << why;
    // The key has eight characters, so it passes the length check, and its first one is not ASCII.
    // That brings out the second reason.
    EXPECT_FALSE(StringEncryption::TryEncryptDES("{}",
                                                 "\xC3\xA9"
                                                 "1234567",
                                                 &why));
    EXPECT_NE(why.find("ASCII"), std::string::npos) << why;
    // The game's producer form keeps its documented fallback.
    EXPECT_EQ(StringEncryption::EncryptDES("{}", "short"), "!{}");
    // A non-ASCII character after the eighth does not matter.
    EXPECT_EQ(StringEncryption::EncryptDES("{}", "7qmzwe3k\xC3\xA9"),
              StringEncryption::EncryptDES("{}", "7qmzwe3k"));
}

// A sequence that starts well but is cut short becomes one replacement character, while bytes that
// cannot form a sequence are replaced one by one. So the cut F0 9F 94 gives one, but E0 80 AF
// gives three, because 80 may not follow E0.
TEST_F(StringEncryptionTest, InvalidUtf8InTheDecipheredBytesBecomesReplacementCharacters) {
    const std::string R = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"valid text stays", "a\xE8\xBF\x9E\xF0\x9F\x94\xA5z", "a\xE8\xBF\x9E\xF0\x9F\x94\xA5z"},
        {"stray byte",
         "a\xFF"
         "b",
         "a" + R + "b"},
        {"lone continuation bytes", "\x80\xBF", R + R},
        {"overlong slash", "\xC0\xAF", R + R},
        {"overlong three-byte form", "\xE0\x80\xAF", R + R + R},
        {"surrogate", "\xED\xA0\x80", R + R + R},
        {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"sequence cut by the end", "ok\xF0\x9F\x94", "ok" + R},
        {"sequence cut by a letter", "\xE2\x82x", R + "x"},
        {"two cut sequences in a row", "\xE2\x82\xE2\x82\xAC", R + "\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each input is repaired directly and then sent through the cipher. EncryptDES takes the
        // bytes as they are, so the repair has to happen in DecryptDES.
        EXPECT_EQ(StringEncryption::ToValidUtf8(c.bytes), c.expected);
        LogCapture log;
        EXPECT_EQ(
            StringEncryption::DecryptDES(StringEncryption::EncryptDES(c.bytes, "7qmzwe3kpv"), "7qmzwe3kpv"),
            c.expected);
        // Invalid UTF-8 does not count as a failure, so the repaired text comes back without a
        // "catch" line.
        EXPECT_FALSE(log.Contains("catch"));
    }
}

}  // namespace
}  // namespace cb
