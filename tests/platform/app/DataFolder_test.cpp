/*
 * Pins down where the game keeps its data and what happens when that place is missing or unusable.
 * ResolveDataFolder is checked as a choice only: it gets the flag, a fake environment and the
 * current folder, and the expected paths need not exist. PrepareDataFolder then makes that choice
 * and creates the folder inside a temporary one, while EnsureDataFolder is given paths that cannot
 * become folders, to check the error texts.
 */
#include "platform/app/DataFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/TempDir.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

// The returned lookup owns its map, so it may outlive the argument. A variable set to "" comes
// back as an empty string and an unset one as nullopt, so a case can tell the two apart.
EnvironmentLookup FakeEnvironment(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const std::string& name) -> std::optional<std::string> {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

TEST(DataFolder, ChoosesFlagThenXdgThenHomeThenCurrentFolder) {
    struct Case {
        std::optional<std::string> flag;
        std::map<std::string, std::string> env;
        std::string expected;
    };
    const Case cases[] = {
        {"/srv/cb", {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/ann"}}, "/srv/cb"},
        {"saves/../data", {{"HOME", "/home/ann"}}, "/work/run/data"},  // relative: from the current folder
        {"", {{"HOME", "/home/ann"}}, "/home/ann/.local/share/chainblaze"},  // empty flag counts as absent
        {std::nullopt, {{"XDG_DATA_HOME", "/xdg/data"}, {"HOME", "/home/ann"}}, "/xdg/data/chainblaze"},
        {std::nullopt, {{"XDG_DATA_HOME", "/xdg/data/"}}, "/xdg/data/chainblaze"},
        {std::nullopt, {{"XDG_DATA_HOME", ""}, {"HOME", "/home/ann"}}, "/home/ann/.local/share/chainblaze"},
        {std::nullopt,
         {{"XDG_DATA_HOME", "rel/xdg"}, {"HOME", "/home/ann"}},
         "/home/ann/.local/share/chainblaze"},
        {std::nullopt, {{"HOME", "/home/ann"}}, "/home/ann/.local/share/chainblaze"},
        {std::nullopt, {{"HOME", ""}}, "/work/run/chainblaze-data"},
        {std::nullopt, {}, "/work/run/chainblaze-data"},
    };
    for (const Case& c : cases) {
        // Paths compare element by element without looking at the disk, so
        // "/work/run/saves/../data" would not equal "/work/run/data": the result must already be
        // normalised.
        EXPECT_EQ(ResolveDataFolder(c.flag, FakeEnvironment(c.env), "/work/run"), fs::path(c.expected))
            << (c.flag ? *c.flag : "(no flag)");
    }
    // A default-constructed lookup has to act like an environment with no variables.
    EXPECT_EQ(ResolveDataFolder(std::nullopt, EnvironmentLookup(), "/work/run"),
              fs::path("/work/run/chainblaze-data"));
}

TEST(DataFolder, CreatesMissingFoldersAndAcceptsExistingOnes) {
    test::TempDir dir;
    const fs::path folder = dir.Path() / "xdg" / "chainblaze";
    auto env = FakeEnvironment({{"XDG_DATA_HOME", (dir.Path() / "xdg").string()}});

    const DataFolderResult created = PrepareDataFolder(std::nullopt, env);
    ASSERT_TRUE(created.Ok()) << created.error;
    EXPECT_EQ(created.path, folder);
    EXPECT_TRUE(fs::is_directory(folder));

    test::WriteFile(folder / "settings.json", "{}");
    const DataFolderResult again = PrepareDataFolder(std::nullopt, env);
    ASSERT_TRUE(again.Ok()) << again.error;
    EXPECT_EQ(test::ReadFile(folder / "settings.json"), "{}");  // nothing in it is touched

    // The environment still names the xdg folder, so this also shows the flag winning, with three
    // missing levels to create.
    const DataFolderResult flagged = PrepareDataFolder((dir.Path() / "a" / "b" / "c").string(), env);
    ASSERT_TRUE(flagged.Ok()) << flagged.error;
    EXPECT_TRUE(fs::is_directory(dir.Path() / "a" / "b" / "c"));
}

TEST(DataFolder, ReportsWhyItCannotBeUsed) {
    test::TempDir dir;
    test::WriteFile(dir.Path() / "plain-file", "x");

    const DataFolderResult isFile = EnsureDataFolder(dir.Path() / "plain-file");
    EXPECT_FALSE(isFile.Ok());
    EXPECT_EQ(isFile.error,
              "the data folder '" + (dir.Path() / "plain-file").string() + "' exists but is not a folder");

    // A plain file as the parent makes creation fail whatever rights the user has. The system's
    // own reason follows the colon and varies, so only the start of the message is compared.
    const fs::path below = dir.Path() / "plain-file" / "chainblaze";
    const DataFolderResult underFile = EnsureDataFolder(below);
    EXPECT_FALSE(underFile.Ok());
    EXPECT_EQ(underFile.path, below);
    EXPECT_EQ(underFile.error.rfind("cannot create the data folder '" + below.string() + "': ", 0), 0u)
        << underFile.error;
}

}  // namespace
}  // namespace cb
