/*
 * Reads facts about the machine from system files, system calls and environment variables, mostly
 * falling back to a fixed or empty result when a source gives nothing. Only DeviceId writes to
 * disk: it returns a valid stored id, or writes a fresh one to a temporary file and then publishes
 * that under the final name. Nothing is cached in memory between calls, so the stored file alone
 * keeps the id stable.
 */
#include "platform/device/DeviceInfo.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "platform/log/Log.h"

namespace cb {

namespace {

constexpr const char* kIdFileName = "device_id";
constexpr std::size_t kIdLength = 32;

std::string Trim(std::string text) {
    // Taking unsigned char matters: a byte above 127 in a signed char would reach isspace as a
    // negative value, which is undefined.
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

// Leaves `out` untouched when the file cannot be opened. An empty file counts as read and gives an
// empty text, which DeviceId then treats as damaged.
bool ReadText(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

bool IsValidId(const std::string& id) {
    return id.size() == kIdLength && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Draws 16 random bytes and writes each as two digits, high half first, so 0xA7 becomes "a7".
std::string NewId() {
    std::array<unsigned char, kIdLength / 2> bytes{};
    std::ifstream urandom("/dev/urandom", std::ios::binary);
    // A failed open and a short read both end up here, and the fallback then overwrites every
    // byte.
    if (!urandom.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) {
        std::random_device device;
        for (auto& b : bytes) b = static_cast<unsigned char>(device());
    }
    static const char* digits = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        id += digits[b >> 4];
        id += digits[b & 0xF];
    }
    return id;
}

}  // namespace

std::string DeviceInfo::DeviceId(const std::filesystem::path& dataDir) {
    if (dataDir.empty()) {
        Log::Error("DeviceInfo: no data folder to keep the device id in");
        return {};
    }
    const std::filesystem::path file = dataDir / kIdFileName;

    std::string existing;
    bool damaged = false;
    if (ReadText(file, existing)) {
        existing = Trim(existing);
        if (IsValidId(existing)) return existing;
        // Set only when the file was readable but its content was not an id. A file that could not
        // be opened leaves this false and takes the link() path below.
        damaged = true;
    }

    std::error_code error;
    std::filesystem::create_directories(dataDir, error);
    if (error) {
        Log::Errorf("DeviceInfo: cannot create {}: {}", dataDir.string(), error.message());
        return {};
    }

    // Write the new id to a file of our own, then move it into place in one step. Without a
    // damaged file in the way, link() refuses to replace a file that another process or thread
    // put there meanwhile, and that file's id is the one everybody uses.
    const std::string id = NewId();
    // The temporary file sits in the same folder because rename() and link() cannot cross file
    // systems. The random suffix keeps concurrent callers from writing to the same one.
    const std::filesystem::path temp = dataDir / (std::string(kIdFileName) + ".new." + NewId().substr(0, 12));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << id << '\n';
        // Flushing before the check brings out write errors such as a full disk, so an incomplete
        // id is never published.
        out.flush();
        if (!out) {
            Log::Errorf("DeviceInfo: cannot write {}", temp.string());
            std::filesystem::remove(temp, error);
            return {};
        }
    }

    std::string result = id;
    if (damaged) {
        Log::Warningf("DeviceInfo: {} is damaged; a new device id replaces it", file.string());
        // rename() replaces the damaged file in one step, whereas link() would fail with EEXIST
        // because the name is taken.
        if (std::rename(temp.c_str(), file.c_str()) != 0) {
            Log::Errorf("DeviceInfo: cannot replace {}: {}", file.string(), std::strerror(errno));
            result.clear();
        }
    } else if (link(temp.c_str(), file.c_str()) != 0) {
        // Saved at once, since reading the winner's file below may change errno before it is
        // logged.
        const int linkError = errno;
        std::string winner;
        if (linkError == EEXIST && ReadText(file, winner) && IsValidId(Trim(winner))) {
            result = Trim(winner);
        } else {
            Log::Errorf("DeviceInfo: cannot keep the device id in {}: {}", file.string(),
                        std::strerror(linkError));
            result.clear();
        }
    }
    // After a successful link() both names refer to one file, so this drops only the extra name.
    // After a successful rename() the temporary name is already gone and nothing is removed.
    std::filesystem::remove(temp, error);
    return result;
}

std::string DeviceInfo::Model() {
    std::string product;
    // A missing, unreadable or blank product name falls through to uname().
    if (ReadText("/sys/devices/virtual/dmi/id/product_name", product)) {
        product = Trim(product);
        if (!product.empty()) return product;
    }
    utsname names{};
    if (uname(&names) == 0) {
        std::string model = Trim(std::string(names.sysname) + " " + names.machine);
        if (!model.empty()) return model;
    }
    return "unknown";
}

std::int64_t DeviceInfo::MemoryMB() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // The cast widens the product to 64 bits even where long is 32. For example, 4194304 pages of
    // 4096 bytes give 16384.
    return static_cast<std::int64_t>(pages) * pageSize / (1024 * 1024);
}

std::string DeviceInfo::LanguageFromLocale(std::string_view locale) {
    // The length test comes first so that a one-character locale such as "C" is not read past its
    // end; it gives "en", while "zh_CN.UTF-8" gives "zh".
    const bool chinese = locale.size() >= 2 && std::tolower(static_cast<unsigned char>(locale[0])) == 'z' &&
                         std::tolower(static_cast<unsigned char>(locale[1])) == 'h';
    return chinese ? "zh" : "en";
}

std::string DeviceInfo::SystemLanguage(std::string_view override) {
    if (!override.empty()) return LanguageFromLocale(override);
    // The first non-empty variable decides even if it names no language: LC_ALL=C with LANG=zh_CN
    // gives "en".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return LanguageFromLocale(value);
    }
    return "en";
}

std::string DeviceInfo::AppVersion() {
    return CB_VERSION;
}

std::vector<std::string> DeviceInfo::IPv4Addresses() {
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        Log::Warningf("DeviceInfo: cannot list network interfaces: {}", std::strerror(errno));
        return addresses;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must precede the
        // family test.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr)
            addresses.emplace_back(text);
    }
    // The list belongs to this function once getifaddrs() succeeds; the addresses were copied into
    // strings, so they outlive it.
    freeifaddrs(list);
    return addresses;
}

}  // namespace cb
