// The rich-text markup of text labels: <b>, <i>, <color=NAME>, <color="NAME">,
// <color=#RRGGBB> or #RRGGBBAA, <size=N> and their closing tags. Anything
// else that looks like a tag is shown as it stands.
#pragma once

#include "host/math/Math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

struct TextRun {
    std::string text;
    std::optional<Color> color{}; // none: the label's colour
    bool bold = false;
    bool italic = false;
    std::optional<float> size{}; // none: the label's font size
};

class RichText {
public:
    static std::vector<TextRun> Parse(std::string_view markup);
    // The text without its tags.
    static std::string Strip(std::string_view markup);
    // "red", "green", "blue", ... or #RRGGBB[AA].
    static std::optional<Color> ParseColor(std::string_view name);
    // Characters (UTF-8 code points) of the shown text.
    static int CharacterCount(std::string_view text);
};

} // namespace Host
