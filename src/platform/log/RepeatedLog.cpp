/*
 * Limits repeated log lines by counting them per message text in one process-wide table behind a
 * mutex. Write passes the first occurrence on to Log and counts the rest, and Flush turns the
 * counts into summary lines and empties the table, after which a message is written as new again.
 */
#include "platform/log/RepeatedLog.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace cb {

namespace {

struct Entry {
    LogLevel level;
    uint64_t repeats = 0;
};

struct State {
    std::mutex mutex;
    // The transparent comparator lets a string_view be looked up without building a string for
    // each repeat.
    std::map<std::string, Entry, std::less<>> messages;
    uint64_t untracked = 0;  // lines of messages beyond kMaxMessages, not written
};

State& Counts() {
    static State* state = new State();  // usable from any destructor
    return *state;
}

}  // namespace

void RepeatedLog::Write(LogLevel level, std::string_view message) {
    State& s = Counts();
    {
        std::lock_guard lock(s.mutex);
        // The text alone is the key: a repeat at another level counts under the level that came
        // first.
        auto it = s.messages.find(message);
        if (it != s.messages.end()) {
            ++it->second.repeats;
            return;
        }
        if (s.messages.size() >= kMaxMessages) {
            ++s.untracked;
            return;
        }
        s.messages.emplace(std::string(message), Entry{level});
    }
    // Written after the lock is released, so a sink may itself use RepeatedLog.
    Log::Write(level, message);
}

void RepeatedLog::Flush() {
    State& s = Counts();
    std::vector<std::pair<LogLevel, std::string>> lines;
    {
        std::lock_guard lock(s.mutex);
        // The map is sorted, so summaries come in text order, not in order of arrival.
        for (const auto& [message, entry] : s.messages)
            if (entry.repeats > 0)
                lines.emplace_back(entry.level,
                                   fmt::format("{} (repeated {} more times)", message, entry.repeats));
        if (s.untracked > 0)
            lines.emplace_back(LogLevel::Warning,
                               fmt::format("{} more repeating log lines were not written", s.untracked));
        s.messages.clear();
        s.untracked = 0;
    }
    for (const auto& [level, line] : lines) Log::Write(level, line);
}

uint64_t RepeatedLog::Repeats(std::string_view message) {
    State& s = Counts();
    std::lock_guard lock(s.mutex);
    auto it = s.messages.find(message);
    // Gives 0 for an unknown message as well as for one written just once.
    return it == s.messages.end() ? 0 : it->second.repeats;
}

}  // namespace cb
