// Carries out the traffic requests left as components, in this order:
// density, car waypoints by names (kept until the package takes them),
// switching waypoints off in an area, switching everything back on, and
// clearing an area of cars, people and spawners. Pedestrian waypoints are
// the game's own (WayPointComp). All "within a radius" tests include the
// boundary.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class TrafficSimulation;
}

namespace Kestrine {

class TrafficControlSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::TrafficSimulation* Traffic() const;
    void ClearArea(const struct ClearTrafficOnAreaComp& request);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _worlds = nullptr;
    Host::Ecs::Filter* _density = nullptr;
    Host::Ecs::Filter* _byNames = nullptr;
    Host::Ecs::Filter* _disableArea = nullptr;
    Host::Ecs::Filter* _enableAll = nullptr;
    Host::Ecs::Filter* _clearArea = nullptr;
    Host::Ecs::Filter* _wayPoints = nullptr;
    Host::Ecs::Filter* _disabledSpawners = nullptr;
    Host::Ecs::Filter* _spawners = nullptr;
    Host::Ecs::Filter* _cars = nullptr;
    Host::Ecs::Filter* _people = nullptr;
    Host::Ecs::Filter* _playersInCars = nullptr;
};

} // namespace Kestrine
