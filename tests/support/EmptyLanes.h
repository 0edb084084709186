// Empties the traffic's lanes for live tests about something else (a drive,
// a chase) the way the game empties them, through its own requests, which
// TrafficControlSystem carries out in the next frame.
#pragma once

#include "host/ecs/World.h"
#include "host/math/Math.h"
#include "vehicles/traffic/TrafficComps.h"

namespace Kestrine::Testing {

// No more cars come; the cars traffic drives go back to the pool once out
// of view.
inline void StopNewTraffic(Host::Ecs::World& world) {
    world.GetPool<ChangeTrafficDensityComp>().Add(world.NewEntity()).Density = 0;
}

// And every car within `radius` of `centre` but the player's is unloaded at
// once: traffic's cars go back to the pool, parked ones are destroyed.
inline void EmptyTheLanes(Host::Ecs::World& world, const Host::Vector3& centre, float radius) {
    StopNewTraffic(world);
    ClearTrafficOnAreaComp& clear = world.GetPool<ClearTrafficOnAreaComp>().Add(world.NewEntity());
    clear.Center = centre;
    clear.Radius = radius;
    clear.Car = true;
}

} // namespace Kestrine::Testing
