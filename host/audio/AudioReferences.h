// Designer-set sound references: an event, or a (group, value) pair for a
// state or a switch. A reference is valid when none of its ids is 0.
//
// In content a reference is written by name or by id:
//     "clickSound": "ui_button_click"                 (or 1664509575)
//     "gunType": {"group": "sw_gun_type", "switch": "gun_type_ak47"}
//     "stateOnEnter": {"group": "st_ambience_location", "state": "ambience_location_city"}
// Names are hashed with AudioId; null or a missing member leaves the reference unset.
#pragma once

#include "host/audio/AudioId.h"
#include "host/content/JsonFields.h"

#include <cstdint>
#include <string_view>

namespace Host {

struct EventReference {
    uint32_t id = 0;

    EventReference() = default;
    explicit EventReference(uint32_t eventId) : id(eventId) {}
    explicit EventReference(std::string_view name) : id(AudioId(name)) {}
    bool IsValid() const { return id != 0; }
    bool operator==(const EventReference&) const = default;
};

struct StateReference {
    uint32_t groupId = 0;
    uint32_t id = 0;

    StateReference() = default;
    StateReference(uint32_t group, uint32_t state) : groupId(group), id(state) {}
    StateReference(std::string_view group, std::string_view state) : groupId(AudioId(group)), id(AudioId(state)) {}
    bool IsValid() const { return groupId != 0 && id != 0; }
    bool operator==(const StateReference&) const = default;
};

struct SwitchReference {
    uint32_t groupId = 0;
    uint32_t id = 0;

    SwitchReference() = default;
    SwitchReference(uint32_t group, uint32_t value) : groupId(group), id(value) {}
    SwitchReference(std::string_view group, std::string_view value) : groupId(AudioId(group)), id(AudioId(value)) {}
    bool IsValid() const { return groupId != 0 && id != 0; }
    bool operator==(const SwitchReference&) const = default;
};

template <>
struct FieldCodec<EventReference> {
    static bool Read(const Json& json, EventReference& value, FieldReadContext& context, std::string& error);
};
template <>
struct FieldCodec<StateReference> {
    static bool Read(const Json& json, StateReference& value, FieldReadContext& context, std::string& error);
};
template <>
struct FieldCodec<SwitchReference> {
    static bool Read(const Json& json, SwitchReference& value, FieldReadContext& context, std::string& error);
};

} // namespace Host
