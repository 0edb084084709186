/*
 * Scans raw JSON text once, counting open brackets outside strings, without recursion or building
 * values. It stops at the first level over the limit.
 */
#include "host/io/JsonText.h"

namespace Host {

bool CheckJsonDepth(std::string_view text, std::string& error, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                error = "nested deeper than " + std::to_string(maxDepth) + " levels";
                return false;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // An unmatched closer leaves depth at 0. A negative count would let later nesting pass
            // the limit.
            --depth;
        }
    }
    return true;
}

} // namespace Host
