// String values attached to enumeration members (placement names and the
// like). Specialise EnumStringValues<E> with
//     static constexpr EnumStringValue<E> Values[] = {{E::A, "a_name"}, ...};
#pragma once

#include <type_traits>

namespace Kestrine {

template <class E>
struct EnumStringValue {
    E value;
    const char* StringValue;
};

template <class E>
struct EnumStringValues;

struct EnumExtensions {
    // The member's string value, or nullptr when it carries none.
    template <class E>
    static const char* GetStringValue(E value) {
        if constexpr (requires { EnumStringValues<E>::Values; }) {
            for (const auto& entry : EnumStringValues<E>::Values)
                if (entry.value == value) return entry.StringValue;
        }
        return nullptr;
    }
};

} // namespace Kestrine
