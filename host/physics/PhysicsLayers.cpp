/*
 * Keeps two tables indexed by layer number, 0 to 31: the names, and for each layer a bit mask of
 * the layers it collides with. Writes to a pair go through SetCollides, which sets both layers'
 * masks, so the matrix stays symmetric. LoadJson lays content over whatever the tables hold and
 * resolves its pairs through NameToLayer.
 */
#include "host/physics/PhysicsLayers.h"

#include "host/io/JsonText.h"
#include "host/log/Log.h"

#include <nlohmann/json.hpp>

namespace Host {

PhysicsLayers::PhysicsLayers() {
    _names[0] = "Default";
    _names[1] = "Effects";
    _names[2] = "NoRays";
    _names[4] = "Liquid";
    _names[5] = "UI";
    // The mask array has no initial value of its own; this fill gives it one, with every pair
    // colliding.
    _masks.fill(kAllLayers);
}

int PhysicsLayers::NameToLayer(std::string_view name) const {
    // Unnamed slots hold empty strings, so without this test an empty name would match the first
    // of them, slot 3 in the built-in table.
    if (name.empty()) return -1;
    // Names need not be unique: the lowest layer with an exact match wins.
    for (int i = 0; i < kCount; ++i)
        if (_names[i] == name) return i;
    return -1;
}

const std::string& PhysicsLayers::LayerToName(int layer) const {
    // The result is a reference, so the empty case needs a string that outlives the call.
    static const std::string empty;
    return IsValid(layer) ? _names[layer] : empty;
}

bool PhysicsLayers::SetName(int layer, std::string name) {
    if (!IsValid(layer)) return false;
    _names[layer] = std::move(name);
    return true;
}

uint32_t PhysicsLayers::GetMask(std::initializer_list<std::string_view> names) const {
    uint32_t mask = 0;
    for (std::string_view n : names) {
        int layer = NameToLayer(n);
        // "Default" and "UI" give 1 | 32 = 33.
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

bool PhysicsLayers::Collides(int a, int b) const {
    if (!IsValid(a) || !IsValid(b)) return false;
    // The range check above also keeps the shift below 32, past which it would be undefined.
    return (_masks[a] >> b) & 1u;
}

void PhysicsLayers::SetCollides(int a, int b, bool collides) {
    if (!IsValid(a) || !IsValid(b)) return;
    if (collides) {
        // For layers 1 and 4 this touches bit 4 of mask 1 and bit 1 of mask 4. When a equals b,
        // both lines touch the same bit.
        _masks[a] |= 1u << b;
        _masks[b] |= 1u << a;
    } else {
        _masks[a] &= ~(1u << b);
        _masks[b] &= ~(1u << a);
    }
}

uint32_t PhysicsLayers::CollisionMask(int layer) const { return IsValid(layer) ? _masks[layer] : 0u; }

bool PhysicsLayers::LoadJson(std::string_view text, std::string_view sourceName) {
    std::string error;
    const std::optional<nlohmann::json> parsed = ParseJson(text, error);
    if (!parsed || !parsed->is_object()) {
        Log::Warning(std::string("Physics layers: ") + std::string(sourceName) + " is not a JSON object" +
                     (error.empty() ? "" : " (" + error + ")") + "; keeping the built-in table");
        return false;
    }
    const nlohmann::json& doc = *parsed;
    auto warn = [&](const std::string& what) {
        Log::Warning(std::string("Physics layers: ") + std::string(sourceName) + ": " + what);
    };
    // Layers are read before pairs, so "ignore" can use names given in the same text.
    if (auto it = doc.find("layers"); it != doc.end()) {
        if (!it->is_object()) {
            warn("\"layers\" is not an object");
        } else {
            for (auto& [key, value] : it->items()) {
                int layer = -1;
                try {
                    size_t used = 0;
                    // stoi stops at the first non-digit: "8x" gives 8 with used = 1 of 2
                    // characters and is refused. It throws on no digits or overflow, which ends as
                    // -1 too.
                    layer = std::stoi(key, &used);
                    if (used != key.size()) layer = -1;
                } catch (...) {
                    layer = -1;
                }
                if (!IsValid(layer) || !value.is_string()) {
                    warn("skipping layer entry \"" + key + "\"");
                    continue;
                }
                _names[layer] = value.get<std::string>();
            }
        }
    }
    // Pairs are only switched off here; a second load does not switch earlier ones back on.
    if (auto it = doc.find("ignore"); it != doc.end()) {
        if (!it->is_array()) {
            warn("\"ignore\" is not an array");
        } else {
            for (const auto& pair : *it) {
                if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                    warn("skipping an \"ignore\" entry that is not a pair of names");
                    continue;
                }
                int a = NameToLayer(pair[0].get<std::string>());
                int b = NameToLayer(pair[1].get<std::string>());
                if (a < 0 || b < 0) {
                    warn("skipping \"ignore\" pair with an unknown layer: " + pair.dump());
                    continue;
                }
                SetCollides(a, b, false);
            }
        }
    }
    // True even when single entries were skipped.
    return true;
}

} // namespace Host
