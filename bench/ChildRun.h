// Runs one game start-up in a child process, so every run begins in a fresh
// process (the game's registered services live as long as their process),
// and hands the child's result record back through a pipe.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <type_traits>

// `body` fills the record and returns the child's exit code; the record is
// sent back only on 0. False when the child failed or sent a short record.
template <class Result, class Body>
bool RunInChild(Result& out, Body&& body) {
    static_assert(std::is_trivially_copyable_v<Result>);
    int channel[2];
    if (::pipe(channel) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return false;
    }
    if (child == 0) {
        ::close(channel[0]);
        auto result = std::make_unique<Result>();
        const int code = body(*result);
        if (code == 0) {
            const char* bytes = reinterpret_cast<const char*>(result.get());
            for (size_t sent = 0; sent < sizeof(Result);) {
                const ssize_t n = ::write(channel[1], bytes + sent, sizeof(Result) - sent);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
        }
        ::close(channel[1]);
        std::_Exit(code);
    }
    ::close(channel[1]);
    char* bytes = reinterpret_cast<char*>(&out);
    size_t got = 0;
    while (got < sizeof(Result)) {
        const ssize_t n = ::read(channel[0], bytes + got, sizeof(Result) - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return got == sizeof(Result) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
