/*
 * Builds a text from a format and its arguments in one pass. CompositeFormat copies plain
 * characters, resolves doubled braces and cuts out each item; Render writes the chosen argument,
 * asking Decimals to read the pattern and Fixed or Shortest to print the number. A failed Render
 * adds nothing to the output, which lets CompositeFormat write the item's own text in its place.
 */
#include "core/utils/CompositeFormat.h"

#include "host/log/Log.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace Kestrine {

namespace {

std::string Shortest(const FormatArg& arg, double value) {
    char buffer[64];
    // Back to float first: 0.1f held as a double would print as 0.10000000149011612 instead of
    // 0.1.
    auto result = arg.IsFloat() ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value))
                                : std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string Fixed(double value, int decimals, bool grouped) {
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale; // halves away from zero
    // -0.4 with no decimals rounds to -0.0, which equals 0.0 here and would otherwise print its
    // sign.
    if (rounded == 0.0) rounded = 0.0;                  // no "-0"
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded);
    std::string text(buffer);
    if (!grouped) return text;
    const size_t sign = text[0] == '-' ? 1 : 0;
    size_t point = text.find('.');
    if (point == std::string::npos) point = text.size();
    // Walks left from the point and leaves the sign alone: 1234567.00 gets a comma at 4, then at
    // 1, giving 1,234,567.00, while -123 gets none.
    for (size_t i = point; i > sign + 3; i -= 3) text.insert(i - 3, ",");
    return text;
}

// Decimals of "F2", "N0", "0.00"; -1 when the format is not one we know.
int Decimals(std::string_view pattern, bool& grouped) {
    grouped = false;
    if (pattern.empty()) return -1;
    const char kind = pattern[0];
    if (kind == 'F' || kind == 'f' || kind == 'N' || kind == 'n') {
        grouped = kind == 'N' || kind == 'n';
        if (pattern.size() == 1) return 2;
        int decimals = 0;
        auto [end, error] = std::from_chars(pattern.data() + 1, pattern.data() + pattern.size(), decimals);
        // The whole rest must be a number, so F2x is refused.
        if (error != std::errc() || end != pattern.data() + pattern.size() || decimals < 0 || decimals > 99) return -1;
        return decimals;
    }
    const size_t point = pattern.find('.');
    for (size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != '0' && pattern[i] != '#' && i != point) return -1;
    // For 0.00 the size is 4 and the point is at 1, which leaves 2.
    return point == std::string_view::npos ? 0 : static_cast<int>(pattern.size() - point - 1);
}

bool Render(const FormatArg& arg, std::string_view pattern, std::string& out) {
    const auto& value = arg.Value();
    if (const auto* text = std::get_if<std::string_view>(&value)) {
        out.append(*text);
        return true;
    }
    const double number = std::holds_alternative<int64_t>(value) ? static_cast<double>(std::get<int64_t>(value))
                                                                 : std::get<double>(value);
    if (pattern.empty()) {
        // Printed from the integer itself, since a double holds every whole number exactly only up
        // to 2^53.
        if (const auto* whole = std::get_if<int64_t>(&value))
            out.append(std::to_string(*whole));
        else
            out.append(Shortest(arg, number));
        return true;
    }
    bool grouped = false;
    const int decimals = Decimals(pattern, grouped);
    if (decimals < 0) return false;
    out.append(Fixed(number, decimals, grouped));
    return true;
}

} // namespace

std::string CompositeFormat(std::string_view format, std::initializer_list<FormatArg> args) {
    const std::vector<FormatArg> list(args);
    std::string out;
    out.reserve(format.size() + 8);
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // A lone closing brace is kept as it is; a doubled one becomes one.
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') ++i;
            out.push_back('}');
            continue;
        }
        if (c != '{') {
            out.push_back(c);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        const size_t close = format.find('}', i);
        const std::string_view item =
            format.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
        const size_t colon = item.find(':');
        const std::string_view indexText = item.substr(0, colon);
        const std::string_view pattern = colon == std::string_view::npos ? std::string_view{} : item.substr(colon + 1);
        size_t index = 0;
        auto [end, error] = std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
        const bool wellFormed = close != std::string_view::npos && !indexText.empty() && error == std::errc() &&
                                end == indexText.data() + indexText.size();
        // The order matters: the index is checked before list is read. With two arguments, {2}
        // fails here and stays in the text as {2}.
        if (!wellFormed || index >= list.size() || !Render(list[index], pattern, out)) {
            Host::Log::Error("Format: bad item in \"" + std::string(format) + "\" at " + std::to_string(i));
            // With no closing brace the item has no end, so the rest of the format is copied and
            // the loop stops.
            if (close == std::string_view::npos) {
                out.append(format.substr(i));
                break;
            }
            out.append(format.substr(i, close - i + 1));
        }
        if (close == std::string_view::npos) break;
        // Resumes after the closing brace, because the loop itself adds one.
        i = close;
    }
    return out;
}

} // namespace Kestrine
