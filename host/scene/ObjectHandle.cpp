/*
 * Resolves handles by passing slot index and generation on to the scene, and holds the throw
 * shared by the handles' dereference operators. It also turns a mangled C++ type name into a short
 * one for logs.
 */
#include "host/scene/ObjectHandle.h"

#include "host/scene/Scene.h"

#include <cxxabi.h>
#include <stdexcept>
#include <string>

namespace Host::Detail {

SceneObject* ResolveObject(const Scene* scene, uint32_t index, uint32_t generation) {
    return scene->ResolveSlot(index, generation);
}

Behaviour* ResolveBehaviour(const Scene* scene, uint32_t index, uint32_t generation) {
    return scene->ResolveBehaviourSlot(index, generation);
}

void ThrowDeadHandle(const char* what) {
    throw std::logic_error(std::string(what) + " used after its target was destroyed (or never set)");
}

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates its result with malloc, so it is released with free; on failure it
    // is null, which free accepts.
    std::free(demangled);
    // Drop namespaces outside template arguments: "Kestrine::A<Kestrine::B>" -> "A<B>".
    std::string result;
    // Text since the last separator. A colon throws it away, so in "Host::Scene" the part "Host"
    // is dropped and "Scene" remains to be added at the end.
    std::string segment;
    for (char c : name) {
        if (c == ':') {
            segment.clear();
            continue;
        }
        if (c == '<' || c == '>' || c == ',' || c == ' ') {
            result += segment;
            result += c;
            segment.clear();
            continue;
        }
        segment += c;
    }
    return result + segment;
}

} // namespace Host::Detail
