// Reads designer fields (host/scene/Fields.h) from a JSON object.
//
// - a missing member keeps the constructed value; an unknown one is ignored,
//   with a warning once per file and member name (typos show);
// - numbers, bools, strings; enums by member name (Host::EnumNames) or number;
// - Vector2/3/4: [x, y, ...] or {"x":..}; colours also {"r","g","b","a"};
//   quaternions [x, y, z, w] or {"x","y","z","w"}; a zero quaternion reads
//   as identity;
// - std::vector<T> from arrays, std::optional<T> (null = absent), nested
//   records with their own Fields;
// - ObjectHandle / ComponentHandle<T>: a path inside the template or scene
//   being read ("" or "." for its root, "Body/Wheel"), resolved by the
//   context; a component is the first of type T on that object;
// - ResourceRef<T>: a resource path string (checked);
// - any other type T through a FieldCodec<T> specialisation (curves).
// A member of the wrong kind, a number a float cannot hold (1e300), a whole
// number outside its type or an enum number with no member is logged as a
// warning naming the member and the source, and the field keeps its value
// (the constructed default): bad content never stops a load.
#pragma once

#include "host/content/ResourceRef.h"
#include "host/math/Math.h"
#include "host/scene/Fields.h"
#include "host/scene/ObjectHandle.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Host {

using Json = nlohmann::json;

class SceneObject;

// Where references resolve and problems are reported.
class FieldReadContext {
public:
    virtual ~FieldReadContext() = default;
    // nullptr when the path names nothing.
    virtual SceneObject* FindObject(std::string_view path) = 0;
    // "Templates/Car.json: member 'speed': expected a number"
    virtual void Warn(const std::string& message) = 0;
    // Warn, the first time `key` comes up in this context (one file).
    void WarnOnce(const std::string& key, const std::string& message) {
        if (_warned.insert(key).second) Warn(message);
    }

private:
    std::set<std::string> _warned;
};

// Specialise for field types the reader does not know:
//   template <> struct Host::FieldCodec<Curve> {
//       static bool Read(const Json& json, Curve& value, FieldReadContext& context, std::string& error);
//   };
template <class T>
struct FieldCodec;

template <class T>
concept HasFieldCodec = requires(const Json& json, T& value, FieldReadContext& context, std::string& error) {
    { FieldCodec<T>::Read(json, value, context, error) } -> std::convertible_to<bool>;
};

namespace JsonFieldDetail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsComponentHandle : std::false_type {};
template <class T>
struct IsComponentHandle<ComponentHandle<T>> : std::true_type {};
template <class T>
struct IsResourceRef : std::false_type {};
template <class T>
struct IsResourceRef<ResourceRef<T>> : std::true_type {};

[[nodiscard]] bool ReadFloats(const Json& json, float* out, int count, const char* const* names, std::string& error);
[[nodiscard]] bool ReadColor(const Json& json, Color& out, std::string& error);
[[nodiscard]] bool ReadQuaternion(const Json& json, Quaternion& out, std::string& error);
[[nodiscard]] bool ReadResourcePath(const Json& json, std::string& out, std::string& error);
ObjectHandle FindObjectHandle(FieldReadContext& context, const std::string& path);
ComponentHandle<Behaviour> FindFirstBehaviour(FieldReadContext& context, const std::string& path,
                                              bool (*matches)(const Behaviour&));
} // namespace JsonFieldDetail

class JsonFieldReader {
public:
    JsonFieldReader(const Json& object, FieldReadContext& context, std::string path = {})
        : _object(object), _context(context), _path(std::move(path)) {}

    template <class T>
    void operator()(std::string_view name, T& value) {
        if (!_object.is_object()) return;
        _known.emplace_back(name);
        auto it = _object.find(name);
        if (it == _object.end()) return;
        std::string error;
        const std::string memberPath = _path.empty() ? std::string(name) : _path + "." + std::string(name);
        if (!ReadValue(*it, value, memberPath, error)) _context.Warn("member '" + memberPath + "': " + error);
    }

