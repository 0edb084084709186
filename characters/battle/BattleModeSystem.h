// Battle mode of the player from his gun switches: a drawn weapon holds it,
// empty hands end it.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class EventBus;

class BattleModeSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    EventBus* _bus = nullptr;
};

} // namespace Kestrine
