// Test entry point: quiet stderr logging so test output shows only failures, every test starts
// with no repeating log lines remembered, so each test sees the first line of a message itself,
// and every test leaves the layer names as it found them.
#include <gtest/gtest.h>

#include <optional>

#include "platform/log/Log.h"
#include "platform/log/RepeatedLog.h"
#include "support/LayerTableGuard.h"

namespace {
class ForgetRepeatedLines : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { cb::RepeatedLog::Flush(); }
};

class RestoreLayerNames : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { _guard.emplace(); }
    void OnTestEnd(const testing::TestInfo&) override { _guard.reset(); }
    std::optional<cb::test::LayerTableGuard> _guard;
};
}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    cb::Log::SetMinimumStderrLevel(cb::LogLevel::Error);
    testing::UnitTest::GetInstance()->listeners().Append(new ForgetRepeatedLines);
    testing::UnitTest::GetInstance()->listeners().Append(new RestoreLayerNames);
    return RUN_ALL_TESTS();
}
