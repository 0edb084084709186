/*
 * Converts single JSON values into the float groups, colours, quaternions, paths and handles that
 * JsonFieldReader stores. ReadFloats checks the numbers for the first three. The readers return
 * false with a reason in `error` and leave the output as it was, so the caller can warn and keep
 * the old value. The two handle lookups ask the context for an object instead, and return a
 * default handle when nothing fits.
 */
#include "host/content/JsonFields.h"

#include "host/content/ContentRoot.h"
#include "host/scene/SceneObject.h"

#include <cmath>

namespace Host::JsonFieldDetail {

// `out` must point at `count` consecutive floats and `names` at as many strings; count may be at
// most 4, the size of the local buffers. An array has to give every number, while an object may
// give some of them.
bool ReadFloats(const Json& json, float* out, int count, const char* const* names, std::string& error) {
    if (json.is_array()) {
        if (static_cast<int>(json.size()) != count) {
            error = "expected " + std::to_string(count) + " numbers";
            return false;
        }
        float values[4] = {};
        for (int i = 0; i < count; ++i) {
            if (!json[i].is_number()) {
                error = "expected numbers";
                return false;
            }
            values[i] = json[i].get<float>();
            if (!std::isfinite(values[i])) {
                error = "number " + json[i].dump() + " out of range";
                return false;
            }
        }
        // Copied only after every number has passed, so [1, 2, "x"] does not leave the output half
        // written.
        std::copy(values, values + count, out);
        return true;
    }
    if (json.is_object()) {
        float values[4] = {};
        // Starts from the current values: with (1, 2, 3) in the field, {"y": 5} gives (1, 5, 3).
        std::copy(out, out + count, values);
        for (int i = 0; i < count; ++i) {
            auto it = json.find(names[i]);
            if (it == json.end()) continue; // a missing part keeps its value
            if (!it->is_number()) {
                error = std::string("'") + names[i] + "' is not a number";
                return false;
            }
            values[i] = it->get<float>();
            if (!std::isfinite(values[i])) {
                error = std::string("'") + names[i] + "': number " + it->dump() + " out of range";
                return false;
            }
        }
        std::copy(values, values + count, out);
        return true;
    }
    error = "expected an array or an object of numbers";
    return false;
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

bool ReadColor(const Json& json, Color& out, std::string& error) {
    if (json.is_string()) { // "#RRGGBB" or "#RRGGBBAA"
        const std::string text = json.get<std::string>();
        // The two allowed lengths also guarantee whole digit pairs after the '#', so text[i + 1]
        // below stays inside the string.
        if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
            error = "expected \"#RRGGBB\" or \"#RRGGBBAA\"";
            return false;
        }
        // Alpha starts at 1, which makes the six-digit form opaque; eight digits overwrite it.
        // "#FF8000" gives 255/255 = 1, 128/255 = about 0.502, 0 and alpha 1.
        float channels[4] = {0, 0, 0, 1};
        for (size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
            const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
            if (high < 0 || low < 0) {
                error = "bad hex digit in colour";
                return false;
            }
            channels[c] = static_cast<float>(high * 16 + low) / 255.0f;
        }
        out = Color(channels[0], channels[1], channels[2], channels[3]);
        return true;
    }
    // Three numbers set alpha to 1 whatever it was before, whereas an object without "a" keeps the
    // current alpha.
    if (json.is_array() && json.size() == 3) {
        Vector3 rgb(out);
        static const char* const names[] = {"r", "g", "b"};
        if (!ReadFloats(json, &rgb.x, 3, names, error)) return false;
        out = Color(rgb, 1.0f);
        return true;
    }
    // One of these keys is enough to choose the r, g, b, a names; an "x" or "y" beside them is
    // then ignored.
    if (json.is_object() && (json.contains("r") || json.contains("g") || json.contains("b") || json.contains("a"))) {
        static const char* const names[] = {"r", "g", "b", "a"};
        return ReadFloats(json, &out.x, 4, names, error);
    }
    // Four-number arrays also end here, since ReadFloats uses the names for objects only, as do
    // values of the wrong kind, which it rejects.
    static const char* const names[] = {"x", "y", "z", "w"};
    return ReadFloats(json, &out.x, 4, names, error);
}

bool ReadQuaternion(const Json& json, Quaternion& out, std::string& error) {
    // A local copy lets an object with missing parts keep the current ones, and leaves `out` alone
    // on failure.
    float xyzw[4] = {out.x, out.y, out.z, out.w};
    static const char* const names[] = {"x", "y", "z", "w"};
    if (!ReadFloats(json, xyzw, 4, names, error)) return false;
    out = SanitizeRotation(MakeQuaternion(xyzw[0], xyzw[1], xyzw[2], xyzw[3]));
    return true;
}

// Null and "" both clear the reference and count as success. Other strings are checked for syntax
// only, so a path to a file that does not exist is accepted here.
bool ReadResourcePath(const Json& json, std::string& out, std::string& error) {
    if (json.is_null()) {
        out.clear();
        return true;
    }
    if (!json.is_string()) {
        error = "expected a resource path";
        return false;
    }
    const std::string path = json.get<std::string>();
    if (path.empty()) {
        out.clear();
        return true;
    }
    std::string why;
    if (!ContentRoot::IsValidResourcePath(path, &why)) {
        error = "bad resource path \"" + path + "\": " + why;
        return false;
    }
    out = path;
    return true;
}

ObjectHandle FindObjectHandle(FieldReadContext& context, const std::string& path) {
    SceneObject* object = context.FindObject(path);
    return object ? object->Handle() : ObjectHandle();
}

// The type test comes in as `matches`, so this needs no template. The first match in the object's
// own order wins; a missing object and an object without a match give the same empty handle.
ComponentHandle<Behaviour> FindFirstBehaviour(FieldReadContext& context, const std::string& path,
                                              bool (*matches)(const Behaviour&)) {
    SceneObject* object = context.FindObject(path);
    if (!object) return {};
    for (const auto& behaviour : object->Behaviours())
        if (matches(*behaviour)) return behaviour->Handle();
    return {};
}

} // namespace Host::JsonFieldDetail
