/*
 * Takes a non-blocking flock on the lock file and hands the open descriptor to a DataFolderLock.
 * The lock lasts only as long as that descriptor stays open, so the caller must keep the returned
 * object while using the folder.
 */
#include "platform/app/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cb {

std::unique_ptr<DataFolderLock> DataFolderLock::Acquire(const std::filesystem::path& folder,
                                                        std::string* error, bool* alreadyHeld) {
    if (alreadyHeld) *alreadyHeld = false;
    const std::filesystem::path path = folder / kLockFileName;
    // The file is only ever opened, never written: an existing lock file is left as it is.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        if (error) *error = "cannot open the lock file '" + path.string() + "': " + std::strerror(errno);
        return nullptr;
    }
    int rc;
    // A signal can interrupt the call before the lock is decided, so EINTR means try again.
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // close may overwrite errno, which is still needed to tell a held lock from another
        // failure.
        const int saved = errno;
        ::close(fd);
        if (saved == EWOULDBLOCK) {
            if (alreadyHeld) *alreadyHeld = true;
            if (error) *error = "the game is already running on the data folder '" + folder.string() + "'";
        } else if (error) {
            *error = "cannot lock the data folder '" + folder.string() + "': " + std::strerror(saved);
        }
        return nullptr;
    }
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock() {
    // Closing the last descriptor releases the lock.
    ::close(_fd);
}

}  // namespace cb
