// Walks pedestrians along the waypoint graph: a character entering a
// waypoint's trigger is sent to one of its next points (a fleeing one to
// the branch most directly away from the player); NeedsClosestWayPoint
// sends a character to the nearest waypoint.
#pragma once

#include "host/ecs/Systems.h"

#include <functional>
#include <random>

namespace Kestrine {

class WayPointSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    WayPointSystem();
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    // Tests script the choice: a uniform index in [0, count).
    void SetRandom(std::function<int(int count)> random) { _random = std::move(random); }

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _enters = nullptr;
    Host::Ecs::Filter* _closest = nullptr;
    Host::Ecs::Filter* _wayPoints = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    std::function<int(int)> _random;
    std::mt19937 _generator;
};

} // namespace Kestrine
