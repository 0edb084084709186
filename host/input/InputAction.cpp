/*
 * Reads action sets from JSON and works out an action's 2D value from the frame's Input. ReadValue
 * passes control values through ApplyDeadZone, takes the strongest, and turns to the keys when the
 * controls give zero. Parsed and built-in actions start disabled, so they read zero until Enable
 * is called.
 */
#include "host/input/InputAction.h"

#include "host/io/JsonText.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace Host {

Vector2 InputAction::ApplyDeadZone(Vector2 value, float deadZone, float deadZoneMax) {
    const float length = glm::length(value);
    // The test for length zero also guards the division below when deadZone is zero or negative.
    if (!std::isfinite(length) || length <= deadZone || length <= 0.0f) return Vector2(0.0f);
    const float span = deadZoneMax - deadZone;
    // An empty or reversed span would divide badly, so input past deadZone then counts as full
    // strength.
    const float scaled = span > 0.0f ? Clamp01((length - deadZone) / span) : 1.0f;
    return value / length * scaled;
}

Vector2 InputAction::ReadValue(const Input& input) const {
    if (!_enabled) return Vector2(0.0f);
    Vector2 best(0.0f);
    for (const std::string& control : controls) {
        const Vector2 value = ApplyDeadZone(input.ControlValue(control), deadZone, deadZoneMax);
        // Squared lengths are enough to compare. The test is strict, so the earlier control wins a
        // tie.
        if (glm::dot(value, value) > glm::dot(best, best)) best = value;
    }
    if (best != Vector2(0.0f)) return best;
    Vector2 keys(0.0f);
    // Opposite keys cancel out. Up and right together give (1, 1), which is scaled to about (0.71,
    // 0.71) so diagonals are no stronger than straight directions.
    if (up != Key::Unknown && input.GetKey(up)) keys.y += 1.0f;
    if (down != Key::Unknown && input.GetKey(down)) keys.y -= 1.0f;
    if (right != Key::Unknown && input.GetKey(right)) keys.x += 1.0f;
    if (left != Key::Unknown && input.GetKey(left)) keys.x -= 1.0f;
    const float length = glm::length(keys);
    return length > 0.0f ? keys / length : keys;
}

// Builds a separate asset and assigns it to out at the end, so an error halfway through the list
// leaves out as it was.
bool InputActionAsset::FromJson(std::string_view text, InputActionAsset& out, std::string& error) {
    const std::optional<nlohmann::json> parsed = ParseJson(text, error);
    if (!parsed) return false;
    const nlohmann::json& json = *parsed;
    if (!json.is_object() || !json.contains("actions") || !json["actions"].is_array()) {
        error = "expected { \"actions\": [ ... ] }";
        return false;
    }
    InputActionAsset asset;
    for (const auto& entry : json["actions"]) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) {
            error = "every action needs a \"name\"";
            return false;
        }
        InputAction action;
        action.name = entry["name"].get<std::string>();
        if (auto controls = entry.find("controls"); controls != entry.end()) {
            if (!controls->is_array()) {
                error = "action " + action.name + ": \"controls\" is not an array";
                return false;
            }
            for (const auto& control : *controls) {
                if (!control.is_string()) {
                    error = "action " + action.name + ": a control is not a string";
                    return false;
                }
                action.controls.push_back(control.get<std::string>());
            }
        }
        // An absent member keeps the default from InputAction.
        for (auto [member, field] :
             {std::pair{"deadZone", &action.deadZone}, std::pair{"deadZoneMax", &action.deadZoneMax}}) {
            if (auto it = entry.find(member); it != entry.end()) {
                if (!it->is_number()) {
                    error = "action " + action.name + ": \"" + member + "\" is not a number";
                    return false;
                }
                *field = it->get<float>();
            }
        }
        // Checked after defaults are filled in: a deadZone of 0.95 alone fails against the default
        // maximum of 0.925. The negated comparisons also reject NaN.
        if (!(action.deadZone >= 0.0f) || !(action.deadZoneMax > action.deadZone) ||
            !std::isfinite(action.deadZoneMax)) {
            error = "action " + action.name + ": needs 0 <= deadZone < deadZoneMax";
            return false;
        }
        if (auto keys = entry.find("keys"); keys != entry.end()) {
            if (!keys->is_object()) {
                error = "action " + action.name + ": \"keys\" is not an object";
                return false;
            }
            for (auto [member, field] : {std::pair{"up", &action.up}, std::pair{"down", &action.down},
                                         std::pair{"left", &action.left}, std::pair{"right", &action.right}}) {
                if (auto it = keys->find(member); it != keys->end()) {
                    // A value that is not a string becomes Unknown, so it is refused with the same
                    // message as a bad name. Directions left out stay unbound.
                    const Key key = it->is_string() ? KeyFromName(it->get<std::string>()) : Key::Unknown;
                    if (key == Key::Unknown) {
                        error = "action " + action.name + ": unknown key for \"" + member + "\"";
                        return false;
                    }
                    *field = key;
                }
            }
        }
        asset._actions.push_back(std::move(action));
    }
    out = std::move(asset);
    return true;
}

InputActionAsset InputActionAsset::Default() {
    InputAction move;
    move.name = "Move";
    move.controls = {kLeftStickControl};
    move.up = Key::W;
    move.down = Key::S;
    move.left = Key::A;
    move.right = Key::D;
    InputActionAsset asset;
    asset.Add(std::move(move));
    return asset;
}

// The first action wins if names repeat. The pointer goes into the vector, so a later Add may
// invalidate it.
InputAction* InputActionAsset::FindAction(std::string_view name) {
    for (auto& action : _actions)
        if (action.name == name) return &action;
    return nullptr;
}

} // namespace Host
