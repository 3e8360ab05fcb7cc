#include "platform/app/Settings.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/log/Log.h"

namespace cb {

namespace {

using nlohmann::json;

void WarnBadValue(std::string_view source, std::string_view key, std::string_view expected) {
    Log::Warningf("Settings file '{}': \"{}\" must be {}; using the default", source, key, expected);
}

// Returns the text of `key` when it is present and a string; warns when it is present but not one.
const std::string* TextValue(const json& root, std::string_view source, const char* key,
                             std::string_view expected) {
    auto it = root.find(key);
    if (it == root.end() || it->is_null()) return nullptr;
    if (!it->is_string()) {
        WarnBadValue(source, key, expected);
        return nullptr;
    }
    return it->get_ptr<const std::string*>();
}

void ReadVolume(const json& root, std::string_view source, const char* key, float& target) {
    auto it = root.find(key);
    if (it == root.end() || it->is_null()) return;
    if (!it->is_number()) {
        WarnBadValue(source, key, "a number from 0 to 1");
        return;
    }
    const double value = it->get<double>();
    if (!std::isfinite(value) || value < 0.0 || value > 1.0) {
        WarnBadValue(source, key, "a number from 0 to 1");
        return;
    }
    target = static_cast<float>(value);
}

}  // namespace

Settings ParseSettings(std::string_view text, std::string_view source) {
    Settings settings;
    json root;
    try {
        root = json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
    } catch (const json::exception& e) {
        Log::Warningf("Settings file '{}' is not valid JSON ({}); using the built-in settings", source,
                      e.what());
        return settings;
    }
    if (!root.is_object()) {
        Log::Warningf("Settings file '{}' does not hold a JSON object; using the built-in settings", source);
        return settings;
    }

    constexpr std::string_view kUrl = "an http:// or https:// URL, or \"\" for no telemetry";
    if (const std::string* url = TextValue(root, source, "telemetry-url", kUrl)) {
        if (auto normal = NormaliseTelemetryUrl(*url)) {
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
    return settings;
}

Settings LoadSettingsFile(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) return Settings();
    const std::string source = file.string();
    if (ec || !std::filesystem::is_regular_file(status)) {
        Log::Warningf("Settings file '{}' cannot be read ({}); using the built-in settings", source,
                      ec ? ec.message() : std::string("not a regular file"));
        return Settings();
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in || in.bad()) {
        Log::Warningf("Settings file '{}' cannot be read; using the built-in settings", source);
        return Settings();
    }
    return ParseSettings(text.str(), source);
}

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
