// Designer fields. A behaviour, a config asset or a nested record lists its
// fields once, in order, as a template over a visitor:
//
//     template <class V> void Fields(V& v) {
//         Base::Fields(v);                // a base's fields first, if any
//         v("speed", _speed);
//         v("target", _target);           // ObjectHandle / ComponentHandle<T>
//         v("mode", _mode);               // an enum with Host::EnumNames
//     }
//
// The same list is read from JSON by host/content, remapped by Instantiate
// (references into the copied template now point into the copy) and listed
// by tools. Visitors accept any field type; each one handles what it knows
// and skips the rest.
#pragma once

#include <optional>
#include <string_view>
#include <type_traits>

namespace Host {

template <class T, class V>
concept HasFieldsFor = requires(T& record, V& visitor) {
    record.Fields(visitor);
};

// Names of an enum's members, for content: specialise with
//     template <> struct Host::EnumNames<Mode> {
//         static constexpr Host::EnumName<Mode> Values[] = {{Mode::A, "A"}, ...};
//     };
template <class E>
struct EnumName {
    E value;
    const char* name;
};

template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::Values;
};

template <NamedEnum E>
const char* EnumToName(E value) {
    for (const auto& entry : EnumNames<E>::Values)
        if (entry.value == value) return entry.name;
    return nullptr;
}

// Whether a value read from data means something: a member, or for an enum
// of bit flags (its EnumNames says `static constexpr bool Flags = true;`)
// any mix of its members' bits.
template <NamedEnum E>
bool IsEnumValue(E value) {
    if constexpr (requires { EnumNames<E>::Flags; }) {
        if constexpr (EnumNames<E>::Flags) {
            using Bits = std::make_unsigned_t<std::underlying_type_t<E>>;
            Bits known = 0;
            for (const auto& entry : EnumNames<E>::Values) known |= static_cast<Bits>(entry.value);
            return (static_cast<Bits>(value) & ~known) == 0;
        }
    }
    return EnumToName(value) != nullptr;
}

template <NamedEnum E>
std::optional<E> EnumFromName(std::string_view name) {
    for (const auto& entry : EnumNames<E>::Values)
        if (name == entry.name) return entry.value;
    return std::nullopt;
}

} // namespace Host
