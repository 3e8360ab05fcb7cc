// Device facts: the kept installation id, the language taken from the locale, and the facts read
// from the system.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <thread>

#include "platform/device/DeviceInfo.h"
#include "platform/log/Log.h"
#include "support/TempDir.h"

namespace cb {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// regex_match needs the whole string to fit, so an id with 31 digits, an upper-case digit or a
// trailing newline fails. Callers therefore also learn that the newline kept in the file is not
// part of the returned id.
bool LooksLikeId(const std::string& id) {
    return std::regex_match(id, std::regex("[0-9a-f]{32}"));
}

// The first call has to create both missing folder levels and store a new id. The second call must
// read that id back instead of making another.
TEST(DeviceIdTest, IsCreatedOnceAndKeptInTheDataFolder) {
    TempDir dir;
    const auto dataDir = dir.Path() / "data" / "nested";  // not there yet
    const std::string id = DeviceInfo::DeviceId(dataDir);
    EXPECT_TRUE(LooksLikeId(id)) << id;
    EXPECT_EQ(DeviceInfo::DeviceId(dataDir), id);
    // The file ends with a newline that the returned id does not have: 33 bytes on disk for 32
    // characters.
    EXPECT_EQ(ReadFile(dataDir / "device_id"), id + "\n");

    // Another data folder is another installation.
    TempDir other;
    const std::string otherId = DeviceInfo::DeviceId(other.Path());
    EXPECT_TRUE(LooksLikeId(otherId));
    EXPECT_NE(otherId, id);

    // Only the id file is left behind.
    std::size_t files = 0;
    // The iterator does not descend into subfolders, so this counts direct entries. A helper file
    // left over from writing the id would make it 2.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dataDir)) ++files;
    EXPECT_EQ(files, 1u);
}

TEST(DeviceIdTest, KeepsAnIdWrittenByAnEarlierRun) {
    TempDir dir;
    WriteFile(dir.Path() / "device_id", "0123456789abcdef0123456789abcdef\n");
    EXPECT_EQ(DeviceInfo::DeviceId(dir.Path()), "0123456789abcdef0123456789abcdef");
}

// The cases are an empty file, text that is not hex, the right length in upper case, and
// lower-case hex of only 16 digits. Each gets a fresh folder, so a repaired file cannot help the
// next case.
TEST(DeviceIdTest, ReplacesADamagedFile) {
    for (const char* content : {"", "garbage", "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef"}) {
        SCOPED_TRACE(content);
        TempDir dir;
        WriteFile(dir.Path() / "device_id", content);
        LogCapture log;
        const std::string id = DeviceInfo::DeviceId(dir.Path());
        EXPECT_TRUE(LooksLikeId(id)) << id;
        // Getting the same id again shows that the replacement was stored and not just returned.
        EXPECT_EQ(DeviceInfo::DeviceId(dir.Path()), id);
        EXPECT_TRUE(log.ContainsText("damaged"));
    }
}

// A regular file stands where a parent folder is needed, so the data folder cannot be created.
// That and the empty path each yield an empty id and one error, hence two messages.
TEST(DeviceIdTest, IsEmptyWhenItCannotBeKept) {
    TempDir dir;
    WriteFile(dir.Path() / "plainfile", "x");
    LogCapture log;
    // This switch is static and outlives the test, so it must be turned on again below. The
    // capture still has to collect the errors while stderr is off.
    Log::SetStderrEnabled(false);
    EXPECT_EQ(DeviceInfo::DeviceId(dir.Path() / "plainfile" / "data"), "");
    EXPECT_EQ(DeviceInfo::DeviceId(""), "");
    Log::SetStderrEnabled(true);
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 2u);
}

// The outcome depends on thread timing, so the race is repeated on five fresh folders. All threads
// are joined before the ids are read.
TEST(DeviceIdTest, CallersRacingOnAFreshFolderAllGetTheSameId) {
    for (int round = 0; round < 5; ++round) {
        TempDir dir;
        std::vector<std::string> ids(8);
        std::vector<std::thread> threads;
        // Each thread writes to its own element. The vector has its full size beforehand, so the
        // captured references stay valid.
        for (auto& id : ids) threads.emplace_back([&] { id = DeviceInfo::DeviceId(dir.Path()); });
        for (auto& t : threads) t.join();
        EXPECT_TRUE(LooksLikeId(ids[0]));
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 1u);
        EXPECT_EQ(ReadFile(dir.Path() / "device_id"), ids[0] + "\n");
    }
}

