// JSON form of saved and remote records.
//
// A record lists its fields once, in declaration order:
//     template <class V> void Fields(V& v) { v("level", level); v("exp", exp); }
// and ToJson/FromJson follow these rules:
// - members are named exactly as the fields, written in that order;
// - reading sets only the members present; a missing member keeps the
//   constructed value and an unknown member is ignored;
// - enumerations are written by member name and read by name or number
//   (they need a Host::EnumNames specialisation); a number without a member
//   is a warning and keeps the constructed value;
// - std::optional is the nullable form: absent is written as null and null
//   reads back as absent; null for a string or a list reads as empty; null
//   for a number or a flag is an error;
// - vectors and quaternions are objects with "x", "y", "z" (and "w");
// - maps are objects keyed by the key's text (an enum key by member name).
// Any mismatch throws JsonRecordError naming the member path.
#pragma once

#include "host/io/JsonText.h"
#include "host/log/Log.h"
#include "host/math/Math.h"
#include "host/scene/Fields.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Kestrine {

using JsonValue = nlohmann::ordered_json;

class JsonRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Enum member names are the designer fields' ones (Host::EnumNames).
using Host::EnumName;
using Host::EnumNames;
using Host::EnumToName;
using Host::NamedEnum;

// Exact member name first, then ignoring case.
template <NamedEnum E>
std::optional<E> EnumFromAnyCaseName(std::string_view name) {
    for (const auto& entry : EnumNames<E>::Values)
        if (name == entry.name) return entry.value;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const auto& entry : EnumNames<E>::Values) {
        std::string_view candidate = entry.name;
        if (candidate.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i) same = lower(candidate[i]) == lower(name[i]);
        if (same) return entry.value;
    }
    return std::nullopt;
}

namespace JsonDetail {

struct Writer;
struct Reader;

template <class T>
concept Record = requires(T& record, Writer& writer, Reader& reader) {
    record.Fields(writer);
    record.Fields(reader);
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

[[noreturn]] inline void Fail(const std::string& path, const std::string& what) {
    throw JsonRecordError((path.empty() ? std::string("record") : path) + ": " + what);
}

inline std::string Child(const std::string& path, std::string_view name) {
    return path.empty() ? std::string(name) : path + "." + std::string(name);
}

inline const char* KindOf(const JsonValue& value) { return value.type_name(); }

template <class T>
JsonValue Write(const T& value);

template <class T>
void Read(const JsonValue& json, T& value, const std::string& path);

template <class K>
std::string KeyText(const K& key) {
    if constexpr (std::is_same_v<K, std::string>)
        return key;
    else if constexpr (NamedEnum<K>) {
        const char* name = EnumToName(key);
        return name ? name : std::to_string(static_cast<long long>(key));
    } else if constexpr (std::is_integral_v<K>)
        return std::to_string(key);
    else
        static_assert(sizeof(K) == 0, "unsupported map key");
}

template <class K>
K KeyFromText(const std::string& text, const std::string& path) {
    if constexpr (std::is_same_v<K, std::string>)
        return text;
    else {
        JsonValue key = text;
        if constexpr (std::is_integral_v<K>) {
            try {
                key = std::stoll(text);
            } catch (const std::exception&) {
                Fail(path, "key \"" + text + "\" is not a number");
            }
        }
        K out{};
        Read(key, out, path);
        return out;
    }
}

struct Writer {
    JsonValue* object;
    template <class T>
    void operator()(const char* name, const T& field) {
        (*object)[name] = Write(field);
    }
};

struct Reader {
    const JsonValue* object;
    const std::string* path;
    template <class T>
    void operator()(const char* name, T& field) {
        const auto found = object->find(name);
        if (found == object->end()) return; // keeps the constructed value
        Read(*found, field, Child(*path, name));
    }
};

template <class T>
JsonValue Write(const T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(value)) return JsonValue(0.0); // JSON has no NaN or infinity
        }
        return JsonValue(value);
    } else if constexpr (NamedEnum<T>) {
        const char* name = EnumToName(value);
        if (name) return JsonValue(name);
        return JsonValue(static_cast<long long>(value)); // a value without a member name
    } else if constexpr (std::is_same_v<T, Host::Vector2>) {
        return JsonValue{{"x", value.x}, {"y", value.y}};
    } else if constexpr (std::is_same_v<T, Host::Vector3>) {
        return JsonValue{{"x", value.x}, {"y", value.y}, {"z", value.z}};
    } else if constexpr (std::is_same_v<T, Host::Quaternion>) {
        return JsonValue{{"x", value.x}, {"y", value.y}, {"z", value.z}, {"w", value.w}};
    } else if constexpr (IsOptional<T>::value) {
        return value ? Write(*value) : JsonValue(nullptr);
    } else if constexpr (IsVector<T>::value) {
        JsonValue array = JsonValue::array();
        for (const auto& item : value) array.push_back(Write(item));
        return array;
    } else if constexpr (IsMap<T>::value) {
        JsonValue object = JsonValue::object();
        for (const auto& [key, item] : value) object[KeyText(key)] = Write(item);
        return object;
    } else if constexpr (Record<T>) {
        JsonValue object = JsonValue::object();
        Writer writer{&object};
        const_cast<T&>(value).Fields(writer); // Fields only reads through a Writer
        return object;
    } else {
        static_assert(sizeof(T) == 0, "type has no JSON form");
    }
}

