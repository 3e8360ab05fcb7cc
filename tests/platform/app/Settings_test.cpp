/*
 * Checks how the game's settings are put together and written back. ResolveSettings takes the
 * defaults, lays settings.json over them and the launch flags over that; LoadSettingsFile and
 * ParseSettings cover the file part alone. Save goes the other way and has to keep what the file
 * already holds, so the save tests read the result back through ResolveSettings without flags. Log
 * output is part of the contract: a test that expects silence or a warning starts its LogCapture
 * before the call it watches.
 */
#include "platform/app/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "support/TempDir.h"

namespace cb {
namespace {

// The default values are written out here instead of taken from the kDefault constants, so a
// changed default fails the tests until it is repeated here.
void ExpectDefaults(const Settings& s) {
    EXPECT_EQ(s.telemetryUrl, "");
    EXPECT_EQ(s.tableKey, "7qmzwe3kpv");
    EXPECT_EQ(s.tableIv, (TableIv{0x43, 0x68, 0x41, 0x69, 0x42, 0x72, 0x4c, 0x5a}));
    EXPECT_EQ(s.language, "");
    EXPECT_EQ(s.window, (WindowSize{540, 960}));
    EXPECT_EQ(s.musicVolume, 1.0f);
    EXPECT_EQ(s.soundVolume, 1.0f);
    EXPECT_FALSE(s.fullscreen);
}

TEST(Settings, MissingFileGivesTheDefaultsQuietly) {
    test::TempDir dir;
    LogCapture log;
    ExpectDefaults(ResolveSettings(dir.Path(), LaunchOptions{}));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(Settings, FlagsWinOverTheFileAndTheFileOverTheDefaults) {
    test::TempDir dir;
    test::WriteFile(dir.Path() / "settings.json", R"({
        // hand-edited files may carry comments
        "telemetry-url": "https://file.example.org",
        "table-key": "filekey123",
        "table-iv": "00112233445566ff",
        "language": "zh",
        "window": "720x1280",
        "music-volume": 0.25,
        "sound-volume": 0,
        "headless": true,
        "something-new": {"nested": [1, 2]}
    })");
    LogCapture log;

    // File over defaults; unknown keys (and keys that are flags only) are ignored without a word.
    const Settings fromFile = ResolveSettings(dir.Path(), LaunchOptions{});
    // The file's URL has no trailing slash; reading it adds one.
    EXPECT_EQ(fromFile.telemetryUrl, "https://file.example.org/");
    EXPECT_EQ(fromFile.tableKey, "filekey123");
    EXPECT_EQ(fromFile.tableIv, (TableIv{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xff}));
    EXPECT_EQ(fromFile.language, "zh");
    EXPECT_EQ(fromFile.window, (WindowSize{720, 1280}));
    EXPECT_EQ(fromFile.musicVolume, 0.25f);
    EXPECT_EQ(fromFile.soundVolume, 0.0f);
    EXPECT_TRUE(log.Lines().empty());

    // Flags over the file, one setting at a time: the rest stays as the file says.
    LaunchOptions partial;
    partial.language = "en";
    // An empty string here is a given value, not an absent flag, so it replaces the file's URL
    // with "".
    partial.telemetryUrl = "";
    const Settings mixed = ResolveSettings(dir.Path(), partial);
    EXPECT_EQ(mixed.language, "en");
    EXPECT_EQ(mixed.telemetryUrl, "");
    EXPECT_EQ(mixed.tableKey, "filekey123");
    EXPECT_EQ(mixed.window, (WindowSize{720, 1280}));

    LaunchOptions all;
    all.tableKey = "flagkey999";
    all.tableIv = TableIv{1, 2, 3, 4, 5, 6, 7, 8};
    all.window = WindowSize{1080, 1920};
    all.telemetryUrl = "http://127.0.0.1:8080/";
    const Settings flags = ResolveSettings(dir.Path(), all);
    EXPECT_EQ(flags.tableKey, "flagkey999");
    EXPECT_EQ(flags.tableIv, (TableIv{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(flags.window, (WindowSize{1080, 1920}));
    EXPECT_EQ(flags.telemetryUrl, "http://127.0.0.1:8080/");
    EXPECT_EQ(flags.musicVolume, 0.25f);  // no flag for volumes: the file's value stays

    // Defaults under flags when there is no file.
    test::TempDir empty;
    const Settings noFile = ResolveSettings(empty.Path(), partial);
    EXPECT_EQ(noFile.language, "en");
    EXPECT_EQ(noFile.tableKey, "7qmzwe3kpv");
}

// A missing file is silent, but one that exists and cannot be used must say so once. The cases are
// text cut off inside an object, an empty file, bytes that are not UTF-8, and valid JSON that is
// not an object. In the first case "zh" stands before the break, and still nothing of it may be
// kept.
TEST(Settings, UnreadableOrMalformedFileWarnsAndFallsBackToDefaults) {
    struct Case {
        const char* text;
        const char* warning;  // fragment after the file name
    };
    const Case cases[] = {
        {R"({"language": "zh",)", "' is not valid JSON ("},
        {"", "' is not valid JSON ("},
        {"\xff\xfe{}", "' is not valid JSON ("},
        {R"(["language", "zh"])", "' does not hold a JSON object; using the built-in settings"},
        {"42", "' does not hold a JSON object; using the built-in settings"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const auto file = dir.Path() / "settings.json";
        test::WriteFile(file, c.text);
        LogCapture log;
        ExpectDefaults(LoadSettingsFile(file));
        const auto warnings = log.Messages(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u) << c.text;
        // rfind with position 0 can only match at the start, so this is a prefix test; the
        // parser's own wording after the bracket is left unchecked.
        EXPECT_EQ(warnings[0].rfind("Settings file '" + file.string() + c.warning, 0), 0u) << warnings[0];
    }

    // A folder where the file should be.
    test::TempDir dir;
    std::filesystem::create_directory(dir.Path() / "settings.json");
    LogCapture log;
    ExpectDefaults(ResolveSettings(dir.Path(), LaunchOptions{}));
    EXPECT_TRUE(
        log.ContainsText("Settings file '" + (dir.Path() / "settings.json").string() + "' cannot be read"));
}

// Every case appends one bad value to three good settings. For language, window and sound-volume
// the key then stands twice in the object, and the JSON parser keeps the later one, so the good
// value is gone and the built-in default applies: with "540*960" the window becomes 540x960, not
// 600x900.
TEST(Settings, BadValueKeepsThatDefaultAndTheOtherSettings) {
    struct Case {
        const char* key;
        const char* value;  // JSON
    };
    // Some bad values come close to good ones: the first "table-iv" is one hex digit short of the
    // 16 that make eight bytes, and [540, 960] holds the default size, so there only the warning
    // shows that it was refused.
    const Case cases[] = {
        {"telemetry-url", R"("telemetry.example.org")"},
        {"telemetry-url", "1"},
        {"table-key", R"("short")"},
        {"table-iv", R"("4368416942724c5")"},
        {"table-iv", R"("zz68416942724c5a")"},
        {"language", R"("de")"},
        {"language", "true"},
        {"window", R"("540*960")"},
        {"window", "[540, 960]"},
        {"music-volume", "1.5"},
        {"music-volume", "-0.1"},
        {"sound-volume", R"("loud")"},
        {"fullscreen", R"("yes")"},
        {"fullscreen", "1"},
    };
    for (const Case& c : cases) {
        const std::string text =
            std::string(R"({"language": "en", "window": "600x900", "sound-volume": 0.5, ")") + c.key +
            "\": " + c.value + "}";
        LogCapture log;
        const Settings s = ParseSettings(text, "data/settings.json");
        const auto warnings = log.Messages(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u) << text;
        EXPECT_EQ(warnings[0].rfind(
                      std::string("Settings file 'data/settings.json': \"") + c.key + "\" must be ", 0),
                  0u)
            << warnings[0];
        EXPECT_NE(warnings[0].find("; using the default"), std::string::npos);

        // Starts from the defaults, adds the three good settings, then undoes the one whose key
        // the case spoils. Other keys need no branch, since their expected value is the default
        // already.
        Settings expected;
        expected.language = "en";
        expected.window = {600, 900};
        expected.soundVolume = 0.5f;
        const std::string key = c.key;
        if (key == "language") expected.language = "";
        if (key == "window") expected.window = kDefaultWindow;
        if (key == "sound-volume") expected.soundVolume = 1.0f;
        EXPECT_EQ(s.language, expected.language) << text;
        EXPECT_EQ(s.window, expected.window) << text;
        EXPECT_EQ(s.soundVolume, expected.soundVolume) << text;
        EXPECT_EQ(s.telemetryUrl, "") << text;
        EXPECT_EQ(s.tableKey, kDefaultTableKey) << text;
        EXPECT_EQ(s.tableIv, kDefaultTableIv) << text;
        EXPECT_EQ(s.musicVolume, 1.0f) << text;
        EXPECT_FALSE(s.fullscreen) << text;
    }
}

// A null means "not set" and must not warn about a wrong type. The empty language and URL equal
// the defaults, so for them the silent log is the real check.
TEST(Settings, NullAndEmptyValuesMeanNotSetOrOff) {
    LogCapture log;
    const Settings s = ParseSettings(
        R"({"language": "", "telemetry-url": "", "window": null, "table-key": null})", "settings.json");
    EXPECT_TRUE(log.Lines().empty());
    ExpectDefaults(s);
}

TEST(Settings, SavedSettingsAreWhatTheNextStartReads) {
    test::TempDir dir;
    const auto file = dir.Path() / "settings.json";
    // The file as a player left it: keys the game does not know and settings not set in game.
    test::WriteFile(file, R"({"telemetry-url": "https://file.example.org/", "window": "720x1280",
                              "language": "en", "my-notes": {"keep": [1, "two"]}})");
    Settings s = ResolveSettings(dir.Path(), LaunchOptions{});
    s.musicVolume = 0.35f;
    s.soundVolume = 0.8f;
    s.language = "zh";
    s.fullscreen = true;
    LogCapture log;
    ASSERT_TRUE(s.Save(file));
    EXPECT_TRUE(log.Lines().empty());

    // The next start of the game (defaults, then the file, then no flags).
    const Settings again = ResolveSettings(dir.Path(), LaunchOptions{});
    EXPECT_EQ(again.musicVolume, 0.35f);
    EXPECT_EQ(again.soundVolume, 0.8f);
    EXPECT_EQ(again.language, "zh");
    EXPECT_TRUE(again.fullscreen);
    EXPECT_EQ(again.telemetryUrl, "https://file.example.org/");
    EXPECT_EQ(again.window, (WindowSize{720, 1280}));
    // The raw file is parsed here because ResolveSettings passes over unknown keys in silence.
    const auto saved = nlohmann::json::parse(test::ReadFile(file));
    EXPECT_EQ(saved["my-notes"], nlohmann::json::parse(R"({"keep": [1, "two"]})"));
    // 0.35f widened to double would print as 0.3499999940395355, so the number has to be brought
    // back to the float's own precision before it is written.
    EXPECT_EQ(saved["music-volume"].dump(), "0.35") << "written as the player would read it";
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "settings.json.tmp"));

    // Saved again with a flag in force: the flag's setting is not made permanent.
    LaunchOptions flags;
    flags.telemetryUrl = "https://flag.example.org/";
    flags.window = WindowSize{300, 500};
    Settings withFlags = ResolveSettings(dir.Path(), flags);
    // The first save wrote true, and false is also the default: a save that skipped default values
    // would leave the true in the file.
    withFlags.fullscreen = false;
    ASSERT_TRUE(withFlags.Save(file));
    const Settings third = ResolveSettings(dir.Path(), LaunchOptions{});
    EXPECT_FALSE(third.fullscreen);
    EXPECT_EQ(third.telemetryUrl, "https://file.example.org/");
    EXPECT_EQ(third.window, (WindowSize{720, 1280}));

    // A first save makes the file.
    test::TempDir fresh;
    Settings defaults;
    defaults.soundVolume = 0.5f;
    ASSERT_TRUE(defaults.Save(fresh.Path() / "settings.json"));
    EXPECT_EQ(ResolveSettings(fresh.Path(), LaunchOptions{}).soundVolume, 0.5f);
}

// Broken means the same as on loading: cut-off text, a non-object, or an empty file. Such a file
// holds no object to merge the settings into, so its exact bytes are kept in a .bak beside it;
// plain overwriting would lose whatever the player had typed.
TEST(Settings, ABrokenFileIsKeptAsABackupBeforeASave) {
    for (const char* broken : {R"({"language": "zh",)", "[1, 2]", ""}) {
        test::TempDir dir;
        const auto file = dir.Path() / "settings.json";
        test::WriteFile(file, broken);
        Settings s;
        s.language = "zh";
        LogCapture log;
        ASSERT_TRUE(s.Save(file)) << broken;
        EXPECT_EQ(test::ReadFile(dir.Path() / "settings.json.bak"), broken);
        EXPECT_TRUE(log.ContainsText("Settings file '" + file.string() +
                                     "' could not be read as settings; it is kept as '" + file.string() +
                                     ".bak' and the settings are written afresh"))
            << broken;
        EXPECT_EQ(ResolveSettings(dir.Path(), LaunchOptions{}).language, "zh");
    }

    // A folder that cannot take the new file: nothing is replaced, and the log says why.
    test::TempDir dir;
    // "gone" does not exist, and Save must not create it either: it returns false and logs.
    const auto folder = dir.Path() / "gone";
    Settings s;
    LogCapture log;
    EXPECT_FALSE(s.Save(folder / "settings.json"));
    EXPECT_TRUE(log.ContainsText("the settings are not saved"));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace cb
