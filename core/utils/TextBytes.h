// UTF-16LE bytes of a text, two per 16-bit code unit, low byte first, and
// back. Our strings are UTF-8; bad sequences become U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Kestrine {

struct TextBytes {
    static std::vector<std::uint8_t> GetBytes(std::string_view text);
    // A trailing odd byte is ignored.
    static std::string GetString(const std::vector<std::uint8_t>& bytes);
};

} // namespace Kestrine