template <class T>
void ReadInteger(const JsonValue& json, T& value, const std::string& path) {
    long double number = 0;
    if (json.is_number_integer()) {
        if (json.is_number_unsigned())
            number = static_cast<long double>(json.get<std::uint64_t>());
        else
            number = static_cast<long double>(json.get<std::int64_t>());
    } else if (json.is_number_float()) {
        const double real = json.get<double>();
        if (real != std::floor(real)) Fail(path, "expected an integer, found " + json.dump());
        number = real;
    } else {
        Fail(path, std::string("expected an integer, found ") + KindOf(json));
    }
    if (number < static_cast<long double>(std::numeric_limits<T>::min()) ||
        number > static_cast<long double>(std::numeric_limits<T>::max()))
        Fail(path, "integer " + json.dump() + " out of range");
    value = static_cast<T>(number);
}

template <class T>
void ReadVectorMember(const JsonValue& json, const char* name, T& component, const std::string& path) {
    const auto found = json.find(name);
    if (found != json.end()) Read(*found, component, Child(path, name));
}

template <class T>
void Read(const JsonValue& json, T& value, const std::string& path) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean()) Fail(path, std::string("expected true or false, found ") + KindOf(json));
        value = json.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        ReadInteger(json, value, path);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!json.is_number()) Fail(path, std::string("expected a number, found ") + KindOf(json));
        value = json.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (json.is_null())
            value.clear();
        else if (!json.is_string())
            Fail(path, std::string("expected a string, found ") + KindOf(json));
        else
            value = json.get<std::string>();
    } else if constexpr (NamedEnum<T>) {
        if (json.is_string()) {
            const auto parsed = EnumFromAnyCaseName<T>(json.get<std::string>());
            if (!parsed) Fail(path, "unknown value \"" + json.get<std::string>() + "\"");
            value = *parsed;
        } else if (json.is_number()) {
            std::underlying_type_t<T> number{};
            ReadInteger(json, number, path);
            if (Host::IsEnumValue(static_cast<T>(number)))
                value = static_cast<T>(number);
            else // a number without a member reads as the field's default, with a word
                Host::Log::Warning("Record member '" + path + "': " + json.dump() +
                                   " is not a value of the enumeration; it reads as its default");
        } else {
            Fail(path, std::string("expected a name or a number, found ") + KindOf(json));
        }
    } else if constexpr (std::is_same_v<T, Host::Vector2> || std::is_same_v<T, Host::Vector3> ||
                         std::is_same_v<T, Host::Quaternion>) {
        if (!json.is_object()) Fail(path, std::string("expected an object, found ") + KindOf(json));
        ReadVectorMember(json, "x", value.x, path);
        ReadVectorMember(json, "y", value.y, path);
        if constexpr (!std::is_same_v<T, Host::Vector2>) ReadVectorMember(json, "z", value.z, path);
        if constexpr (std::is_same_v<T, Host::Quaternion>) ReadVectorMember(json, "w", value.w, path);
    } else if constexpr (IsOptional<T>::value) {
        if (json.is_null()) {
            value.reset();
            return;
        }
        typename T::value_type inner{};
        if (value) inner = *value;
        Read(json, inner, path);
        value = std::move(inner);
    } else if constexpr (IsVector<T>::value) {
        if (json.is_null()) {
            value.clear();
            return;
        }
        if (!json.is_array()) Fail(path, std::string("expected an array, found ") + KindOf(json));
        T items;
        items.reserve(json.size());
        for (size_t i = 0; i < json.size(); ++i) {
            typename T::value_type item{};
            Read(json[i], item, path + "[" + std::to_string(i) + "]");
            items.push_back(std::move(item));
        }
        value = std::move(items);
    } else if constexpr (IsMap<T>::value) {
        if (json.is_null()) {
            value.clear();
            return;
        }
        if (!json.is_object()) Fail(path, std::string("expected an object, found ") + KindOf(json));
        T items;
        for (auto it = json.begin(); it != json.end(); ++it) {
            const std::string child = Child(path, it.key());
            typename T::mapped_type item{};
            Read(it.value(), item, child);
            items[KeyFromText<typename T::key_type>(it.key(), child)] = std::move(item);
        }
        value = std::move(items);
    } else if constexpr (Record<T>) {
        if (!json.is_object()) Fail(path, std::string("expected an object, found ") + KindOf(json));
        Reader reader{&json, &path};
        value.Fields(reader);
    } else {
        static_assert(sizeof(T) == 0, "type has no JSON form");
    }
}

} // namespace JsonDetail

template <class T>
JsonValue ToJson(const T& value) {
    return JsonDetail::Write(value);
}

// Reads json into value by the rules above; throws JsonRecordError.
template <class T>
void FromJson(const JsonValue& json, T& value) {
    JsonDetail::Read(json, value, std::string());
}

template <class T>
std::string ToJsonText(const T& value) {
    return ToJson(value).dump();
}

// Parses text (Host::ParseJson: nesting is bounded); throws JsonRecordError.
inline JsonValue ParseJsonText(std::string_view text) {
    std::string error;
    std::optional<JsonValue> json = Host::ParseJson<JsonValue>(text, error);
    if (!json) throw JsonRecordError(error);
    return std::move(*json);
}

// Parses text into value; throws JsonRecordError for text that is not JSON too.
template <class T>
void FromJsonText(std::string_view text, T& value) {
    FromJson(ParseJsonText(text), value);
}

} // namespace Kestrine
