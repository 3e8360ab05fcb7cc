#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/log/Redaction.h"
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

TEST(LogRedaction, UrlsKeepHostAndPathButLoseCredentialsAndQueryValues) {
    const std::pair<std::string, std::string> cases[] = {
        {"no url here: a?b=c", "no url here: a?b=c"},
        {"https://telemetry.example.org/log/", "https://telemetry.example.org/log/"},
        {"https://user:pa55@telemetry.example.org:8443/log/?data=UTC%3D1&token=s3cret",
         "https://***@telemetry.example.org:8443/log/?data=***&token=***"},
        {"http://key@127.0.0.1/?token=abc#frag", "http://***@127.0.0.1/?token=***#***"},
        {"HTTPS://a:b@h/?flag&empty=", "HTTPS://***@h/?***&empty="},
        {"addr:http://h/x?client=1.0&cfg=1 and https://u:p@h/ end",
         "addr:http://h/x?client=***&cfg=*** and https://***@h/ end"},
        {"ftp://u:p@h/?a=b", "ftp://u:p@h/?a=b"},
        {"网络错误:timeout addr:\"http://h/?data=x\"", "网络错误:timeout addr:\"http://h/?data=***\""},
    };
    for (const auto& [text, redacted] : cases) EXPECT_EQ(Redact(text), redacted) << text;
    EXPECT_EQ(Redact("id 0123456789abcdef seen twice: 0123456789abcdef", {"0123456789abcdef", "ab"}),
              "id *** seen twice: ***");
}

TEST(LogRedaction, EveryLineLosesItsSecretsBeforeAnySinkOrTheFile) {
    test::TempDir dir;
    const std::string path = dir.File("game.log");
    ASSERT_TRUE(Log::OpenFile(path));
    LogCapture capture;
    Log::AddSecret("f00dfeedcafe4242");
    Log::Info("https://me:hunter2@example.org/log/?data=ID%3Df00dfeedcafe4242&token=t0k3n");
    Log::Warningf("device {} ready", "f00dfeedcafe4242");
    Log::ClearSecrets();
    Log::CloseFile();
    const std::vector<LogLine> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message, "https://***@example.org/log/?data=***&token=***");
    EXPECT_EQ(lines[1].message, "device *** ready");
    const std::string file = test::ReadFile(path);
    for (const char* secret : {"hunter2", "t0k3n", "f00dfeedcafe4242", "me:"})
        EXPECT_EQ(file.find(secret), std::string::npos) << secret;
}

}  // namespace
}  // namespace cb
