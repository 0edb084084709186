// Named actions with a 2D value, read from an action-set asset.
//
// Asset (JSON, e.g. "Input/Controls.json"):
//   { "actions": [ { "name": "Move",
//                    "controls": ["<Gamepad>/leftStick"],
//                    "deadZone": 0.125, "deadZoneMax": 0.925,
//                    "keys": { "up": "W", "down": "S", "left": "A", "right": "D" } } ] }
// An action's value: the strongest of its controls' values, each through
// the stick dead zone (below deadZone: zero; above: rescaled so deadZone..
// deadZoneMax maps to 0..1, direction kept); when all are zero, the key
// composite (held keys, normalised). A disabled action reads zero.
#pragma once

#include "host/input/Input.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

class InputAction {
public:
    std::string name;
    std::vector<std::string> controls;
    float deadZone = 0.125f;
    float deadZoneMax = 0.925f;
    Key up = Key::Unknown, down = Key::Unknown, left = Key::Unknown, right = Key::Unknown;

    void Enable() { _enabled = true; }
    void Disable() { _enabled = false; }
    bool Enabled() const { return _enabled; }

    Vector2 ReadValue(const Input& input) const;
    // The stick dead-zone processor alone.
    static Vector2 ApplyDeadZone(Vector2 value, float deadZone, float deadZoneMax);

private:
    bool _enabled = false;
};

class InputActionAsset {
public:
    // False with `error` on malformed text; `out` is untouched then.
    static bool FromJson(std::string_view text, InputActionAsset& out, std::string& error);
    // The built-in set when the content has none: "Move" on the on-screen
    // stick's control and WASD.
    static InputActionAsset Default();

    // nullptr when there is no such action (never throws).
    InputAction* FindAction(std::string_view name);
    const std::vector<InputAction>& Actions() const { return _actions; }
    void Add(InputAction action) { _actions.push_back(std::move(action)); }

private:
    std::vector<InputAction> _actions;
};

inline constexpr const char* kLeftStickControl = "<Gamepad>/leftStick";

} // namespace Host
