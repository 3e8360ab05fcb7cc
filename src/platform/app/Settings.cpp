/*
 * Reads the settings file into a Settings value, lays the command line over it and writes the
 * player's choices back. ResolveSettings gives the order of precedence: built-in defaults, then
 * the file, then the launch options. Loading doesn't fail as a whole: an unreadable file gives the
 * defaults with a warning, and a bad value costs only its own key. Save merges into what is
 * already on the disk and swaps the new file in by renaming, so a failed write leaves the old
 * settings in place.
 */
#include "platform/app/Settings.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/log/Log.h"

namespace cb {

namespace {

using nlohmann::json;

// Names the key and the expected form but leaves the rejected value out of the log.
void WarnBadValue(std::string_view source, std::string_view key, std::string_view expected) {
    Log::Warningf("Settings file '{}': \"{}\" must be {}; using the default", source, key, expected);
}

// Returns the text of `key` when it is present and a string; warns when it is present but not one.
const std::string* TextValue(const json& root, std::string_view source, const char* key,
                             std::string_view expected) {
    auto it = root.find(key);
    // A JSON null counts as a missing key, so it keeps the default without a warning. The volume
    // and switch readers do the same.
    if (it == root.end() || it->is_null()) return nullptr;
    if (!it->is_string()) {
        WarnBadValue(source, key, expected);
        return nullptr;
    }
    // Points into `root`, so it is valid only while `root` lives and is not changed.
    return it->get_ptr<const std::string*>();
}

// Leaves `target` untouched unless the value is good, so the default already in it survives. Whole
// numbers are accepted too: 1 is read as 1.0.
void ReadVolume(const json& root, std::string_view source, const char* key, float& target) {
    auto it = root.find(key);
    if (it == root.end() || it->is_null()) return;
    if (!it->is_number()) {
        WarnBadValue(source, key, "a number from 0 to 1");
        return;
    }
    const double value = it->get<double>();
    // The range is checked before narrowing to float: 1.00000001 is refused here, though as a
    // float it would round to 1.
    if (!std::isfinite(value) || value < 0.0 || value > 1.0) {
        WarnBadValue(source, key, "a number from 0 to 1");
        return;
    }
    target = static_cast<float>(value);
}

void ReadSwitch(const json& root, std::string_view source, const char* key, bool& target) {
    auto it = root.find(key);
    if (it == root.end() || it->is_null()) return;
    // Only a real JSON boolean will do; 1 or "true" gets the warning.
    if (!it->is_boolean()) {
        WarnBadValue(source, key, "true or false");
        return;
    }
    target = it->get<bool>();
}

// The whole file as text; nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

// Writes `text` to `file` and flushes it to the disk; false with the reason in `error`.
bool WriteDurably(const std::filesystem::path& file, const std::string& text, std::string& error) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        error = std::error_code(errno, std::generic_category()).message();
        return false;
    }
    // The order matters: fflush hands the C library's buffer to the system, and fsync can put on
    // the disk only what the system already has. The first step that fails stops the chain,
    // leaving its reason in errno.
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0 &&
              ::fsync(::fileno(out)) == 0;
    // Read errno before fclose, which may change it.
    if (!ok) error = std::error_code(errno, std::generic_category()).message();
    // The file is closed whatever happened before, but a close error is reported only when no
    // earlier step failed.
    if (std::fclose(out) != 0 && ok) {
        error = std::error_code(errno, std::generic_category()).message();
        ok = false;
    }
    return ok;
}

}  // namespace

// Starts from the defaults and overwrites them key by key. For {"music-volume": 2, "fullscreen":
// true}, the volume is out of range and keeps its default with a warning, while fullscreen is
// still taken.
Settings ParseSettings(std::string_view text, std::string_view source) {
    Settings settings;
    json root;
    try {
        // The `true` asks for exceptions, so a syntax error lands in the catch below. Comments in
        // the file are accepted.
        root = json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
    } catch (const json::exception& e) {
        Log::Warningf("Settings file '{}' is not valid JSON ({}); using the built-in settings", source,
                      e.what());
        return settings;
    }
    // Text such as [1] is valid JSON but has no keys to look up.
    if (!root.is_object()) {
        Log::Warningf("Settings file '{}' does not hold a JSON object; using the built-in settings", source);
        return settings;
    }

    constexpr std::string_view kUrl = "an http:// or https:// URL, or \"\" for no telemetry";
    if (const std::string* url = TextValue(root, source, "telemetry-url", kUrl)) {
        if (auto normal = NormaliseTelemetryUrl(*url)) {
            // Stores the normalised form, which ends in "/", rather than the text as written.
            settings.telemetryUrl = *normal;
        } else {
            WarnBadValue(source, "telemetry-url", kUrl);
        }
    }
    constexpr std::string_view kKey = "a text of at least 8 characters";
    if (const std::string* key = TextValue(root, source, "table-key", kKey)) {
        if (IsValidTableKey(*key)) {
            settings.tableKey = *key;
        } else {
            WarnBadValue(source, "table-key", kKey);
        }
    }
    constexpr std::string_view kIv = "a text of 16 hexadecimal digits";
    if (const std::string* ivText = TextValue(root, source, "table-iv", kIv)) {
        if (auto iv = ParseTableIv(*ivText)) {
            settings.tableIv = *iv;
        } else {
            WarnBadValue(source, "table-iv", kIv);
        }
    }
    constexpr std::string_view kLanguage = "\"en\", \"zh\" or \"\"";
    if (const std::string* language = TextValue(root, source, "language", kLanguage)) {
        // An empty text is a legal value here, beside those that IsValidLanguage accepts.
        if (language->empty() || IsValidLanguage(*language)) {
            settings.language = *language;
        } else {
            WarnBadValue(source, "language", kLanguage);
        }
    }
    const std::string kWindow = fmt::format("a text \"WIDTHxHEIGHT\", each from 1 to {}", kMaxWindowSide);
    if (const std::string* windowText = TextValue(root, source, "window", kWindow)) {
        if (auto window = ParseWindowSize(*windowText)) {
            settings.window = *window;
        } else {
            WarnBadValue(source, "window", kWindow);
        }
    }
    ReadVolume(root, source, "music-volume", settings.musicVolume);
    ReadVolume(root, source, "sound-volume", settings.soundVolume);
    ReadSwitch(root, source, "fullscreen", settings.fullscreen);
    return settings;
}

