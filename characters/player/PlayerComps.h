// The player entity and its spawning: requests, spawn points, marks.
#pragma once

#include "core/bridge/MonoLink.h"
#include "core/data/PlayerComp.h"
#include "host/math/Math.h"
#include "host/scene/Fields.h"

#include <cstdint>

namespace Kestrine {

// Bit flags: a spawn point's mask says which requests it serves.
enum class RespawnType : uint8_t { Resurrect = 1, Busted = 2, Wasted = 4, Home = 8 };

} // namespace Kestrine

template <>
struct Host::EnumNames<Kestrine::RespawnType> {
    static constexpr bool Flags = true;
    static constexpr Host::EnumName<Kestrine::RespawnType> Values[] = {
        {Kestrine::RespawnType::Resurrect, "Resurrect"},
        {Kestrine::RespawnType::Busted, "Busted"},
        {Kestrine::RespawnType::Wasted, "Wasted"},
        {Kestrine::RespawnType::Home, "Home"},
    };
};

namespace Kestrine {

// "Busted|Wasted" style text for logs.
std::string RespawnTypeText(RespawnType type);

struct RespawnPlayerComp {
    Kestrine::RespawnType RespawnType = Kestrine::RespawnType::Resurrect;
    float Delay = 0; // seconds still to wait
};

struct PlayerSpawnPointComp {
    RespawnType Type = RespawnType::Resurrect; // a mask of the request types served
    template <class V>
    void Fields(V& v) {
        v("Type", Type);
    }
};

struct ResurrectPosition {
    Host::Vector3 Position{0.0f};
};

struct AgentPlayerFollowReassignComp {};
struct HasCameraComp {};

struct LookDirectionComp {
    float Angle = 0;
};

class PlayerSpawnPointLink : public MonoLink<PlayerSpawnPointComp> {};

} // namespace Kestrine
