/*
 * Works in two steps: ResolveDataFolder picks a path purely from the flag, the environment lookup
 * and the current folder, and EnsureDataFolder then checks or creates that path on disk.
 * PrepareDataFolder chains the two. Failures come back as text in DataFolderResult.
 */
#include "platform/app/DataFolder.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace cb {

namespace fs = std::filesystem;

namespace {

// Normalising works on the path's text alone, without asking the disk: "../b" taken from "/home/a"
// becomes "/home/b".
fs::path Anchor(const fs::path& path, const fs::path& currentFolder) {
    fs::path result = path.is_absolute() ? path : currentFolder / path;
    return result.lexically_normal();
}

// An empty lookup function, an unset variable and an empty one all count as no value.
std::optional<std::string> NonEmpty(const EnvironmentLookup& environment, const std::string& name) {
    if (!environment) return std::nullopt;
    auto value = environment(name);
    if (!value || value->empty()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> ProcessEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

fs::path ResolveDataFolder(const std::optional<std::string>& dataDirFlag,
                           const EnvironmentLookup& environment, const fs::path& currentFolder) {
    // An empty flag value counts as not given and falls through to the environment.
    if (dataDirFlag && !dataDirFlag->empty()) return Anchor(*dataDirFlag, currentFolder);
    if (auto xdg = NonEmpty(environment, "XDG_DATA_HOME")) {
        fs::path base(*xdg);
        if (base.is_absolute()) return (base / "chainblaze").lexically_normal();
    }
    if (auto home = NonEmpty(environment, "HOME")) {
        return Anchor(fs::path(*home) / ".local" / "share" / "chainblaze", currentFolder);
    }
    return Anchor("chainblaze-data", currentFolder);
}

DataFolderResult EnsureDataFolder(const fs::path& folder) {
    DataFolderResult result;
    result.path = folder;
    std::error_code ec;
    const auto status = fs::status(folder, ec);
    // A missing path may also set ec, so this case has to be tested before the general error
    // branch.
    if (status.type() == fs::file_type::not_found) {
        ec.clear();
        fs::create_directories(folder, ec);
        if (ec) {
            result.error =
                fmt::format("cannot create the data folder '{}': {}", folder.string(), ec.message());
            return result;
        }
    } else if (ec) {
        result.error = fmt::format("cannot use the data folder '{}': {}", folder.string(), ec.message());
        return result;
    } else if (!fs::is_directory(status)) {
        result.error = fmt::format("the data folder '{}' exists but is not a folder", folder.string());
        return result;
    }
    // Creating files in a folder takes both write and search permission, so both are asked for.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        result.error =
            fmt::format("the data folder '{}' is not writable: {}", folder.string(), std::strerror(errno));
    }
    return result;
}

DataFolderResult PrepareDataFolder(const std::optional<std::string>& dataDirFlag,
                                   const EnvironmentLookup& environment) {
    std::error_code ec;
    fs::path current = fs::current_path(ec);
    // Without a readable current folder, relative choices stay relative to ".".
    if (ec) current = ".";
    return EnsureDataFolder(ResolveDataFolder(dataDirFlag, environment, current));
}

}  // namespace cb
