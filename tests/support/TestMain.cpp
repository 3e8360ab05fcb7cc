// Test entry point: quiet stderr logging so test output shows only failures.
#include <gtest/gtest.h>

#include "platform/log/Log.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    cb::Log::SetMinimumStderrLevel(cb::LogLevel::Error);
    return RUN_ALL_TESTS();
}
