/*
 * Collects queued events into the touch and key state of one frame. BeginFrame carries live
 * fingers over from the last frame, runs the queue through Apply, then settles one phase per
 * finger and publishes the result as the touch list. Key edges are cleared at the start of that
 * step, while held keys and control values last across frames. The key name table serves lookups
 * in both directions.
 */
#include "host/input/Input.h"

#include <algorithm>

namespace Host {

namespace {
struct KeyEntry {
    Key key;
    const char* name;
};
constexpr KeyEntry kKeys[] = {
    {Key::A, "A"},
    {Key::B, "B"},
    {Key::C, "C"},
    {Key::D, "D"},
    {Key::E, "E"},
    {Key::F, "F"},
    {Key::G, "G"},
    {Key::H, "H"},
    {Key::I, "I"},
    {Key::J, "J"},
    {Key::K, "K"},
    {Key::L, "L"},
    {Key::M, "M"},
    {Key::N, "N"},
    {Key::O, "O"},
    {Key::P, "P"},
    {Key::Q, "Q"},
    {Key::R, "R"},
    {Key::S, "S"},
    {Key::T, "T"},
    {Key::U, "U"},
    {Key::V, "V"},
    {Key::W, "W"},
    {Key::X, "X"},
    {Key::Y, "Y"},
    {Key::Z, "Z"},
    {Key::Digit0, "0"},
    {Key::Digit1, "1"},
    {Key::Digit2, "2"},
    {Key::Digit3, "3"},
    {Key::Digit4, "4"},
    {Key::Digit5, "5"},
    {Key::Digit6, "6"},
    {Key::Digit7, "7"},
    {Key::Digit8, "8"},
    {Key::Digit9, "9"},
    {Key::Space, "Space"},
    {Key::Enter, "Enter"},
    {Key::Escape, "Escape"},
    {Key::Tab, "Tab"},
    {Key::Backspace, "Backspace"},
    {Key::Backquote, "Backquote"},
    {Key::LeftShift, "LeftShift"},
    {Key::LeftControl, "LeftControl"},
    {Key::Up, "Up"},
    {Key::Down, "Down"},
    {Key::Left, "Left"},
    {Key::Right, "Right"},
    {Key::F1, "F1"},
    {Key::F2, "F2"},
    {Key::F3, "F3"},
    {Key::F4, "F4"},
    {Key::F5, "F5"},
    {Key::F6, "F6"},
    {Key::F7, "F7"},
    {Key::F8, "F8"},
    {Key::F9, "F9"},
    {Key::F10, "F10"},
    {Key::F11, "F11"},
    {Key::F12, "F12"},
};
} // namespace

// Ignores case, so "w" and "W" both give Key::W. An empty or unlisted name gives Key::Unknown.
Key KeyFromName(std::string_view name) {
    for (const auto& entry : kKeys) {
        const std::string_view candidate(entry.name);
        // The sizes must match first, because std::equal reads as many characters from name as
        // candidate has. The casts to unsigned char keep tolower defined for negative char values.
        if (candidate.size() == name.size() &&
            std::equal(candidate.begin(), candidate.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return entry.key;
    }
    return Key::Unknown;
}

const char* KeyName(Key key) {
    for (const auto& entry : kKeys)
        if (entry.key == key) return entry.name;
    return "Unknown";
}

// Applies one event to the frame being built. fingers and moved run in parallel, so a finger is
// added to both at once; phases are left to BeginFrame, which knows the whole queue.
void Input::Apply(const InputEvent& event, std::vector<Finger>& fingers, std::vector<bool>& moved) {
    using Type = InputEvent::Type;
    const bool mouse = event.type == Type::MouseDown || event.type == Type::MouseMove || event.type == Type::MouseUp;
    const int fingerId = mouse ? kMouseFingerId : event.fingerId;
    // A finger whose up or cancel has arrived no longer matches. A new down with the same id
    // therefore starts a second entry, and the first still gets to show its end.
    auto find = [&]() -> Finger* {
        for (auto& finger : fingers)
            if (finger.touch.fingerId == fingerId && !finger.pendingEnd && !finger.pendingCancel &&
                finger.touch.phase != TouchPhase::Ended && finger.touch.phase != TouchPhase::Canceled)
                return &finger;
        return nullptr;
    };
    switch (event.type) {
    case Type::KeyDown:
        // A repeated down for a held key is ignored, so key repeat makes no new press. A down and
        // up in one frame set both edges and leave the key not held.
        if (event.key != Key::Unknown && !_held[Index(event.key)]) {
            _held[Index(event.key)] = true;
            _pressed[Index(event.key)] = true;
        }
        break;
    case Type::KeyUp:
        if (event.key != Key::Unknown && _held[Index(event.key)]) {
            _held[Index(event.key)] = false;
            _released[Index(event.key)] = true;
        }
        break;
    case Type::TouchDown:
    case Type::MouseDown:
        // A second down for a finger that is still live is dropped.
        if (!find()) {
            Finger finger;
            finger.touch = {fingerId, event.position, {0.0f, 0.0f}, TouchPhase::Began};
            fingers.push_back(finger);
            moved.push_back(false);
        }
        break;
    case Type::TouchMove:
    case Type::MouseMove:
        if (Finger* finger = find()) {
            // Deltas add up over the frame: moves from x 10 to 13 and then to 18 give a delta of
            // 8, with the position at 18.
            finger->touch.deltaPosition += event.position - finger->touch.position;
            finger->touch.position = event.position;
            moved[static_cast<size_t>(finger - fingers.data())] = true;
        }
        break;
    case Type::TouchUp:
    case Type::MouseUp:
    case Type::TouchCancel:
        if (Finger* finger = find()) {
            // The last stretch up to the release point counts too, so the ending touch reports its
            // full travel.
            finger->touch.deltaPosition += event.position - finger->touch.position;
            finger->touch.position = event.position;
            if (event.type == Type::TouchCancel)
                finger->pendingCancel = true;
            else
                finger->pendingEnd = true;
        }
        break;
    case Type::Pause:
    case Type::Focus:
        if (_application) _application(event);
        break;
    }
}

void Input::BeginFrame() {
    _pressed.fill(false);
    _released.fill(false);
    // Touches that ended last frame are gone now.
    std::vector<Finger> fingers;
    for (auto& finger : _fingers) {
        if (finger.touch.phase == TouchPhase::Ended || finger.touch.phase == TouchPhase::Canceled) continue;
        finger.touch.deltaPosition = Vector2(0.0f);
        fingers.push_back(finger);
    }
    // A touch that began last frame and already has its up waiting ends now.
    std::vector<bool> moved(fingers.size(), false);
    std::vector<bool> began(fingers.size(), false);
    // The queue is moved out before it is walked, so an event queued by the application listener
    // during Apply waits for the next frame. That listener still sees the previous frame's
    // touches, as the new list is published at the end.
    const std::vector<InputEvent> events = std::move(_queued);
    _queued.clear();
    for (const InputEvent& event : events) {
        Apply(event, fingers, moved);
        // resize fills just the added places with true. With two carried fingers and one new down,
        // began becomes false, false, true.
        began.resize(fingers.size(), true);
    }
    for (size_t i = 0; i < fingers.size(); ++i) {
        Finger& finger = fingers[i];
        // Skipping the reset below keeps pendingEnd or pendingCancel set, which is what turns a
        // tap within one frame into Ended in the next.
        if (began[i]) {
            finger.touch.phase = TouchPhase::Began; // its up, if any, shows next frame
            continue;
        }
        if (finger.pendingCancel)
            finger.touch.phase = TouchPhase::Canceled;
        else if (finger.pendingEnd)
            finger.touch.phase = TouchPhase::Ended;
        else
            finger.touch.phase = moved[i] ? TouchPhase::Moved : TouchPhase::Stationary;
        finger.pendingEnd = finger.pendingCancel = false;
    }
    _fingers = std::move(fingers);
    _touches.clear();
    for (const auto& finger : _fingers) _touches.push_back(finger.touch);
}

// Takes the first touch with this id, which is the older one when an ending touch and a new one
// share it.
bool Input::IsTouchOverUI(int fingerId) const {
    for (const Touch& touch : _touches)
        if (touch.fingerId == fingerId) return IsPointerOverUI(touch.position);
    return false;
}

void Input::SetControlValue(std::string_view path, Vector2 value) {
    // The map's std::less<> comparator allows lookup by string_view, so a string is built just
    // when a new path is inserted.
    auto it = _controls.find(path);
    if (it == _controls.end())
        _controls.emplace(std::string(path), value);
    else
        it->second = value;
}

// A path that was not written yet reads as zero.
Vector2 Input::ControlValue(std::string_view path) const {
    auto it = _controls.find(path);
    return it == _controls.end() ? Vector2(0.0f) : it->second;
}

} // namespace Host
