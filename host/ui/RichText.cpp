/*
 * Splits marked-up text into runs of uniform style, and also parses colours, strips tags and
 * counts characters. Parse goes through the markup once, gathering characters in a buffer and
 * handing each bracketed piece to ApplyTag. A recognised tag closes the buffered run under the old
 * style before the new style takes over; anything else stays in the text. Strip is built on Parse,
 * so both agree on what a tag is.
 */
#include "host/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace Host {

namespace {

struct NamedColor {
    const char* name;
    Color color;
};

constexpr NamedColor kNamedColors[] = {
    {"black", {0.0f, 0.0f, 0.0f, 1.0f}},     {"blue", {0.0f, 0.0f, 1.0f, 1.0f}},
    {"green", {0.0f, 0.5f, 0.0f, 1.0f}},     {"orange", {1.0f, 0.5f, 0.0f, 1.0f}},
    {"purple", {0.63f, 0.13f, 0.94f, 1.0f}}, {"red", {1.0f, 0.0f, 0.0f, 1.0f}},
    {"white", {1.0f, 1.0f, 1.0f, 1.0f}},     {"yellow", {1.0f, 0.92f, 0.016f, 1.0f}},
    {"grey", {0.5f, 0.5f, 0.5f, 1.0f}},      {"gray", {0.5f, 0.5f, 0.5f, 1.0f}},
    {"cyan", {0.0f, 1.0f, 1.0f, 1.0f}},      {"magenta", {1.0f, 0.0f, 1.0f, 1.0f}},
};

// Removes one matching pair of quotes and returns other input as it is. The size check keeps a
// single quote character from matching itself.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The tags open at one point. Colours and sizes are stacks, so a closing tag brings back the
// enclosing value, while bold and italic need only a depth. The kinds are independent and may
// close in any order.
struct Style {
    std::vector<Color> colors;
    std::vector<float> sizes;
    int bold = 0;
    int italic = 0;
};

// Applies the tag to the style; false when it is not a tag we know.
bool ApplyTag(std::string_view tag, Style& style) {
    if (tag == "b") return ++style.bold, true;
    // A stray closing tag is consumed; stopping at 0 keeps it from cancelling a later opening tag.
    if (tag == "/b") return style.bold = std::max(0, style.bold - 1), true;
    if (tag == "i") return ++style.italic, true;
    if (tag == "/i") return style.italic = std::max(0, style.italic - 1), true;
    if (tag == "/color") {
        if (!style.colors.empty()) style.colors.pop_back();
        return true;
    }
    if (tag == "/size") {
        if (!style.sizes.empty()) style.sizes.pop_back();
        return true;
    }
    if (tag.starts_with("color=")) {
        auto color = RichText::ParseColor(Unquote(tag.substr(6)));
        if (!color) return false;
        style.colors.push_back(*color);
        return true;
    }
    if (tag.starts_with("size=")) {
        std::string_view value = Unquote(tag.substr(5));
        float size = 0.0f;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
        // The whole value must be a number: 12px stops at the p and is refused, so the tag stays
        // visible in the text.
        if (error != std::errc() || end != value.data() + value.size()) return false;
        style.sizes.push_back(size);
        return true;
    }
    return false;
}

} // namespace

std::optional<Color> RichText::ParseColor(std::string_view name) {
    if (name.starts_with("#")) {
        std::string_view hex = name.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        // Alpha keeps this 1 when only six digits are given: #FF8000 becomes 1, about 0.502, 0 and
        // 1.
        Color color{0.0f, 0.0f, 0.0f, 1.0f};
        for (size_t i = 0; i < hex.size(); i += 2) {
            unsigned value = 0;
            auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
            // Both digits must be used up, or a pair such as 1G would pass as 1.
            if (error != std::errc() || end != hex.data() + i + 2) return std::nullopt;
            color[int(i / 2)] = float(value) / 255.0f;
        }
        return color;
    }
    // The comparison is exact, so Red with a capital is not found.
    for (const NamedColor& entry : kNamedColors)
        if (name == entry.name) return entry.color;
    return std::nullopt;
}

std::vector<TextRun> RichText::Parse(std::string_view markup) {
    std::vector<TextRun> runs;
    Style style;
    std::string current;
    auto flush = [&] {
        // Neighbouring tags with no text between them leave no empty run.
        if (current.empty()) return;
        TextRun run{std::move(current)};
        if (!style.colors.empty()) run.color = style.colors.back();
        if (!style.sizes.empty()) run.size = style.sizes.back();
        run.bold = style.bold > 0;
        run.italic = style.italic > 0;
        runs.push_back(std::move(run));
        // A moved-from string has an unspecified value, so it is emptied before it is filled
        // again.
        current.clear();
    };
    size_t i = 0;
    while (i < markup.size()) {
        if (markup[i] == '<') {
            size_t close = markup.find('>', i + 1);
            if (close != std::string_view::npos) {
                // A copy, because flush still needs the old style for the text before the tag.
                Style next = style;
                if (ApplyTag(markup.substr(i + 1, close - i - 1), next)) {
                    flush();
                    style = std::move(next);
                    i = close + 1;
                    continue;
                }
            }
        }
        // Also reached by an opening bracket that starts no known tag. Only that one character is
        // taken, so a real tag further along is still recognised.
        current += markup[i++];
    }
    flush();
    return runs;
}

std::string RichText::Strip(std::string_view markup) {
    std::string text;
    for (const TextRun& run : Parse(markup)) text += run.text;
    return text;
}

// Counts UTF-8 code points by skipping continuation bytes, whose top two bits are 10: an accented
// letter stored in two bytes counts once. Markup is counted like other text.
int RichText::CharacterCount(std::string_view text) {
    int count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

} // namespace Host
