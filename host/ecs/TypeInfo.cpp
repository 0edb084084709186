/*
 * Hands out type ids and makes type names readable: Demangle restores the qualified name, and
 * StripNamespaces drops the qualifiers, those inside template arguments too.
 */
#include "host/ecs/TypeInfo.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace Host::Ecs::Detail {

int NextTypeId() {
    // Atomic, since first uses of different types may come from several threads; ids count up from
    // 0.
    static std::atomic<int> next{0};
    return next++;
}

std::string Demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(mangled);
}

std::string StripNamespaces(const std::string& qualified) {
    std::string name = qualified;
    const std::string anonymous = "(anonymous namespace)::";
    for (size_t at; (at = name.find(anonymous)) != std::string::npos;) name.erase(at, anonymous.size());
    std::string out;
    size_t tokenStart = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            // Drops the qualifier just copied. For A::B<C::D>, the second :: finds out as "B<C"
            // with tokenStart 2 and cuts it to "B<".
            out.erase(tokenStart);
            ++i;
            continue;
        }
        bool word = std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        if (!word)
            tokenStart = out.size() + 1;
        else if (out.empty() || !(std::isalnum(static_cast<unsigned char>(out.back())) || out.back() == '_'))
            tokenStart = out.size();
        out.push_back(c);
    }
    return out;
}

} // namespace Host::Ecs::Detail
