#include "platform/app/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace cb {
namespace {

CommandLineResult Parse(const std::vector<std::string_view>& args) {
    return ParseCommandLine(std::span<const std::string_view>(args));
}

TEST(CommandLine, NoArgumentsGiveAnEmptyResult) {
    const auto result = Parse({});
    ASSERT_TRUE(result.Ok());
    EXPECT_FALSE(result.help);
    EXPECT_FALSE(result.options.headless);
    EXPECT_FALSE(result.options.stage);
    EXPECT_FALSE(result.options.seed);
    EXPECT_TRUE(result.options.screenshots.empty());
}

TEST(CommandLine, EveryFlagInBothForms) {
    for (bool equalsForm : {false, true}) {
        std::vector<std::string> owned = {"--headless", "--autoplay"};
        auto add = [&](const std::string& flag, const std::string& value) {
            if (equalsForm) {
                owned.push_back(flag + "=" + value);
            } else {
                owned.push_back(flag);
                owned.push_back(value);
            }
        };
        add("--stage", "3");
        add("--hero", "2");
        add("--seed", "18446744073709551615");
        add("--data-dir", "/tmp/cb data");
        add("--archive", "res.pakvoab");
        add("--telemetry-url", "https://telemetry.example.org/api");
        add("--table-key", "abcdefgh");
        add("--table-iv", "0123456789abcDEF");
        add("--language", "zh");
        add("--max-frames", "600");
        add("--report", "out/report.json");
        add("--screenshot", "10:shots/a.png");
        add("--screenshot", "0:C:/odd:name.png");
        add("--window", "720x1280");
        std::vector<std::string_view> args(owned.begin(), owned.end());

        const auto result = Parse(args);
        ASSERT_TRUE(result.Ok()) << result.error;
        const LaunchOptions& o = result.options;
        EXPECT_TRUE(o.headless);
        EXPECT_TRUE(o.autoplay);
        EXPECT_EQ(o.stage, 3);
        EXPECT_EQ(o.hero, 2);
        EXPECT_EQ(o.seed, 18446744073709551615ULL);
        EXPECT_EQ(o.dataDir, "/tmp/cb data");
        EXPECT_EQ(o.archive, "res.pakvoab");
        EXPECT_EQ(o.telemetryUrl, "https://telemetry.example.org/api/");  // the base URL gets its "/"
        EXPECT_EQ(o.tableKey, "abcdefgh");
        EXPECT_EQ(o.tableIv, (TableIv{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}));
        EXPECT_EQ(o.language, "zh");
        EXPECT_EQ(o.maxFrames, 600);
        EXPECT_EQ(o.report, "out/report.json");
        EXPECT_EQ(o.screenshots,
                  (std::vector<ScreenshotRequest>{{10, "shots/a.png"}, {0, "C:/odd:name.png"}}));
        EXPECT_EQ(o.window, (WindowSize{720, 1280}));
    }
}

TEST(CommandLine, LaterFlagWinsAndEqualsFormAllowsDashValues) {
    const auto result = Parse({"--stage", "1", "--stage=4", "--report=--odd.json", "--telemetry-url="});
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.options.stage, 4);
    EXPECT_EQ(result.options.report, "--odd.json");
    EXPECT_EQ(result.options.telemetryUrl, "");  // given empty: telemetry off
}

TEST(CommandLine, HelpIsReportedNotExecuted) {
    const auto result = Parse({"--headless", "--help"});
    ASSERT_TRUE(result.Ok());
    EXPECT_TRUE(result.help);

    std::ostringstream out, err;
    EXPECT_EQ(FinishCommandLine(result, out, err), 0);
    EXPECT_EQ(out.str().rfind(UsageLine() + "\n", 0), 0u) << out.str();
    EXPECT_NE(out.str().find("--screenshot FRAME:FILE"), std::string::npos);
    EXPECT_TRUE(err.str().empty());
}

TEST(CommandLine, GoodLineLetsTheGameGoOn) {
    std::ostringstream out, err;
    EXPECT_EQ(FinishCommandLine(Parse({"--headless"}), out, err), std::nullopt);
    EXPECT_TRUE(out.str().empty());
    EXPECT_TRUE(err.str().empty());
}

