// Process-wide small integer ids per component type (dense indexes into a
// world's pool table) and readable type names for logs and errors.
#pragma once

#include <string>
#include <typeinfo>

namespace Host::Ecs {

namespace Detail {
int NextTypeId();
std::string Demangle(const char* mangled);
// "Kestrine::Cleaner<Kestrine::InputComp>" -> "Cleaner<InputComp>".
std::string StripNamespaces(const std::string& name);
} // namespace Detail

template <class T>
int TypeId() {
    static const int id = Detail::NextTypeId();
    return id;
}

// Fully qualified, e.g. "Kestrine::GameConfig".
template <class T>
const std::string& TypeName() {
    static const std::string name = Detail::Demangle(typeid(T).name());
    return name;
}

// Without namespaces, e.g. "CreatePlayerSystem".
template <class T>
const std::string& ShortTypeName() {
    static const std::string name = Detail::StripNamespaces(TypeName<T>());
    return name;
}

} // namespace Host::Ecs
