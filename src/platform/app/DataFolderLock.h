// Keeps one game per data folder: an exclusive lock (flock) on a lock file in the folder, held for
// as long as the object lives. Two games on one folder would each save their own copy of the
// whole record and one of them would lose the other's progress, so a second game that finds the
// folder locked stops before it writes anything.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace cb {

class DataFolderLock {
public:
    static constexpr const char* kLockFileName = "chainblaze.lock";

    // Takes the lock on `folder` without waiting. Null when another process holds it or the lock
    // file cannot be opened; `error` then says which and names the folder. `alreadyHeld` (when
    // given) is set when the cause is another process holding the lock.
    static std::unique_ptr<DataFolderLock> Acquire(const std::filesystem::path& folder, std::string* error,
                                                   bool* alreadyHeld = nullptr);

    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : _fd(fd) {}
    int _fd;
};

}  // namespace cb
