/*
 * Tests ParseJson, which refuses text nested deeper than kMaxJsonDepth before the parser sees it
 * and otherwise returns the parsed value or a "malformed JSON" reason.
 */
#include "host/io/JsonText.h"

#include <gtest/gtest.h>

namespace {

// Puts a 1 inside depth pairs of open and close: Nested(2) gives "[[1]]".
std::string Nested(int depth, const char* open = "[", const char* close = "]") {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += "1";
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

} // namespace

TEST(JsonText, RefusesNestingBeyondTheLimitBeforeParsing) {
    std::string objects;
    for (int i = 0; i < 300; ++i) objects += "{\"a\":";
    objects += "1" + std::string(300, '}');
    struct Case {
        std::string text;
        bool ok;
        const char* error;
    };
    // The first two rows sit on either side of the limit: 256 levels pass, 257 do not. In the
    // string row, a scan that took the escaped quote for the end of the string would count the
    // 1000 braces after it.
    const Case cases[] = {
        {Nested(Host::kMaxJsonDepth), true, ""},
        {Nested(Host::kMaxJsonDepth + 1), false, "nested deeper than 256 levels"},
        {Nested(100000), false, "nested deeper than 256 levels"}, // would overflow the stack when written back
        {objects, false, "nested deeper than 256 levels"},
        // Brackets inside strings, escaped quotes included, do not count.
        {"{\"a\": \"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"}", true, ""},
        {"[1, 2", false, "malformed JSON: "},
        {"", false, "malformed JSON: "},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto json = Host::ParseJson(c.text, error);
        // Cut to 40 characters, since one of the texts is over 200000 long.
        EXPECT_EQ(json.has_value(), c.ok) << c.text.substr(0, 40);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    // The limit also holds when the caller picks another JSON type as the result.
    EXPECT_FALSE(Host::ParseJson<nlohmann::ordered_json>(Nested(1000, "{\"x\":", "}"), error));
    EXPECT_EQ(error, "nested deeper than 256 levels");
}
