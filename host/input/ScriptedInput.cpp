/*
 * Reads a text script of timed input and plays it into an Input. Parse checks the lines and sorts
 * them by time; Apply, called once per frame with the current time, plays the entries that have
 * come due and moves on through the list. Stick values are written directly, while touches and
 * keys are queued, so Apply must run before the Input's BeginFrame for them to count in the same
 * frame.
 */
#include "host/input/ScriptedInput.h"

#include "host/io/InputFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace Host {

namespace {
// Fails on missing or unreadable text and on values that are not finite.
bool ReadFinite(std::istringstream& in, float& value) { return static_cast<bool>(in >> value) && std::isfinite(value); }
} // namespace

// One entry per line, a time then a kind and its values, such as "0.5 tap 100 200". The new list
// replaces the old one after the last line has passed, so a failed parse leaves the current script
// and its position alone.
bool ScriptedInput::Parse(std::string_view text, std::string& error) {
    std::vector<Entry> entries;
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Text from # on is cut off before reading, so a comment may follow an entry.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        Entry entry;
        std::string kind;
        if (!(in >> entry.time)) {
            std::string rest;
            // Reading the time fails both on a blank line and on a word that is no number. A fresh
            // stream tells them apart, since the first is already in a failed state.
            if (std::istringstream(line) >> rest) {
                error = "line " + std::to_string(number) + ": expected a time in seconds";
                return false;
            }
            continue; // blank
        }
        if (!std::isfinite(entry.time) || entry.time < 0.0 || !(in >> kind)) {
            error = "line " + std::to_string(number) + ": expected a time >= 0 and an entry kind";
            return false;
        }
        bool ok = true;
        if (kind == "stick") {
            entry.kind = Entry::Kind::Stick;
            ok = ReadFinite(in, entry.value.x) && ReadFinite(in, entry.value.y);
        } else if (kind == "tap") {
            entry.kind = Entry::Kind::Tap;
            ok = ReadFinite(in, entry.value.x) && ReadFinite(in, entry.value.y);
        } else if (kind == "touch") {
            entry.kind = Entry::Kind::Touch;
            std::string phase;
            ok = static_cast<bool>(in >> phase);
            if (phase == "down")
                entry.touchType = InputEvent::Type::TouchDown;
            else if (phase == "move")
                entry.touchType = InputEvent::Type::TouchMove;
            else if (phase == "up")
                entry.touchType = InputEvent::Type::TouchUp;
            else
                ok = false;
            ok = ok && ReadFinite(in, entry.value.x) && ReadFinite(in, entry.value.y);
            // The finger is optional; whatever stands there must be one.
            std::string finger;
            if (ok && in >> finger) {
                // The whole word must be used up: "2" is accepted, while "2x" and "-1" are
                // refused. Without the word, the entry keeps its initial finger id.
                const auto [end, code] = std::from_chars(finger.data(), finger.data() + finger.size(), entry.fingerId);
                ok = code == std::errc() && end == finger.data() + finger.size() && entry.fingerId >= 0;
            }
        } else if (kind == "key") {
            entry.kind = Entry::Kind::Key;
            std::string name, state;
            ok = static_cast<bool>(in >> name >> state) && (state == "down" || state == "up");
            entry.key = KeyFromName(name);
            entry.down = state == "down";
            ok = ok && entry.key != Key::Unknown;
        } else {
            error = "line " + std::to_string(number) + ": unknown entry \"" + kind + "\" (stick, tap, touch, key)";
            return false;
        }
        std::string extra;
        // Leftover words make the line malformed, so "1 key W down now" is an error and not a key
        // press with its tail ignored.
        if (!ok || in >> extra) {
            error = "line " + std::to_string(number) + ": malformed \"" + kind + "\" entry";
            return false;
        }
        entries.push_back(entry);
    }
    // Lines may stand in any order in the text. The sort is stable, so entries with equal times
    // keep their written order, such as a down before its up.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
    _entries = std::move(entries);
    // Playback starts over with the new list, and ups still waiting from the old one are dropped.
    _next = 0;
    _pendingUps.clear();
    return true;
}

bool ScriptedInput::LoadFile(const std::filesystem::path& file, std::string& error) {
    const std::optional<std::string> text = ReadInputFile(file, error);
    if (!text) {
        // The reader's own message is kept at the end, after the file name.
        error = "cannot read input script " + file.string() + ": " + error;
        return false;
    }
    if (!Parse(*text, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

// Sends the event to the frame's queue and also straight to the pointer callback, if one is set.
void ScriptedInput::Touch(Input& input, const InputEvent& event) {
    input.Queue(event);
    if (_pointer) _pointer(event);
}

// Plays entries up to the given time. After a long frame several may be due, and they go out in
// one call, in order.
void ScriptedInput::Apply(double time, Input& input) {
    // Moved out first: a pointer callback may not add to the list it walks.
    std::vector<InputEvent> ups;
    // These are ups of taps from the previous call. They go out before new entries, so a tap due
    // now finds finger 0 already released.
    ups.swap(_pendingUps);
    for (const InputEvent& up : ups) Touch(input, up);
    // A small tolerance so an entry at t lands in the frame that reaches t.
    while (_next < _entries.size() && _entries[_next].time <= time + 1e-9) {
        const Entry& entry = _entries[_next++];
        switch (entry.kind) {
        case Entry::Kind::Stick:
            // The value stays on the control until something writes it again, so a script needs
            // "stick 0 0" to let go.
            input.SetControlValue(_stickControl, entry.value);
            break;
        case Entry::Kind::Tap:
            Touch(input, InputEvent::Touch(InputEvent::Type::TouchDown, 0, entry.value));
            // The up waits for the next call, so a tap is held across one frame: down in this
            // frame, up in the next.
            _pendingUps.push_back(InputEvent::Touch(InputEvent::Type::TouchUp, 0, entry.value));
            break;
        case Entry::Kind::Touch:
            Touch(input, InputEvent::Touch(entry.touchType, entry.fingerId, entry.value));
            break;
        case Entry::Kind::Key:
            input.Queue(entry.down ? InputEvent::KeyDown(entry.key) : InputEvent::KeyUp(entry.key));
            break;
        }
    }
}

} // namespace Host
