#include "platform/archive/ArchiveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace cb {

namespace {

// Closes a descriptor when the scope ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads up to `size` bytes; fewer only at the end of the file. -1 on a read error.
ssize_t ReadFully(int fd, uint8_t* into, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, into + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadRegularFile(const std::filesystem::path& path, uint64_t maxBytes,
                                                    std::string* error) {
    auto fail = [&](const std::string& what) -> std::optional<std::vector<uint8_t>> {
        if (error) *error = what;
        return std::nullopt;
    };
    const std::string name = "'" + path.string() + "'";
    // Non-blocking, so that opening a pipe returns at once instead of waiting for a writer; the
    // type is checked on the open descriptor, so the file cannot be swapped in between.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        if (errno == ENOENT) return fail("resource archive not found: " + name);
        return fail("cannot open resource archive " + name + ": " + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        return fail("cannot read resource archive " + name + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail("resource archive " + name + " is not a regular file");
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (size > maxBytes)
        return fail("resource archive " + name + " is larger than " + std::to_string(maxBytes >> 20) +
                    " MiB");
    // A regular file never blocks; reads go back to blocking mode for clarity.
    ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    ssize_t n = ReadFully(file.fd, bytes.data(), bytes.size());
    if (n < 0) return fail("cannot read resource archive " + name + ": " + std::strerror(errno));
    bytes.resize(static_cast<size_t>(n));  // a file cut short while it was read
    return bytes;
}

bool FileHolds(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) return false;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) != bytes.size())
        return false;
    std::vector<uint8_t> chunk(1 << 16);
    size_t offset = 0;
    while (offset < bytes.size()) {
        ssize_t n = ReadFully(file.fd, chunk.data(), std::min(chunk.size(), bytes.size() - offset));
        if (n <= 0) return false;
        if (std::memcmp(chunk.data(), bytes.data() + offset, static_cast<size_t>(n)) != 0) return false;
        offset += static_cast<size_t>(n);
    }
    uint8_t extra = 0;
    return ReadFully(file.fd, &extra, 1) == 0;
}

size_t RemoveStaleTemporaries(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const std::string prefix = path.filename().string() + ".tmp-";
    constexpr size_t kSuffix = 6;  // the XXXXXX of mkstemp
    size_t removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + kSuffix || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::error_code removeError;
        if (std::filesystem::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

}  // namespace cb
