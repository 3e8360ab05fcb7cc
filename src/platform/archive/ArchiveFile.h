// Reading the packaged archive and keeping its working copy in the data folder: the packaged file
// must be a regular file of bounded size (a device or a pipe given as the archive would be read
// forever or block the start), the copy is made only when the working copy differs, and what an
// interrupted copy left behind is cleared away at the next start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cb {

// The largest packaged archive the game reads (the shipped one is a few megabytes).
inline constexpr uint64_t kMaxArchiveFileBytes = uint64_t{1} << 30;

// The whole content of the regular file at `path`, at most `maxBytes`. Anything else (missing, a
// folder, a device, a pipe, larger than the limit, a read error) gives no value and one line in
// `error` naming the file.
std::optional<std::vector<uint8_t>> ReadRegularFile(const std::filesystem::path& path, uint64_t maxBytes,
                                                    std::string* error);

// True when `path` is a regular file holding exactly `bytes`.
bool FileHolds(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// Removes the temporary files that an interrupted WriteFileAtomically of `path` left beside it
// ("<file name>.tmp-" and six characters). Returns how many were removed.
size_t RemoveStaleTemporaries(const std::filesystem::path& path);

}  // namespace cb
