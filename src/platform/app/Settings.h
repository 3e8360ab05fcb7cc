// The player's settings and the built-in defaults behind them.
//
// Three layers, each overriding the one before: the defaults below, the file settings.json in the
// data folder, and the command line. The file is a JSON object whose keys are the flag names without
// dashes, with the same value forms as the flags:
//
//   { "telemetry-url": "https://telemetry.example.org/", "table-key": "7qmzwe3kpv",
//     "table-iv": "4368416942724c5a", "language": "zh", "window": "540x960",
//     "music-volume": 0.8, "sound-volume": 1, "fullscreen": false }
//
// Every key is optional and unknown keys are ignored; null counts as absent. "language" and
// "telemetry-url" may also be "" (follow the system language; telemetry off). A file that cannot be
// read or parsed is reported as a warning and the defaults are used; a single bad value is reported
// and that setting keeps its default. The game always starts.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/app/CommandLine.h"

namespace cb {

inline constexpr std::string_view kSettingsFileName = "settings.json";

// Key text of enciphered tables: its first 8 characters are the DES key.
inline constexpr std::string_view kDefaultTableKey = "7qmzwe3kpv";
// Initialisation vector of enciphered tables: the bytes of "ChAiBrLZ", hex 4368416942724c5a. It
// must match the one tools/tablecrypt enciphers with.
inline constexpr TableIv kDefaultTableIv = {0x43, 0x68, 0x41, 0x69, 0x42, 0x72, 0x4c, 0x5a};
inline constexpr WindowSize kDefaultWindow = {540, 960};

struct Settings {
    std::string telemetryUrl;  // base URL ending in "/"; empty (the default) = telemetry off
    std::string tableKey = std::string(kDefaultTableKey);
    TableIv tableIv = kDefaultTableIv;
    std::string language;  // "en" or "zh"; empty (the default) = follow the system language
    WindowSize window = kDefaultWindow;
    float musicVolume = 1.0f;  // 0..1
    float soundVolume = 1.0f;  // 0..1, the sound effects
    bool fullscreen = false;   // the window starts fullscreen

    // Writes the player's own settings ("music-volume", "sound-volume", "language",
    // "fullscreen") into the settings file `file`, keeping every other key of the file as it is
    // (settings given only on the command line are not made permanent). The new text goes to a
    // temporary file beside it that then replaces the file, so a crash leaves the old file or the
    // new one, never half of either. A file that is there but cannot be read as settings is kept
    // as "<file>.bak" (logged) before the new one is written. False, logged, with `file`
    // unchanged, when the file cannot be written.
    bool Save(const std::filesystem::path& file) const;
};

// Reads a settings file on top of the defaults. A missing file gives the defaults silently; any other
// problem is logged as a warning naming the file (see the top of this file).
Settings LoadSettingsFile(const std::filesystem::path& file);

// Settings parsed from the text of a settings file; `source` names it in warnings.
Settings ParseSettings(std::string_view text, std::string_view source);

// Lets the flags that were given win over `settings`.
void ApplyLaunchOptions(Settings& settings, const LaunchOptions& options);

// Defaults, then <dataFolder>/settings.json, then the flags.
Settings ResolveSettings(const std::filesystem::path& dataFolder, const LaunchOptions& options);

}  // namespace cb
