// Log lines that can come every frame (a spawn with nowhere to go, an asset asked for again and
// again): the first of each message is written as usual, its repeats are only counted, and Flush
// writes one line per repeated message with the count. A fault that repeats each frame then costs
// one line, not gigabytes of log. At most kMaxMessages different messages are tracked; further new
// ones are counted together.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/log/Log.h"

namespace cb {

class RepeatedLog {
public:
    static constexpr size_t kMaxMessages = 256;

    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    template <typename... Args>
    static void Errorf(fmt::format_string<Args...> f, Args&&... args) {
        Error(fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Warningf(fmt::format_string<Args...> f, Args&&... args) {
        Warning(fmt::format(f, std::forward<Args>(args)...));
    }
    static void Write(LogLevel level, std::string_view message);

    // Writes "<message> (repeated N more times)" for every message that came again since the last
    // Flush, and forgets them all. Called at the end of a run.
    static void Flush();
    // How often `message` came after its first time since the last Flush.
    static uint64_t Repeats(std::string_view message);
};

}  // namespace cb
