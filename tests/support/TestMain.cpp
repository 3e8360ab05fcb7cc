// Test entry point: quiet stderr logging so test output shows only failures, and every test starts
// with no repeating log lines remembered, so each test sees the first line of a message itself.
#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/log/RepeatedLog.h"

namespace {
class ForgetRepeatedLines : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { cb::RepeatedLog::Flush(); }
};
}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    cb::Log::SetMinimumStderrLevel(cb::LogLevel::Error);
    testing::UnitTest::GetInstance()->listeners().Append(new ForgetRepeatedLines);
    return RUN_ALL_TESTS();
}