TEST(CommandLine, BadLinesNameTheProblem) {
    struct Case {
        std::vector<std::string_view> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--bogus=1"}, "unknown option '--bogus'"},
        {{"-h"}, "unexpected argument '-h'"},
        {{"stage"}, "unexpected argument 'stage'"},
        {{"--"}, "unexpected argument '--'"},
        {{"--headless=yes"}, "option '--headless' takes no value"},
        {{"--stage"}, "option '--stage' needs a value (N)"},
        {{"--data-dir", "--headless"}, "option '--data-dir' needs a value (DIR)"},
        {{"--report="}, "option '--report' needs a value"},
        {{"--stage", "abc"}, "option '--stage' expects a whole number from 1 to 2147483647, got 'abc'"},
        {{"--stage", "0"}, "option '--stage' expects a whole number from 1 to 2147483647, got '0'"},
        {{"--hero=-1"}, "option '--hero' expects a whole number from 1 to 2147483647, got '-1'"},
        {{"--hero", "2147483648"},
         "option '--hero' expects a whole number from 1 to 2147483647, got '2147483648'"},
        {{"--stage", "3x"}, "option '--stage' expects a whole number from 1 to 2147483647, got '3x'"},
        {{"--stage", " 3"}, "option '--stage' expects a whole number from 1 to 2147483647, got ' 3'"},
        {{"--seed", "-1"}, "option '--seed' expects a whole number from 0 to 18446744073709551615, got '-1'"},
        {{"--seed", "18446744073709551616"},
         "option '--seed' expects a whole number from 0 to 18446744073709551615, got '18446744073709551616'"},
        {{"--max-frames", "0"},
         "option '--max-frames' expects a whole number of frames, at least 1, got '0'"},
        {{"--table-iv", "0123456789abcde"},
         "option '--table-iv' expects 16 hexadecimal digits, got '0123456789abcde'"},
        {{"--table-iv", "0123456789abcdeg"},
         "option '--table-iv' expects 16 hexadecimal digits, got '0123456789abcdeg'"},
        {{"--table-iv", "0123456789abcdef0"},
         "option '--table-iv' expects 16 hexadecimal digits, got '0123456789abcdef0'"},
        {{"--table-key", "short"},
         "option '--table-key' expects a key text of at least 8 characters, got 'short'"},
        {{"--language", "fr"}, "option '--language' expects 'en' or 'zh', got 'fr'"},
        {{"--window", "540"}, "option '--window' expects WIDTHxHEIGHT, each from 1 to 16384, got '540'"},
        {{"--window", "0x960"}, "option '--window' expects WIDTHxHEIGHT, each from 1 to 16384, got '0x960'"},
        {{"--window", "540x"}, "option '--window' expects WIDTHxHEIGHT, each from 1 to 16384, got '540x'"},
        {{"--window", "540x-960"},
         "option '--window' expects WIDTHxHEIGHT, each from 1 to 16384, got '540x-960'"},
        {{"--window", "99999x960"},
         "option '--window' expects WIDTHxHEIGHT, each from 1 to 16384, got '99999x960'"},
        {{"--screenshot", "a.png"},
         "option '--screenshot' expects FRAME:FILE with a frame number from 0, got 'a.png'"},
        {{"--screenshot", "5:"},
         "option '--screenshot' expects FRAME:FILE with a frame number from 0, got '5:'"},
        {{"--screenshot", "-1:a.png"},
         "option '--screenshot' expects FRAME:FILE with a frame number from 0, got '-1:a.png'"},
        {{"--telemetry-url", "ftp://x/"},
         "option '--telemetry-url' expects an http:// or https:// URL (or nothing, to turn telemetry off), "
         "got "
         "'ftp://x/'"},
        {{"--telemetry-url", "https://"},
         "option '--telemetry-url' expects an http:// or https:// URL (or nothing, to turn telemetry off), "
         "got "
         "'https://'"},
        // The first problem stops the parse, even before a later --help.
        {{"--headless", "--stage", "x", "--help"},
         "option '--stage' expects a whole number from 1 to 2147483647, got 'x'"},
    };
    for (const Case& c : cases) {
        const auto result = Parse(c.args);
        EXPECT_EQ(result.error, c.error) << "args: " << (c.args.empty() ? "" : c.args[0]);
    }
}

