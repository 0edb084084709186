/*
 * Reads the sound project's JSON into buses and events, with names hashed to ids by AudioId so
 * that playback can look them up by number. Buses are read first and their parent links checked
 * once all are known; events follow, each as a list of actions. Only unreadable JSON or a root
 * that is not an object fails the parse. Smaller mistakes mostly log a warning and fall back to a
 * default or drop the one action, so the rest of the project still plays.
 */
#include "host/audio/SoundProject.h"

#include "host/audio/AudioId.h"
#include "host/io/JsonText.h"
#include "host/log/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace Host {
namespace {

using Json = nlohmann::json;

void Warn(const std::string& where, const std::string& what) { Log::Warning("Sound project: " + where + ": " + what); }

// A missing key and a value of the wrong type both give an empty string without a warning; callers
// that need the text check for empty.
std::string Text(const Json& json, const char* key) {
    auto it = json.find(key);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A finite number within [low, high] (a float's range by default).
float Number(const Json& json, const char* key, float fallback, const std::string& where,
             double low = -std::numeric_limits<float>::max(), double high = std::numeric_limits<float>::max()) {
    auto it = json.find(key);
    if (it == json.end()) return fallback;
    // Tested before the range check, because NaN compares false with both limits and would pass
    // it.
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        Warn(where, std::string("'") + key + "' is not a number");
        return fallback;
    }
    const double value = it->get<double>();
    if (value < low || value > high) {
        Warn(where, std::string("'") + key + "' is out of range");
        // An out-of-range value is moved to the nearest limit, not replaced by the fallback: a
        // volume of 20 becomes 16.
        return static_cast<float>(std::clamp(value, low, high));
    }
    return static_cast<float>(value);
}

bool Flag(const Json& json, const char* key, const std::string& where) {
    auto it = json.find(key);
    if (it == json.end()) return false;
    if (!it->is_boolean()) {
        Warn(where, std::string("'") + key + "' is not true or false");
        return false;
    }
    return it->get<bool>();
}

constexpr double kMaxFadeMs = 600000.0; // ten minutes
constexpr double kMaxVolume = 16.0;

// Without a usable parameter name the mapping keeps its default values. A missing `min` or `max`
// counts as 1, so giving only max 2 maps parameter 0 to 1 and parameter 1 to 2.
ParameterMapping Mapping(const Json& json, const char* key, const std::string& where) {
    ParameterMapping mapping;
    auto it = json.find(key);
    if (it == json.end()) return mapping;
    if (!it->is_object() || Text(*it, "parameter").empty()) {
        Warn(where, std::string("'") + key + "' needs {\"parameter\", \"min\", \"max\"}");
        return mapping;
    }
    mapping.parameterId = AudioId(Text(*it, "parameter"));
    mapping.min = Number(*it, "min", 1.0f, where);
    mapping.max = Number(*it, "max", 1.0f, where);
    return mapping;
}

// The first of "play", "stop" and "busVolume" that is present decides the kind, in that order; the
// others are then ignored. An action with none of them is dropped.
std::optional<SoundAction> ReadAction(const Json& json, const std::string& where) {
    if (!json.is_object()) {
        Warn(where, "an action is not an object");
        return std::nullopt;
    }
    SoundAction action;
    // Fractions of a millisecond are cut off, and the upper limit keeps the value well within an
    // int.
    action.fadeMs = static_cast<int>(Number(json, "fadeMs", 0.0f, where, 0.0, kMaxFadeMs));
    if (json.contains("play")) {
        action.kind = SoundAction::Kind::Play;
        action.sound = Text(json, "play");
        action.busId = AudioId(Text(json, "bus"));
        action.loop = Flag(json, "loop", where);
        action.is3d = Flag(json, "3d", where);
        action.volume = Number(json, "volume", 1.0f, where, 0.0, kMaxVolume);
        action.pitch = Mapping(json, "pitch", where);
        action.gain = Mapping(json, "gain", where);
        if (json.contains("switch") || json.contains("state")) {
            // With both keys present, the state wins and the switch is ignored.
            action.selectorIsState = json.contains("state");
            action.selectorGroup = AudioId(Text(json, action.selectorIsState ? "state" : "switch"));
            auto variants = json.find("variants");
            if (variants == json.end() || !variants->is_object()) {
                // The action is kept without variants, so playback falls back to its plain sound.
                Warn(where, "a switch or state needs \"variants\"");
            } else {
                for (auto v = variants->begin(); v != variants->end(); ++v)
                    if (v->is_string()) action.variants[AudioId(v.key())] = v->get<std::string>();
            }
        }
        return action;
    }
    if (json.contains("stop")) {
        action.kind = SoundAction::Kind::Stop;
        action.targetEvent = AudioId(Text(json, "stop"));
        return action;
    }
    if (json.contains("busVolume")) {
        action.kind = SoundAction::Kind::BusVolume;
        action.busId = AudioId(Text(json, "busVolume"));
        action.volume = Number(json, "volume", 1.0f, where, 0.0, kMaxVolume);
        return action;
    }
    Warn(where, "an action needs \"play\", \"stop\" or \"busVolume\"");
    return std::nullopt;
}

} // namespace

// On failure `error` holds the reason and nothing is returned. A missing "buses" or "events"
// section is accepted and leaves that part empty.
std::optional<SoundProject> SoundProject::Parse(std::string_view text, std::string& error) {
    auto parsed = ParseJson<Json>(text, error);
    if (!parsed) return std::nullopt;
    if (!parsed->is_object()) {
        error = "the root is not an object";
        return std::nullopt;
    }
    SoundProject project;
    if (auto buses = parsed->find("buses"); buses != parsed->end() && buses->is_object()) {
        for (auto b = buses->begin(); b != buses->end(); ++b) {
            SoundBus bus;
            if (b->is_object()) {
                const std::string parent = Text(*b, "parent");
                bus.parentId = parent.empty() ? 0 : AudioId(parent);
                bus.volume = Number(*b, "volume", 1.0f, "bus " + b.key(), 0.0, kMaxVolume);
            }
            // A bus whose value is not an object is still registered, so actions and child buses
            // can refer to it.
            project.buses[AudioId(b.key())] = bus;
        }
    }
    // A parent that is missing or makes a loop is dropped.
    for (auto& [id, bus] : project.buses) {
        // Starting with the bus's own id catches a bus that is its own parent. If A and B name
        // each other, the one visited first loses its parent; the other then finds a chain that
        // ends and keeps its own.
        std::set<uint32_t> seen{id};
        for (uint32_t p = bus.parentId; p != 0;) {
            auto it = project.buses.find(p);
            if (it == project.buses.end() || !seen.insert(p).second) {
                Warn("bus", "a parent is missing or loops; the bus goes straight to the output");
                bus.parentId = 0;
                break;
            }
            p = it->second.parentId;
        }
    }
    if (auto events = parsed->find("events"); events != parsed->end() && events->is_object()) {
        for (auto e = events->begin(); e != events->end(); ++e) {
            const uint32_t id = AudioId(e.key());
            project.eventNames[id] = e.key();
            // Creates the entry even if the list turns out bad or empty, so the event counts as
            // known: posting it gives a playing id but no sound.
            std::vector<SoundAction>& actions = project.events[id];
            if (!e->is_array()) {
                Warn("event " + e.key(), "expected a list of actions");
                continue;
            }
            // A rejected action is left out while the others keep their order, which is the order
            // a post runs them in.
            for (const Json& a : *e)
                if (auto action = ReadAction(a, "event " + e.key())) actions.push_back(std::move(*action));
        }
    }
    return project;
}

// Collects plain sounds and variants alike, so preloading covers whatever a selector may choose
// later. The set removes duplicates and gives a sorted list.
std::vector<std::string> SoundProject::SoundFiles() const {
    std::set<std::string> files;
    for (const auto& [id, actions] : events)
        for (const SoundAction& a : actions) {
            if (!a.sound.empty()) files.insert(a.sound);
            for (const auto& [v, file] : a.variants)
                if (!file.empty()) files.insert(file);
        }
    return {files.begin(), files.end()};
}

} // namespace Host
