// A line that repeats every frame is written once and then counted.
#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/log/RepeatedLog.h"

namespace cb {
namespace {

TEST(RepeatedLog, AMessageIsWrittenOnceAndItsRepeatsAreCountedInOneLine) {
    RepeatedLog::Flush();
    LogCapture log;
    for (int frame = 0; frame < 100000; ++frame) {
        RepeatedLog::Error("None Position for Refresh Monster");
        if (frame % 2 == 0) RepeatedLog::Warning("every other frame");
    }
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Count("None Position for Refresh Monster"), 1u);
    EXPECT_EQ(RepeatedLog::Repeats("None Position for Refresh Monster"), 99999u);
    RepeatedLog::Flush();
    EXPECT_TRUE(log.Contains("None Position for Refresh Monster (repeated 99999 more times)"));
    EXPECT_TRUE(log.Contains("every other frame (repeated 49999 more times)"));
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 2u) << "the count keeps the message's level";
    EXPECT_EQ(log.Lines().size(), 4u);

    // After a flush the message is new again; a message that did not repeat adds no count line.
    log.Clear();
    RepeatedLog::Error("None Position for Refresh Monster");
    RepeatedLog::Flush();
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(RepeatedLog, ManyDifferentMessagesStayBounded) {
    RepeatedLog::Flush();
    LogCapture log;
    for (int i = 0; i < 10000; ++i) RepeatedLog::Error("No Monster row " + std::to_string(i));
    EXPECT_EQ(log.Lines().size(), RepeatedLog::kMaxMessages);
    RepeatedLog::Flush();
    EXPECT_TRUE(log.Contains(std::to_string(10000 - RepeatedLog::kMaxMessages) +
                             " more repeating log lines were not written"));
}

}  // namespace
}  // namespace cb
