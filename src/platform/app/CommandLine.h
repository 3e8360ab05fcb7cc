// The game's command line:
//
//   chainblaze [--headless] [--autoplay] [--stage N] [--hero N] [--seed N]
//              [--data-dir DIR] [--archive FILE] [--telemetry-url URL]
//              [--table-key TEXT] [--table-iv HEX16] [--language en|zh]
//              [--max-frames N] [--report FILE] [--screenshot FRAME:FILE] [--window WxH]
//              [--battles N] [--autoplay-no-supports]
//
// Values are given as "--flag value" or "--flag=value". A separate value may not start with "--"
// (so a forgotten value is reported instead of swallowing the next flag); use the "=" form for such
// a value. A flag given twice keeps its last value, except --screenshot, which collects every one.
//
// The parser never exits: it returns the options or an error text, and FinishCommandLine turns
// that into the program's reaction (help on stdout and exit 0; the problem and the usage line on
// stderr and exit 2).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

// --screenshot FRAME:FILE: save the picture of frame number FRAME (the frame counter's value, from 0) to
// FILE. FILE is everything after the first ":", so it may itself hold colons.
struct ScreenshotRequest {
    int64_t frame = 0;
    std::string file;
    bool operator==(const ScreenshotRequest&) const = default;
};

using TableIv = std::array<uint8_t, 8>;

// What was given on the command line; a flag left out stays empty (or false).
struct LaunchOptions {
    bool headless = false;
    bool autoplay = false;
    std::optional<int> stage;      // stage id, >= 1
    std::optional<int> hero;       // hero id, >= 1
    std::optional<uint64_t> seed;  // any 64-bit unsigned value
    std::optional<std::string> dataDir;
    std::optional<std::string> archive;
    std::optional<std::string> telemetryUrl;  // http(s) URL ending in "/" (added if missing); "" = off
    std::optional<std::string> tableKey;      // at least 8 characters
    std::optional<TableIv> tableIv;           // from 16 hex digits
    std::optional<std::string> language;      // "en" or "zh"
    std::optional<int64_t> maxFrames;         // >= 1
    std::optional<std::string> report;
    std::vector<ScreenshotRequest> screenshots;
    std::optional<WindowSize> window;  // each side 1..kMaxWindowSide
    // Battles in a row of an autoplay run from the start scene (>= 1; only with --autoplay and
    // without --stage). Left out: one battle.
    std::optional<int> battles;
    // The autoplay player leaves the home screen's permanent upgrades alone (only with --autoplay).
    bool autoplayNoSupports = false;

    int BattleCount() const { return battles.value_or(1); }
};

struct CommandLineResult {
    LaunchOptions options;
    bool help = false;  // --help was given: print the help and stop
    std::string error;  // one line naming the problem; empty when the line was good

    bool Ok() const { return error.empty(); }
};

inline constexpr int kMaxWindowSide = 16384;

// Parses the arguments after the program name.
CommandLineResult ParseCommandLine(std::span<const std::string_view> args);
// Parses argv as given to main (argv[0] is skipped).
CommandLineResult ParseCommandLine(int argc, const char* const* argv);

// One line: "usage: chainblaze [--headless] ...".
std::string UsageLine();
// The usage line followed by one line per flag.
std::string HelpText();

// Reacts to a parsed command line: with --help prints the help to `out` and returns 0; on an error
// prints "chainblaze: <problem>" and the usage line to `err` and returns 2; otherwise prints
// nothing and returns no value (the game goes on).
std::optional<int> FinishCommandLine(const CommandLineResult& result, std::ostream& out, std::ostream& err);

// Shared with the settings file, which accepts the same value forms.
std::optional<TableIv> ParseTableIv(std::string_view hex);
std::optional<WindowSize> ParseWindowSize(std::string_view text);
// Checks a telemetry URL; returns it with a trailing "/" added when missing, or no value.
std::optional<std::string> NormaliseTelemetryUrl(std::string_view url);
bool IsValidTableKey(std::string_view key);
bool IsValidLanguage(std::string_view language);

}  // namespace cb
