/*
 * Filters messages by level and passes them to the installed sink, or to stderr when there is
 * none. The sink and minimum level are shared by the whole process and guarded by one mutex.
 * LogCapture swaps its own sink in and puts the former one back when destroyed, so nested captures
 * must end in reverse order.
 */
#include "host/log/Log.h"

#include <cstdio>
#include <mutex>

namespace Host {
namespace {

std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}

struct LogState {
    Log::Sink sink;
    LogLevel minLevel = LogLevel::Info;
};

LogState& State() {
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

} // namespace

void Log::Debug(std::string_view message) { Write(LogLevel::Debug, message); }
void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    // The sink is copied under the lock but called after it is released. The mutex isn't
    // recursive, so a sink that logs or calls SetSink would otherwise deadlock.
    Sink sink;
    {
        std::lock_guard lock(LogMutex());
        if (level < State().minLevel) return;
        sink = State().sink;
    }
    if (sink) {
        sink(level, message);
        return;
    }
    // A string_view need not end in a null, so the length is passed explicitly.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(LogMutex());
    Sink previous = std::move(State().sink);
    State().sink = std::move(sink);
    return previous;
}

void Log::SetMinLevel(LogLevel level) {
    std::lock_guard lock(LogMutex());
    State().minLevel = level;
}

LogCapture::LogCapture() {
    // The sink holds `this`, so the capture must stay at one address while installed.
    _previous = Log::SetSink([this](LogLevel level, std::string_view message) {
        _text.append(message);
        _text.push_back('\n');
        ++_counts[static_cast<int>(level)];
    });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(_previous)); }

bool LogCapture::Contains(std::string_view text) const { return _text.find(text) != std::string::npos; }

int LogCapture::Count(LogLevel level) const { return _counts[static_cast<int>(level)]; }

} // namespace Host
