// Walks pedestrians along the waypoint graph: a character entering a
// waypoint's trigger is sent to one of its next points (a fleeing one to
// the branch most directly away from the player); NeedsClosestWayPoint
// sends a character to the nearest waypoint.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class IRandom;
}

namespace Kestrine {

class WayPointSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _enters = nullptr;
    Host::Ecs::Filter* _closest = nullptr;
    Host::Ecs::Filter* _wayPoints = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    Host::IRandom* _random = nullptr; // the choice among a waypoint's next points
};

} // namespace Kestrine
