// Where the game keeps what it writes: the archive's working copy, the preference database, the log
// and settings.json. Chosen as --data-dir if given, else $XDG_DATA_HOME/chainblaze, else
// ~/.local/share/chainblaze, and when there is no home folder either, "chainblaze-data" in the
// current folder. Relative --data-dir paths are taken from the current folder; an $XDG_DATA_HOME
// that is empty or relative is ignored, as the XDG base directory rules require.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace cb {

// Looks up an environment variable; no value when it is not set. Tests pass their own.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// Reads the real process environment.
std::optional<std::string> ProcessEnvironment(const std::string& name);

// Decides the folder without touching the disk. `currentFolder` anchors relative paths.
std::filesystem::path ResolveDataFolder(const std::optional<std::string>& dataDirFlag,
                                        const EnvironmentLookup& environment,
                                        const std::filesystem::path& currentFolder);

struct DataFolderResult {
    std::filesystem::path path;  // the folder, set even on failure (for messages)
    std::string error;           // one line saying what went wrong and where; empty on success

    bool Ok() const { return error.empty(); }
};

// Creates the folder (and its parents) when missing and checks that it is a writable folder.
DataFolderResult EnsureDataFolder(const std::filesystem::path& folder);

// ResolveDataFolder with the process environment and current folder, then EnsureDataFolder.
DataFolderResult PrepareDataFolder(const std::optional<std::string>& dataDirFlag,
                                   const EnvironmentLookup& environment = ProcessEnvironment);

}  // namespace cb
