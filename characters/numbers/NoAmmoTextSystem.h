// A dry gun shows its text at the player, following him.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Resources;
}

namespace Kestrine {

class EventBus;
struct GameConfig;

class NoAmmoTextSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    GameConfig* _config = nullptr;
    EventBus* _bus = nullptr;
    Host::Resources* _resources = nullptr;
};

} // namespace Kestrine
