// Reading a file that came from outside the program (content, flags, remote
// settings) in one bounded step: only regular files, at most a size limit,
// and the system's own reason when it cannot be read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Host {

inline constexpr std::uintmax_t kMaxInputFileBytes = 64u * 1024u * 1024u;

// The whole file, or nothing with `error` set: "No such file or directory",
// "Permission denied", "is a directory", "is not a regular file",
// "is larger than 64 MB". Never blocks on a FIFO.
std::optional<std::string> ReadInputFile(const std::filesystem::path& file, std::string& error,
                                         std::uintmax_t maxBytes = kMaxInputFileBytes);

} // namespace Host
