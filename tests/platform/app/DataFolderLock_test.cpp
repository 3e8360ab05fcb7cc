// One game per data folder: the lock is exclusive while it is held and free once it is gone.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/app/DataFolderLock.h"
#include "support/TempDir.h"

namespace cb {
namespace {

TEST(DataFolderLock, ASecondLockOnTheSameFolderIsRefusedUntilTheFirstIsGone) {
    test::TempDir dir;
    std::string error;
    bool held = true;
    auto first = DataFolderLock::Acquire(dir.Path(), &error, &held);
    ASSERT_TRUE(first) << error;
    EXPECT_FALSE(held);

    auto second = DataFolderLock::Acquire(dir.Path(), &error, &held);
    EXPECT_FALSE(second);
    EXPECT_TRUE(held);
    EXPECT_EQ(error, "the game is already running on the data folder '" + dir.Path().string() + "'");

    // Another folder is another game.
    test::TempDir other;
    EXPECT_TRUE(DataFolderLock::Acquire(other.Path(), &error));

    first.reset();
    EXPECT_TRUE(DataFolderLock::Acquire(dir.Path(), &error)) << error;
}

TEST(DataFolderLock, ALockFileThatCannotBeOpenedIsReportedWithItsPath) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.Path() / DataFolderLock::kLockFileName);  // a folder in its place
    std::string error;
    bool held = true;
    EXPECT_FALSE(DataFolderLock::Acquire(dir.Path(), &error, &held));
    EXPECT_FALSE(held);
    EXPECT_NE(error.find((dir.Path() / DataFolderLock::kLockFileName).string()), std::string::npos) << error;
}

}  // namespace
}  // namespace cb