TEST(CommandLine, BattlesInARowWithTheAutoplayPlayerFromTheStartScene) {
    EXPECT_EQ(Parse({"--autoplay"}).options.BattleCount(), 1) << "one battle when left out";
    EXPECT_FALSE(Parse({"--autoplay"}).options.battles);
    struct Case {
        std::vector<std::string_view> args;
        int battles;        // when the line is good
        std::string error;  // otherwise
    };
    const Case cases[] = {
        {{"--autoplay", "--battles", "15"}, 15, ""},
        {{"--battles=1", "--headless", "--autoplay"}, 1, ""},
        {{"--autoplay", "--battles", "2147483647"}, 2147483647, ""},
        {{"--autoplay", "--battles", "0"},
         0,
         "option '--battles' expects a whole number from 1 to 2147483647, got '0'"},
        {{"--autoplay", "--battles", "-3"},
         0,
         "option '--battles' expects a whole number from 1 to 2147483647, got '-3'"},
        {{"--autoplay", "--battles", "two"},
         0,
         "option '--battles' expects a whole number from 1 to 2147483647, got 'two'"},
        {{"--autoplay", "--battles"}, 0, "option '--battles' needs a value (N)"},
        {{"--battles", "3"}, 0, "option '--battles' needs '--autoplay'"},
        {{"--autoplay", "--stage", "2", "--battles", "3"},
         0,
         "option '--battles' cannot be used with '--stage' (it starts from the start scene)"},
    };
    for (const Case& c : cases) {
        const auto result = Parse(c.args);
        EXPECT_EQ(result.error, c.error) << c.args.back();
        if (c.error.empty()) {
            EXPECT_EQ(result.options.BattleCount(), c.battles);
        }
        std::ostringstream out, err;
        EXPECT_EQ(FinishCommandLine(result, out, err),
                  c.error.empty() ? std::nullopt : std::optional<int>(2));
    }
    EXPECT_NE(UsageLine().find("[--battles N]"), std::string::npos);
}

TEST(CommandLine, TheAutoplayPlayerCanBeToldToLeaveTheSupportsAlone) {
    struct Case {
        std::vector<std::string_view> args;
        bool noSupports;    // when the line is good
        std::string error;  // otherwise
    };
    const Case cases[] = {
        {{"--autoplay"}, false, ""},
        {{"--autoplay", "--battles", "15", "--autoplay-no-supports"}, true, ""},
        {{"--autoplay-no-supports", "--autoplay"}, true, ""},
        {{"--autoplay-no-supports"}, false, "option '--autoplay-no-supports' needs '--autoplay'"},
        {{"--autoplay", "--autoplay-no-supports=1"}, false, "option '--autoplay-no-supports' takes no value"},
    };
    for (const Case& c : cases) {
        const auto result = Parse(c.args);
        EXPECT_EQ(result.error, c.error) << c.args.back();
        if (c.error.empty()) {
            EXPECT_EQ(result.options.autoplayNoSupports, c.noSupports) << c.args.back();
        }
    }
    EXPECT_NE(UsageLine().find("[--autoplay-no-supports]"), std::string::npos);
    EXPECT_NE(HelpText().find("--autoplay-no-supports"), std::string::npos);
}

TEST(CommandLine, ErrorPrintsOneProblemLineAndTheUsageLine) {
    std::ostringstream out, err;
    EXPECT_EQ(FinishCommandLine(Parse({"--window", "big"}), out, err), 2);
    EXPECT_TRUE(out.str().empty());
    EXPECT_EQ(err.str(),
              "chainblaze: option '--window' expects WIDTHxHEIGHT, each from 1 to 16384, got 'big'\n" +
                  UsageLine() + "\n");
    EXPECT_EQ(UsageLine().find('\n'), std::string::npos);
    for (const char* flag :
         {"--headless", "--autoplay", "--stage N", "--hero N", "--seed N", "--data-dir DIR", "--archive FILE",
          "--telemetry-url URL", "--table-key TEXT", "--table-iv HEX16", "--language en|zh", "--max-frames N",
          "--report FILE", "--screenshot FRAME:FILE", "--window WxH"}) {
        EXPECT_NE(UsageLine().find(std::string("[") + flag + "]"), std::string::npos) << flag;
    }
}

TEST(CommandLine, ArgvFormSkipsTheProgramName) {
    const char* argv[] = {"chainblaze", "--seed", "7", "--window=1080X1920"};
    const auto result = ParseCommandLine(4, argv);
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.options.seed, 7u);
    EXPECT_EQ(result.options.window, (WindowSize{1080, 1920}));
}

TEST(CommandLine, TableKeyCountsCharactersNotBytes) {
    EXPECT_TRUE(IsValidTableKey("7qmzwe3kpv"));
    EXPECT_TRUE(
        IsValidTableKey("\xe5\xaf\x86\xe9\x92\xa5\xe5\xaf\x86\xe9\x92\xa5\xe5\xaf\x86\xe9\x92\xa5\xe5"
                        "\xaf\x86\xe9\x92\xa5"));                           // eight CJK characters
    EXPECT_FALSE(IsValidTableKey("\xe5\xaf\x86\xe9\x92\xa5\xe5\xaf\x86"));  // three, though nine bytes
    EXPECT_FALSE(IsValidTableKey("abcdefg\xff"));                           // not UTF-8
    EXPECT_FALSE(IsValidTableKey("abcdefg\xe5\xaf"));                       // cut-off character
}

}  // namespace
}  // namespace cb
