#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "support/TempDir.h"

namespace cb {
namespace {

TEST(Log, CaptureAndFileKeepUtf8MessagesByteExact) {
    test::TempDir dir;
    std::string path = dir.File("game.log");
    ASSERT_TRUE(Log::OpenFile(path));
    LogCapture capture;
    const std::string chinese = "配置错误：武器 10300 没有找到 | \xF0\x9F\x94\xA5";
    Log::Info("plain");
    Log::Warning(chinese);
    Log::Errorf("path:{} null object", "Window_Reward");
    Log::CloseFile();

    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    EXPECT_EQ(lines[1].message, chinese);
    EXPECT_EQ(lines[1].level, LogLevel::Warning);
    EXPECT_TRUE(capture.Contains("path:Window_Reward null object"));
    EXPECT_FALSE(capture.Contains("path:Window_Reward"));
    EXPECT_TRUE(capture.ContainsText("Window_Reward"));
    EXPECT_EQ(capture.Messages(LogLevel::Error).size(), 1u);
    EXPECT_EQ(test::ReadFile(path),
              "[info] plain\n[warning] " + chinese + "\n[error] path:Window_Reward null object\n");
}

TEST(Log, CaptureSeesOnlyLinesWrittenWhileItLives) {
    Log::Info("before");
    std::vector<LogLine> seen;
    {
        LogCapture capture;
        Log::Info("during");
        seen = capture.Lines();
    }
    Log::Info("after");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, "during");
}

TEST(Log, AnUnwritableStderrDoesNotThrow) {
    FILE* saved = fdopen(dup(fileno(stderr)), "w");
    ASSERT_NE(freopen("/dev/full", "w", stderr), nullptr);
    Log::SetMinimumStderrLevel(LogLevel::Info);
    EXPECT_NO_THROW(Log::Error("nowhere to go"));
    Log::SetMinimumStderrLevel(LogLevel::Error);
    fflush(stderr);
    dup2(fileno(saved), fileno(stderr));
    fclose(saved);
}

}  // namespace
}  // namespace cb
