// Puts the player out of a car that has died (LeaveCarEvent; the car
// systems act on it).
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class EventBus;

class DeadSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _deadCars = nullptr;
    Host::Ecs::Filter* _seatedPlayers = nullptr;
    EventBus* _bus = nullptr;
};

} // namespace Kestrine
