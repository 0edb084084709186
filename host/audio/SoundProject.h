// The sound project: what each event name does, read from JSON.
//
//   {"buses": {"master audio bus": {}, "sfx": {"parent": "master audio bus"},
//              "music": {"parent": "master audio bus", "volume": 0.6}},
//    "events": {
//      "ui_button_click": [{"play": "Sounds/UiClick.wav", "bus": "sfx"}],
//      "ambience_city":   [{"play": "Sounds/AmbienceCity.wav", "bus": "sfx", "loop": true}],
//      "gun_shot": [{"play": "Sounds/Shot.wav", "bus": "sfx", "3d": true,
//                    "switch": "sw_gun_type", "variants": {"gun_type_bat": "Sounds/Swing.wav"}}],
//      "car_engine_start": [{"play": "Sounds/Engine.wav", "bus": "sfx", "loop": true, "3d": true,
//                            "pitch": {"parameter": "rtpc_car_speed", "min": 0.8, "max": 2.0}}],
//      "car_engine_stop": [{"stop": "car_engine_start", "fadeMs": 300}],
//      "master_volume_silence": [{"busVolume": "master audio bus", "volume": 0, "fadeMs": 200}]}}
//
// A play action picks its sound by the emitter's switch ("switch") or the
// global state ("state") among "variants", else "play"; a variant of ""
// plays nothing. Game parameters (0..1) map linearly onto pitch or volume.
// Names are hashed with AudioId. Bad entries are logged and skipped.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

struct ParameterMapping {
    uint32_t parameterId = 0; // 0: none
    float min = 1.0f;         // at parameter 0
    float max = 1.0f;         // at parameter 1
};

struct SoundAction {
    enum class Kind { Play, Stop, BusVolume };
    Kind kind = Kind::Play;
    // Play
    std::string sound;
    uint32_t selectorGroup = 0; // a switch or state group; 0: none
    bool selectorIsState = false;
    std::map<uint32_t, std::string> variants;
    uint32_t busId = 0;
    bool loop = false;
    bool is3d = false;
    float volume = 1.0f;
    ParameterMapping pitch;
    ParameterMapping gain;
    // Stop: the event whose sounds stop on the same emitter
    uint32_t targetEvent = 0;
    int fadeMs = 0;
    // BusVolume (busId, volume, fadeMs)
};

struct SoundBus {
    uint32_t parentId = 0;
    float volume = 1.0f;
};

struct SoundProject {
    std::map<uint32_t, std::vector<SoundAction>> events;
    std::map<uint32_t, SoundBus> buses;
    std::map<uint32_t, std::string> eventNames; // for messages

    // Bad JSON gives nullopt with `error`; bad entries are logged and skipped.
    static std::optional<SoundProject> Parse(std::string_view json, std::string& error);
    // Every sound file the project names.
    std::vector<std::string> SoundFiles() const;
};

} // namespace Host
