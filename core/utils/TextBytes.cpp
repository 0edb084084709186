/*
 * Converts between UTF-8 text and UTF-16LE bytes, one code point at a time. GetBytes decodes each
 * sequence and splits code points from 0x10000 up into a surrogate pair; GetString joins such
 * pairs and encodes the result as UTF-8 again. Both put U+FFFD in place of what they cannot
 * decode, so damaged input does not survive a round trip unchanged.
 */
#include "core/utils/TextBytes.h"

namespace Kestrine {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// Decodes one UTF-8 code point at i, advancing i; bad input gives U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i++);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t point = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        point = lead & 0x07;
    } else
        return Replacement;
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not consumed, so the next call starts on it: 0xC3
        // 0x41 gives U+FFFD and then the letter A.
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return Replacement;
        point = (point << 6) | (byte(i++) & 0x3F);
    }
    // Smallest value each sequence length may carry. 0xC0 0x80 decodes to 0, which is below 0x80,
    // so this overlong form is refused.
    static constexpr char32_t Least[] = {0, 0x80, 0x800, 0x10000};
    if (point < Least[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return Replacement;
    return point;
}

void AppendUtf8(std::string& out, char32_t point) {
    if (point < 0x80)
        out += static_cast<char>(point);
    else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

} // namespace

std::vector<std::uint8_t> TextBytes::GetBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    // No input byte yields more than two output bytes; ASCII is the case that reaches this bound.
    bytes.reserve(text.size() * 2);
    const auto unit = [&](std::uint16_t u) {
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    for (size_t i = 0; i < text.size();) {
        const char32_t point = NextCodePoint(text, i);
        if (point < 0x10000)
            unit(static_cast<std::uint16_t>(point));
        else {
            // U+1F600 leaves 0xF600 here, which splits into 0xD83D and 0xDE00.
            const char32_t v = point - 0x10000;
            unit(static_cast<std::uint16_t>(0xD800 | (v >> 10)));
            unit(static_cast<std::uint16_t>(0xDC00 | (v & 0x3FF)));
        }
    }
    return bytes;
}

std::string TextBytes::GetString(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    const size_t units = bytes.size() / 2;
    const auto unitAt = [&](size_t k) { return static_cast<char16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8)); };
    for (size_t k = 0; k < units; ++k) {
        const char16_t u = unitAt(k);
        // A high surrogate counts only with a low one right after it. Otherwise it alone is
        // replaced, and the next unit is read on its own.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            const char16_t low = unitAt(k + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
                ++k;
                continue;
            }
        }
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? Replacement : u);
    }
    return out;
}

} // namespace Kestrine
