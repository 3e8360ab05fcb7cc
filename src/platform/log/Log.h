// The debug log: information, warning and error lines written to stderr, to game.log in the data
// folder and to any sink a test installs. Messages are UTF-8 and passed through byte for byte, except
// for secrets: every URL's user name, password and query values, and every text registered with
// AddSecret, are masked before any line is written (see Redaction.h).
#pragma once

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string message;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view message) = 0;
};

class Log {
public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    template <typename... Args>
    static void Infof(fmt::format_string<Args...> f, Args&&... args) {
        Info(fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Warningf(fmt::format_string<Args...> f, Args&&... args) {
        Warning(fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Errorf(fmt::format_string<Args...> f, Args&&... args) {
        Error(fmt::format(f, std::forward<Args>(args)...));
    }

    // A text masked in every later line (a device id, a key). Texts shorter than 4 bytes are ignored.
    static void AddSecret(std::string secret);
    static void ClearSecrets();

    // Sinks are kept until removed; the returned id removes them.
    static int AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(int id);

    // stderr is on by default; quiet runs and tests may switch it off.
    static void SetStderrEnabled(bool enabled);
    static void SetMinimumStderrLevel(LogLevel level);
    // Appends to this file from now on (empty path closes it). Returns false when it cannot open.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
};

// Collects lines in memory while it lives; tests assert on the exact messages.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    std::vector<std::string> Messages(LogLevel level) const;
    bool Contains(std::string_view message) const;  // exact match of a whole message
    bool ContainsText(std::string_view fragment) const;
    size_t Count(std::string_view message) const;
    void Clear();

private:
    class Sink;
    std::shared_ptr<Sink> _sink;
    int _id;
};

}  // namespace cb
