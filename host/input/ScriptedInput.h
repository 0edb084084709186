// Timed input for headless runs (--input-script FILE).
//
// One entry per line; '#' starts a comment; times are seconds of real time
// since the run began, in any order (they are sorted, stable):
//   <t> stick <x> <y>               the stick control's value from t on
//   <t> tap <x> <y>                 a touch down at t, up one frame later
//   <t> touch down|move|up <x> <y> [finger]
//   <t> key <name> down|up          "W", "Space", "F1", ... (Input.h)
// Example, walking forward for three seconds and tapping a button:
//   0.5 stick 0 1
//   3.5 stick 0 0
//   4.0 tap 540 200
// The stick entries write the control named at construction (the on-screen
// stick's, "<Gamepad>/leftStick", by default). Taps and touches also go to
// the pointer when one is set, as a window's mouse reaches the UI.
#pragma once

#include "host/input/InputAction.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

class ScriptedInput {
public:
    struct Entry {
        enum class Kind { Stick, Tap, Touch, Key };
        double time = 0.0;
        Kind kind = Kind::Stick;
        InputEvent::Type touchType = InputEvent::Type::TouchDown;
        Vector2 value{0.0f};
        int fingerId = 0;
        Key key = Key::Unknown;
        bool down = false;
    };

    explicit ScriptedInput(std::string stickControl = kLeftStickControl) : _stickControl(std::move(stickControl)) {}

    // False with `error` ("line 3: ...") on a malformed script; nothing is
    // kept from it then.
    [[nodiscard]] bool Parse(std::string_view text, std::string& error);
    [[nodiscard]] bool LoadFile(const std::filesystem::path& file, std::string& error);

    // Queues (or writes) everything due by `time`; call before Input::BeginFrame.
    void Apply(double time, Input& input);
    // Receives every touch event the script plays (screen points, origin lower-left).
    void SetPointer(std::function<void(const InputEvent&)> pointer) { _pointer = std::move(pointer); }
    bool Finished() const { return _next >= _entries.size() && _pendingUps.empty(); }
    const std::vector<Entry>& Entries() const { return _entries; }

private:
    std::string _stickControl;
    std::vector<Entry> _entries;
    size_t _next = 0;
    std::vector<InputEvent> _pendingUps; // taps lift one frame later
    std::function<void(const InputEvent&)> _pointer;

    void Touch(Input& input, const InputEvent& event);
};

} // namespace Host