// Sets or clears the locale variables for one test and puts the old values back afterwards.
class LocaleEnvironment {
public:
    // The values are copied into strings because a later setenv may invalidate what getenv
    // returned. An unset variable is kept as nullopt, distinct from an empty one.
    LocaleEnvironment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            _saved.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~LocaleEnvironment() {
        // _saved was filled in the order of kNames, so one index pairs each name with its old
        // value.
        for (std::size_t i = 0; i < std::size(kNames); ++i) Set(kNames[i], _saved[i]);
    }
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::vector<std::optional<std::string>> _saved;
};

TEST(SystemLanguageTest, MapsTheLocaleToEnglishOrChinese) {
    using Opt = std::optional<std::string>;
    struct Case {
        Opt lcAll, lcMessages, lang;
        const char* override;
        const char* expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, "", "en"},
        {std::nullopt, std::nullopt, "zh_CN.UTF-8", "", "zh"},
        {std::nullopt, std::nullopt, "zh_TW", "", "zh"},
        {std::nullopt, std::nullopt, "ZH_cn", "", "zh"},
        {std::nullopt, std::nullopt, "en_US.UTF-8", "", "en"},
        {std::nullopt, std::nullopt, "fr_FR", "", "en"},
        {std::nullopt, std::nullopt, "C", "", "en"},
        {std::nullopt, std::nullopt, "z", "", "en"},
        // LC_ALL wins over LC_MESSAGES, which wins over LANG; empty values do not count.
        {"en_GB", "zh_CN", "zh_CN", "", "en"},
        {"zh_CN", "en_US", "en_US", "", "zh"},
        {std::nullopt, "zh_CN", "en_US", "", "zh"},
        {"", "", "zh_CN", "", "zh"},
        {"", "en_US", "zh_CN", "", "en"},
        // A setting overrides the locale either way and is mapped the same way.
        {std::nullopt, std::nullopt, "zh_CN", "en", "en"},
        {"en_US", std::nullopt, std::nullopt, "zh", "zh"},
        {"en_US", std::nullopt, std::nullopt, "fr", "en"},
    };
    // Declared before the loop so that its destructor restores the environment however the test
    // ends.
    LocaleEnvironment restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lcAll.value_or("-") << " / " << c.lcMessages.value_or("-")
                                          << " / " << c.lang.value_or("-") << " override " << c.override);
        // All three variables are set or cleared for every row, so neither the previous row nor
        // the machine's own locale leaks in.
        LocaleEnvironment::Set("LC_ALL", c.lcAll);
        LocaleEnvironment::Set("LC_MESSAGES", c.lcMessages);
        LocaleEnvironment::Set("LANG", c.lang);
        EXPECT_EQ(DeviceInfo::SystemLanguage(c.override), c.expected);
    }
}

TEST(DeviceFactsTest, ComeFromTheSystem) {
    EXPECT_FALSE(DeviceInfo::Model().empty());

    // Memory agrees with the kernel's own count (MemTotal is in KiB).
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    // Stays 0 if the MemTotal line is not found, which the assertion below turns into a failure.
    std::int64_t kib = 0;
    while (meminfo >> key && key != "MemTotal:") meminfo.ignore(1 << 10, '\n');
    meminfo >> kib;
    ASSERT_GT(kib, 0);
    // The tolerance of 1 absorbs different rounding: 2047 KiB is 1 MB by integer division but 2
    // when rounded to the nearest.
    EXPECT_NEAR(static_cast<double>(DeviceInfo::MemoryMB()), static_cast<double>(kib / 1024), 1.0);

    // The version is the project version the build declares.
    const std::string cmake = ReadFile(std::filesystem::path(CB_SOURCE_DIR) / "CMakeLists.txt");
    std::smatch match;
    // The match keeps iterators into the searched string, so the file text must be a named
    // variable that lives as long as the match.
    ASSERT_TRUE(std::regex_search(cmake, match, std::regex(R"(project\(Chainblaze VERSION ([0-9.]+))")));
    EXPECT_EQ(DeviceInfo::AppVersion(), match[1].str());
}

TEST(DeviceFactsTest, ListsIPv4AddressesIncludingLoopback) {
    const auto addresses = DeviceInfo::IPv4Addresses();
    ASSERT_FALSE(addresses.empty());
    for (const std::string& address : addresses) {
        in_addr parsed{};
        // inet_pton returns 1 only for a valid dotted IPv4 address, so an IPv6 address or a host
        // name in the list fails here.
        EXPECT_EQ(inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;
    }
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), "127.0.0.1"), addresses.end());
}

}  // namespace
}  // namespace cb
