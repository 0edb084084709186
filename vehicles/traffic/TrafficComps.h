// Requests to the traffic, each on an entity of its own and consumed by
// TrafficControlSystem, and the marks of the traffic start on the world
// entity.
#pragma once

#include "host/math/Math.h"

#include <string>
#include <vector>

namespace Kestrine {

// 0..1 of the maximum vehicle count.
struct ChangeTrafficDensityComp {
    float Density = 0;
};
// Lives until the traffic package applies it (it answers false before it runs).
struct ControlTrafficWaypointsByNamesComp {
    bool Enable = false;
    Host::Vector3 Center{0.0f};
    std::vector<std::string> Names;
};
struct DisableTrafficWaypointsOnAreaComp {
    Host::Vector3 Center{0.0f};
    float Radius = 0;
    bool Car = false;
    bool Human = false;
};
struct EnableAllTrafficWaypointsComp {
    bool Car = false;
    bool Human = false;
};
struct ClearTrafficOnAreaComp {
    Host::Vector3 Center{0.0f};
    float Radius = 0;
    bool Car = false;
    bool Human = false;
    bool DisableSpawners = false;
};

// On the world entity: start-up asked for, and done.
struct InitializeTrafficComp {};
struct TrafficInitializedComp {};

// A switched-off NPC spawner: it spawns nothing.
struct DisableComp {};

// The vehicle count a density asks for: clamp(density, 0, 1) x maximum,
// halves to the even neighbour.
int TrafficVehicleCount(float density, int maxVehicles);

} // namespace Kestrine