    // Reads one value; false (and `error`) when the JSON does not fit.
    template <class T>
    bool ReadValue(const Json& json, T& value, const std::string& path, std::string& error) {
        using namespace JsonFieldDetail;
        if constexpr (std::is_same_v<T, bool>) {
            if (!json.is_boolean()) return Fail(error, "expected true or false");
            value = json.get<bool>();
            return true;
        } else if constexpr (std::is_enum_v<T>) {
            if (json.is_number_integer()) {
                using Underlying = std::underlying_type_t<T>;
                Underlying number{};
                if (!ReadValue(json, number, path, error)) return false;
                if constexpr (NamedEnum<T>) {
                    if (!IsEnumValue(static_cast<T>(number)))
                        return Fail(error, json.dump() + " is not a value of this enumeration");
                }
                value = static_cast<T>(number);
                return true;
            }
            if constexpr (NamedEnum<T>) {
                if (json.is_string()) {
                    if (auto parsed = EnumFromName<T>(json.get<std::string>())) {
                        value = *parsed;
                        return true;
                    }
                    return Fail(error, "unknown value \"" + json.get<std::string>() + "\"");
                }
            }
            return Fail(error, "expected an enum name or number");
        } else if constexpr (std::is_integral_v<T>) {
            if (json.is_number_integer()) {
                const auto number = json.get<int64_t>();
                if (number < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                    (number > 0 &&
                     static_cast<uint64_t>(number) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
                    return Fail(error, "number out of range");
                value = static_cast<T>(number);
                return true;
            }
            if (json.is_number_float()) {
                const double number = json.get<double>();
                if (std::floor(number) != number) return Fail(error, "expected a whole number");
                if (number < static_cast<double>(std::numeric_limits<T>::min()) ||
                    number > static_cast<double>(std::numeric_limits<T>::max()))
                    return Fail(error, "number out of range");
                value = static_cast<T>(number);
                return true;
            }
            return Fail(error, "expected a number");
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!json.is_number()) return Fail(error, "expected a number");
            const T number = static_cast<T>(json.get<double>());
            if (!std::isfinite(number)) return Fail(error, "number " + json.dump() + " out of range");
            value = number;
            return true;
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!json.is_string()) return Fail(error, "expected a string");
            value = json.get<std::string>();
            return true;
        } else if constexpr (std::is_same_v<T, Vector2>) {
            static const char* const names[] = {"x", "y"};
            return ReadFloats(json, &value.x, 2, names, error);
        } else if constexpr (std::is_same_v<T, Vector3>) {
            static const char* const names[] = {"x", "y", "z"};
            return ReadFloats(json, &value.x, 3, names, error);
        } else if constexpr (std::is_same_v<T, Vector4>) {
            return ReadColor(json, value, error); // Color is Vector4
        } else if constexpr (std::is_same_v<T, Quaternion>) {
            return ReadQuaternion(json, value, error);
        } else if constexpr (std::is_same_v<T, ObjectHandle>) {
            if (json.is_null()) {
                value = {};
                return true;
            }
            if (!json.is_string()) return Fail(error, "expected an object path");
            ObjectHandle found = FindObjectHandle(_context, json.get<std::string>());
            if (!found.IsSet()) return Fail(error, "no object at \"" + json.get<std::string>() + "\"");
            value = found;
            return true;
        } else if constexpr (IsComponentHandle<T>::value) {
            using Target = std::remove_pointer_t<decltype(value.Get())>;
            if (json.is_null()) {
                value = {};
                return true;
            }
            if (!json.is_string()) return Fail(error, "expected an object path");
            auto found = FindFirstBehaviour(_context, json.get<std::string>(), [](const Behaviour& b) {
                if constexpr (std::is_base_of_v<Target, Behaviour>)
                    return true;
                else
                    return dynamic_cast<const Target*>(&b) != nullptr;
            });
            if (!found.IsSet()) return Fail(error, "no matching behaviour at \"" + json.get<std::string>() + "\"");
            value = T(found.GetScene(), found.Index(), found.Generation());
            return true;
        } else if constexpr (IsResourceRef<T>::value) {
            return ReadResourcePath(json, value.path, error);
        } else if constexpr (IsOptional<T>::value) {
            if (json.is_null()) {
                value.reset();
                return true;
            }
            typename T::value_type item{};
            if (value) item = *value;
            if (!ReadValue(json, item, path, error)) return false;
            value = std::move(item);
            return true;
        } else if constexpr (IsVector<T>::value) {
            if (json.is_null()) {
                value.clear();
                return true;
            }
            if (!json.is_array()) return Fail(error, "expected an array");
            T items;
            items.reserve(json.size());
            for (size_t i = 0; i < json.size(); ++i) {
                typename T::value_type item{};
                std::string itemError;
                const std::string itemPath = path + "[" + std::to_string(i) + "]";
                if (!ReadValue(json[i], item, itemPath, itemError))
                    _context.Warn("member '" + itemPath + "': " + itemError);
                items.push_back(std::move(item));
            }
            value = std::move(items);
            return true;
        } else if constexpr (HasFieldCodec<T>) {
            return FieldCodec<T>::Read(json, value, _context, error);
        } else if constexpr (HasFieldsFor<T, JsonFieldReader>) {
            if (!json.is_object()) return Fail(error, "expected an object");
            JsonFieldReader nested(json, _context, path);
            value.Fields(nested);
            nested.WarnUnknownMembers();
            return true;
        } else {
            static_assert(sizeof(T) == 0, "no JSON reading for this field type: add a FieldCodec");
        }
    }

    // After Fields: a warning for each member no field asked for, once per file.
    void WarnUnknownMembers() {
        if (!_object.is_object()) return;
        for (auto it = _object.begin(); it != _object.end(); ++it) {
            if (std::find(_known.begin(), _known.end(), it.key()) != _known.end()) continue;
            const std::string memberPath = _path.empty() ? it.key() : _path + "." + it.key();
            _context.WarnOnce("unknown " + memberPath, "unknown member '" + memberPath + "' ignored");
        }
    }

private:
    static bool Fail(std::string& error, std::string message) {
        error = std::move(message);
        return false;
    }

    const Json& _object;
    FieldReadContext& _context;
    std::string _path;
    std::vector<std::string> _known; // the members the fields asked for
};

// Reads a whole record (a config asset, a nested record) from a JSON object.
template <class T>
void ReadFields(const Json& object, T& record, FieldReadContext& context) {
    JsonFieldReader reader(object, context);
    record.Fields(reader);
    reader.WarnUnknownMembers();
}

} // namespace Host
