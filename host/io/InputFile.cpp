/*
 * Reads a file into memory in one bounded pass and reports failure as a short reason. The file is
 * opened first and all checks run on the open descriptor: kind, then reported size, then the size
 * again as bytes arrive. A result is returned only after the read reaches end of file, so callers
 * never get a partial text.
 */
#include "host/io/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace Host {

namespace {

// Takes the code by value, so errno is captured at the call before building the message can change
// it.
std::string SystemReason(int code) { return std::error_code(code, std::generic_category()).message(); }

// Exact multiples of 1048576 print as MB: 67108864 gives "64 MB", while 1000 gives "1000 bytes".
std::string SizeText(std::uintmax_t bytes) {
    if (bytes % (1024u * 1024u) == 0) return std::to_string(bytes / (1024u * 1024u)) + " MB";
    return std::to_string(bytes) + " bytes";
}

// Closes the descriptor on every return path. A failed open leaves -1 here, which must not reach
// close.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

std::optional<std::string> ReadInputFile(const std::filesystem::path& file, std::string& error,
                                         std::uintmax_t maxBytes) {
    // Non-blocking, so a FIFO cannot hold the open; the kind is checked on
    // what was opened, not on the name.
    FileDescriptor in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (in.fd < 0) {
        error = SystemReason(errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(in.fd, &info) != 0) {
        error = SystemReason(errno);
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode)) {
        error = "is a directory";
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "is not a regular file";
        return std::nullopt;
    }
    // A file of exactly maxBytes is accepted.
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        error = "is larger than " + SizeText(maxBytes);
        return std::nullopt;
    }
    std::string text;
    // The reported size only saves reallocations; the loop below decides how much is read.
    text.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in.fd, buffer, sizeof(buffer));
        if (got < 0) {
            // A signal interrupted the read before it delivered bytes, so retrying loses nothing.
            if (errno == EINTR) continue;
            error = SystemReason(errno);
            return std::nullopt;
        }
        if (got == 0) break;
        // The file may grow while it is read.
        if (text.size() + static_cast<size_t>(got) > maxBytes) {
            error = "is larger than " + SizeText(maxBytes);
            return std::nullopt;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

} // namespace Host
