// The preference store that holds the player record: "prefs.db" in the data folder.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/storage/PreferenceStore.h"

namespace cb {

inline constexpr const char* kPlayerStoreFileName = "prefs.db";

// Opens (creating when missing) <dataFolder>/prefs.db. On failure returns null, writes an error
// naming the file and the reason to the log and, when given, to `error`.
std::unique_ptr<PreferenceStore> OpenPlayerStore(const std::filesystem::path& dataFolder,
                                                 std::string* error = nullptr);

}  // namespace cb