// Writes only the two volumes, the language and the fullscreen switch. The other settings stay in
// the file as they were, so a table key or window size held in memory is not written by a save.
bool Settings::Save(const std::filesystem::path& file) const {
    namespace fs = std::filesystem;
    const std::string name = file.string();
    std::error_code ec;
    json root = json::object();
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // existing. It then fails to read and is moved to the backup name.
    if (fs::exists(fs::symlink_status(file, ec))) {
        std::optional<std::string> text = ReadWholeFile(file);
        json old;
        bool readable = false;
        if (text) {
            try {
                old = json::parse(*text, nullptr, true, /*ignore_comments=*/true);
                // JSON that parses but is not an object is treated like broken text, since the
                // keys below could not be merged into it.
                readable = old.is_object();
            } catch (const json::exception&) {
            }
        }
        if (readable) {
            // Keep the whole old object, so keys this function doesn't know survive the save.
            root = std::move(old);
        } else {
            // Whatever the player had there stays on the disk for them to look at.
            const fs::path backup = fs::path(name + ".bak");
            fs::rename(file, backup, ec);
            // Without a backup the save stops here, because going on would overwrite the player's
            // file.
            if (ec) {
                Log::Errorf(
                    "Settings file '{}' cannot be read as settings and cannot be kept as '{}' ({}); "
                    "the settings are not saved",
                    name, backup.string(), ec.message());
                return false;
            }
            Log::Warningf(
                "Settings file '{}' could not be read as settings; it is kept as '{}' and the "
                "settings are written afresh",
                name, backup.string());
        }
    }
    // The shortest decimal that reads back as the same value: 0.8, not 0.800000011920929.
    auto volume = [](float v) { return std::stod(fmt::format("{}", v)); };
    root["music-volume"] = volume(musicVolume);
    root["sound-volume"] = volume(soundVolume);
    root["language"] = language;
    root["fullscreen"] = fullscreen;

    // The temporary file sits beside the real one, so the rename stays within one file system and
    // can replace the target in a single step.
    const fs::path temp = fs::path(name + ".tmp");
    std::string error;
    if (!WriteDurably(temp, root.dump(2) + "\n", error)) {
        fs::remove(temp, ec);
        Log::Errorf("Settings file '{}' cannot be written ({}); the settings are not saved", temp.string(),
                    error);
        return false;
    }
    // Only reached once the new text has been flushed to the disk. Until this succeeds, the file
    // under the real name is not touched by the new text.
    fs::rename(temp, file, ec);
    if (ec) {
        Log::Errorf("Settings file '{}' cannot be replaced ({}); the settings are not saved", name,
                    ec.message());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

Settings LoadSettingsFile(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    // No file is an ordinary case, such as a first start, and gives the defaults without a
    // warning.
    if (status.type() == std::filesystem::file_type::not_found) return Settings();
    const std::string source = file.string();
    // Folders and other special files are turned away before anything tries to read them.
    if (ec || !std::filesystem::is_regular_file(status)) {
        Log::Warningf("Settings file '{}' cannot be read ({}); using the built-in settings", source,
                      ec ? ec.message() : std::string("not a regular file"));
        return Settings();
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A failed open leaves the stream in a failed state, so this one check after the copy covers
    // both opening and reading.
    if (!in || in.bad()) {
        Log::Warningf("Settings file '{}' cannot be read; using the built-in settings", source);
        return Settings();
    }
    return ParseSettings(text.str(), source);
}

// An option that was left out has no value and keeps what the settings already hold. Given values
// are copied unchecked, since parsing them is the command line's task.
void ApplyLaunchOptions(Settings& settings, const LaunchOptions& options) {
    if (options.telemetryUrl) settings.telemetryUrl = *options.telemetryUrl;
    if (options.tableKey) settings.tableKey = *options.tableKey;
    if (options.tableIv) settings.tableIv = *options.tableIv;
    if (options.language) settings.language = *options.language;
    if (options.window) settings.window = *options.window;
}

Settings ResolveSettings(const std::filesystem::path& dataFolder, const LaunchOptions& options) {
    Settings settings = LoadSettingsFile(dataFolder / kSettingsFileName);
    ApplyLaunchOptions(settings, options);
    return settings;
}

}  // namespace cb
