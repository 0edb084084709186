// Attributes attached to enumeration members (placement names and the
// like). The attributes of type A that members of E carry are one table:
//     template <> struct EnumAttributes<E, EnumStringValue> {
//         static constexpr EnumAttribute<E, EnumStringValue> Values[] = {{E::A, {"a_name"}}, ...};
//     };
// A member missing from the table carries no such attribute.
#pragma once

namespace Kestrine {

template <class E, class A>
struct EnumAttribute {
    E value;
    A attribute;
};

template <class E, class A>
struct EnumAttributes;

// An attribute with one string.
struct EnumStringValue {
    const char* StringValue;
};

struct EnumExtensions {
    // The member's attribute of type A, or nullptr when it carries none.
    template <class A, class E>
    static const A* FindAttribute(E value) {
        if constexpr (requires { EnumAttributes<E, A>::Values; }) {
            for (const auto& entry : EnumAttributes<E, A>::Values)
                if (entry.value == value) return &entry.attribute;
        }
        return nullptr;
    }
    // The member's string value, or nullptr when it carries none.
    template <class E>
    static const char* GetStringValue(E value) {
        const EnumStringValue* attribute = FindAttribute<EnumStringValue>(value);
        return attribute ? attribute->StringValue : nullptr;
    }
};

} // namespace Kestrine
