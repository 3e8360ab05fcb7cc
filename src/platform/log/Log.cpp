/*
 * Turns a message into a redacted line and hands it to stderr, an open log file and the registered
 * sinks. One process-wide state behind one mutex holds the outputs, the stderr threshold and the
 * secrets; masking and stream writes happen under that mutex, sinks run after it is released.
 * LogCapture joins the same path by registering a sink that stores lines under a mutex of its own.
 */
#include "platform/log/Log.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/log/Redaction.h"

namespace cb {

namespace {

struct LogState {
    std::mutex mutex;
    std::map<int, std::shared_ptr<LogSink>> sinks;
    int nextId = 1;
    bool stderrEnabled = true;
    LogLevel stderrMin = LogLevel::Info;
    FILE* file = nullptr;
    std::vector<std::string> secrets;
};

LogState& State() {
    static LogState* state = new LogState();  // lives until exit, usable from any destructor
    return *state;
}

// Log::Write calls this with the state mutex held, so lines from different threads do not mix. The
// flush after each line keeps the text already logged if the process dies.
void WriteLine(FILE* f, LogLevel level, std::string_view message) {
    std::string line = fmt::format("[{}] ", LogLevelName(level));
    line.append(message);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), f);
    std::fflush(f);
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view raw) {
    auto& s = State();
    // Sinks are copied here and called after the lock ends: the mutex is not recursive, so a sink
    // that logs would otherwise deadlock. The shared pointers keep a sink alive when another
    // thread removes it meanwhile, so it may still get one line after RemoveSink.
    std::vector<std::shared_ptr<LogSink>> sinks;
    std::string redacted;
    std::string_view message = raw;
    {
        std::lock_guard lock(s.mutex);
        redacted = Redact(raw, s.secrets);
        message = redacted;
        // A log line that cannot be written (closed stderr, full disk) is dropped: logging must
        // never take the game down.
        if (s.stderrEnabled && level >= s.stderrMin) WriteLine(stderr, level, message);
        // The stderr threshold does not apply here: the file gets lines of every level.
        if (s.file) WriteLine(s.file, level, message);
        sinks.reserve(s.sinks.size());
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    }
    for (auto& sink : sinks) {
        // A sink that throws loses its line, but the sinks after it still get theirs.
        try {
            sink->Write(level, message);
        } catch (...) {
        }
    }
}

void Log::AddSecret(std::string secret) {
    if (secret.size() < 4) return;
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (std::find(s.secrets.begin(), s.secrets.end(), secret) == s.secrets.end())
        s.secrets.push_back(std::move(secret));
}

void Log::ClearSecrets() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.secrets.clear();
}

int Log::AddSink(std::shared_ptr<LogSink> sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Ids count up and are not reused, so removing an old id again cannot take out a newer sink.
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}

void Log::RemoveSink(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Log::SetStderrEnabled(bool enabled) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrEnabled = enabled;
}

void Log::SetMinimumStderrLevel(LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrMin = level;
}

bool Log::OpenFile(const std::string& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // The old file is closed before the new one is tried, so a failed open leaves no file at all.
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "ab");
    return s.file != nullptr;
}

void Log::CloseFile() {
    OpenFile("");
}

class LogCapture::Sink : public LogSink {
public:
    void Write(LogLevel level, std::string_view message) override {
        std::lock_guard lock(mutex);
        lines.push_back({level, std::string(message)});
    }
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
};

// The sink must exist before it is registered; this holds because _sink is declared before _id.
LogCapture::LogCapture() : _sink(std::make_shared<Sink>()), _id(Log::AddSink(_sink)) {}
LogCapture::~LogCapture() {
    Log::RemoveSink(_id);
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(_sink->mutex);
    // Returns a copy made under the lock, so callers can loop over it while other threads keep
    // logging.
    return _sink->lines;
}

std::vector<std::string> LogCapture::Messages(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& l : Lines())
        if (l.level == level) out.push_back(l.message);
    return out;
}

bool LogCapture::Contains(std::string_view message) const {
    return Count(message) > 0;
}

bool LogCapture::ContainsText(std::string_view fragment) const {
    for (auto& l : Lines())
        if (l.message.find(fragment) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(std::string_view message) const {
    size_t n = 0;
    for (auto& l : Lines())
        if (l.message == message) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(_sink->mutex);
    _sink->lines.clear();
}

}  // namespace cb
