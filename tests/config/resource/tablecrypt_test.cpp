// tools/tablecrypt from the outside: what it writes, its defaults, and its exit codes.
#include <gtest/gtest.h>

#include "config/StringEncryption.h"
#include "config/resource/ResourceFixture.h"
#include "platform/app/Settings.h"
#include "platform/log/Log.h"

namespace cb {
namespace {

using test::kPlainTable;
using test::ReadFile;
using test::RunTablecrypt;
using test::WriteFile;

// Each test gets its own temporary folder holding the plain table, so outputs left by one test
// cannot satisfy or block another.
class Tablecrypt : public testing::Test {
protected:
    void SetUp() override {
        test::RequireTablecrypt();
        WriteFile(dir.Path() / "plain.json", kPlainTable);
    }
    // The IV is shared static state. Putting the default back here covers a test that set another
    // IV and then stopped at a failed assertion.
    void TearDown() override { StringEncryption::SetKeys(kDefaultTableIv); }

    std::string In() const { return dir.File("plain.json"); }
    // SetUp puts nothing in "out", so a test that needs an earlier output there has to write it
    // first.
    std::string Out() const { return dir.File("out/enciphered.json"); }

    test::TempDir dir;
};

TEST_F(Tablecrypt, WithoutFlagsEnciphersWithTheBuiltInKeyAndIv) {
    auto r = RunTablecrypt({In(), Out()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string written = ReadFile(Out());
    // With the same key, IV and text DES gives the same bytes, so the whole file can be compared
    // with an in-process encryption.
    EXPECT_EQ(written, StringEncryption::EncryptDES(kPlainTable, kDefaultTableKey))
        << "no newline, nothing else";
    EXPECT_EQ(StringEncryption::DecryptDES(written, kDefaultTableKey), kPlainTable);
}

TEST_F(Tablecrypt, KeyAndIvFlagsInBothFormsReplaceAnEarlierOutput) {
    WriteFile(Out(), "an earlier output");
    // The two rounds spell the same eight IV bytes, once with mixed-case hex digits and separate
    // values, once in lower case with "=".
    for (const std::vector<std::string>& flags :
         std::vector<std::vector<std::string>>{{"--key", "chainkey99", "--iv", "0a0B0c0D0e0F1011"},
                                               {"--key=chainkey99", "--iv=0a0b0c0d0e0f1011"}}) {
        auto args = flags;
        args.push_back(In());
        args.push_back(Out());
        auto r = RunTablecrypt(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        StringEncryption::SetKeys({0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10, 0x11});
        LogCapture log;
        // The tool was given ten characters but the text is read back with the first eight, which
        // shows that the rest of the key has no effect.
        EXPECT_EQ(StringEncryption::DecryptDES(ReadFile(Out()), "chainkey"), kPlainTable);
        EXPECT_FALSE(log.Contains("catch"));
        StringEncryption::SetKeys(kDefaultTableIv);
    }
}

TEST_F(Tablecrypt, EnciphersInPlaceAndTakesFileNamesAfterADoubleDash) {
    WriteFile(dir.Path() / "-table.json", kPlainTable);
    // Input and output are one file, so the text has to be read in full before the output replaces
    // it.
    auto r = RunTablecrypt({"--", dir.File("-table.json"), dir.File("-table.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(StringEncryption::DecryptDES(ReadFile(dir.Path() / "-table.json"), kDefaultTableKey),
              kPlainTable);
}

TEST_F(Tablecrypt, BadCommandLinesExitWithTwoAndSayWhy) {
    struct Case {
        std::vector<std::string> args;
        // A part of the expected stderr text. In the non-ASCII key below, the literal is split
        // because a hex escape would otherwise take the digits after it as its own.
        const char* message;
    } cases[] = {
        {{}, "needs an input and an output file"},
        {{In()}, "needs an input and an output file"},
        {{In(), Out(), "third"}, "too many arguments: 'third'"},
        {{"--bogus", In(), Out()}, "unknown option '--bogus'"},
        {{"-x", In(), Out()}, "unknown option '-x'"},
        {{In(), Out(), "--key"}, "--key needs a value"},
        {{"--key", "short", In(), Out()}, "shorter than 8 characters"},
        {{"--key",
          "\xC3\xA9t\xC3\xA9"
          "12345678",
          In(), Out()},
         "must be ASCII"},
        {{"--key", "7qmzwe3kpv", "--key", "7qmzwe3kpv", In(), Out()}, "--key given twice"},
        {{"--iv", "0011", In(), Out()}, "bad --iv '0011'"},
        {{"--iv", "00112233445566zz", In(), Out()}, "16 hexadecimal digits"},
        {{"", Out()}, "may not be empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto r = RunTablecrypt(c.args);
        // Code 2 stands for a faulty command line; failures on the files themselves give 1, as the
        // last test shows.
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: tablecrypt"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(Out()));
    }
    // Asked-for help goes to standard output with code 0, while the usage text after a mistake
    // goes to standard error.
    auto help = RunTablecrypt({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: tablecrypt"), std::string::npos);
}

TEST_F(Tablecrypt, InputAndOutputFailuresExitWithOneAndKeepTheEarlierOutput) {
    WriteFile(dir.Path() / "broken.json", "{\"Data\": [");
    WriteFile(dir.Path() / "enciphered.json", StringEncryption::EncryptDES(kPlainTable, kDefaultTableKey));
    // A plain file where the last case needs a folder, so its output path cannot be created.
    WriteFile(dir.Path() / "a-file", "in the way");
    WriteFile(Out(), "kept");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{dir.File("missing.json"), Out()}, "cannot open '"},
        {{dir.Path().string(), Out()}, "cannot read '"},
        {{dir.File("broken.json"), Out()}, "is not a JSON text"},
        {{dir.File("enciphered.json"), Out()}, "looks enciphered already"},
        {{In(), dir.File("a-file/out.json")}, "a-file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto r = RunTablecrypt(c.args);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The first four cases aim at this file and must fail before touching it.
        EXPECT_EQ(ReadFile(Out()), "kept");
    }
    EXPECT_EQ(ReadFile(dir.Path() / "a-file"), "in the way");
}

}  // namespace
}  // namespace cb
