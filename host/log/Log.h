// A small logger: one line per message, "[level] message", to stderr by
// default. Tests install a sink to read what was logged.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Host {

// Debug messages are dropped unless SetMinLevel(LogLevel::Debug) asks for them.
enum class LogLevel { Debug, Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Debug(std::string_view message);
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Replaces the output; returns the previous sink. An empty sink restores stderr.
    static Sink SetSink(Sink sink);
    // Messages below this level are dropped (headless runs keep Info).
    static void SetMinLevel(LogLevel level);
};

// Collects every message while alive; restores the previous sink after.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Contains(std::string_view text) const;
    const std::string& Text() const { return _text; }
    int Count(LogLevel level) const;

private:
    Log::Sink _previous;
    std::string _text;
    int _counts[4] = {0, 0, 0, 0};
};

} // namespace Host
