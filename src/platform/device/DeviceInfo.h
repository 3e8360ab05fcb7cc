// Facts about the device the game runs on, as the telemetry record reports them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

class DeviceInfo {
public:
    // This installation's identifier: 32 lower-case hex digits drawn at random the first time and
    // kept in dataDir/device_id (the folder is created if needed), the same on every later call
    // and every later run. A damaged file is replaced by a new identifier. Empty (with an error
    // in the debug log) when the identifier cannot be kept, so callers can fall back to their
    // own placeholder rather than report a different id on every run.
    static std::string DeviceId(const std::filesystem::path& dataDir);

    // The machine's product name when the firmware gives one, else the system and processor
    // ("Linux x86_64"); never empty.
    static std::string Model();

    // Installed memory in megabytes (MiB), 0 if the system does not say.
    static std::int64_t MemoryMB();

    // "zh" or "en". A non-empty override (a setting) wins; otherwise the locale from LC_ALL,
    // LC_MESSAGES or LANG, the first that is set and not empty. Any value starting with "zh"
    // (any case) is "zh", everything else "en".
    static std::string SystemLanguage(std::string_view override = {});
    static std::string LanguageFromLocale(std::string_view locale);

    // The application's version text, set by the build.
    static std::string AppVersion();

    // Every IPv4 address of every network interface, dotted, in the order the system lists them.
    static std::vector<std::string> IPv4Addresses();
};

}  // namespace cb
