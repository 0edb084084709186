// Parsing JSON text that came from outside the program (content, saved
// records, remote settings): nesting is refused beyond kMaxJsonDepth levels
// before the parser runs, so nothing later (copying, writing back as text,
// building objects from it) can recurse without bound.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace Host {

inline constexpr int kMaxJsonDepth = 256;

// False with `error` ("nested deeper than 256 levels") when arrays and
// objects nest deeper than maxDepth. Only the nesting is checked.
bool CheckJsonDepth(std::string_view text, std::string& error, int maxDepth = kMaxJsonDepth);

// The parsed value, or nothing with `error`: the depth above, or
// "malformed JSON: <the parser's message with the position>".
template <class J = nlohmann::json>
std::optional<J> ParseJson(std::string_view text, std::string& error) {
    if (!CheckJsonDepth(text, error)) return std::nullopt;
    try {
        return J::parse(text);
    } catch (const nlohmann::json::exception& e) {
        error = std::string("malformed JSON: ") + e.what();
        return std::nullopt;
    }
}

} // namespace Host
