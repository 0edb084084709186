// The damage of a hit floats above the hit character or car (never above
// the player), and number objects spawned since show their values.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Resources;
}

namespace Kestrine {

struct GameConfig;

class DamageNumbersSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _requests = nullptr;
    Host::Ecs::Filter* _pending = nullptr;
    GameConfig* _config = nullptr;
    Host::Resources* _resources = nullptr;
};

// Shows the values of number objects spawned later in the frame.
class VfxNumbersSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _pending = nullptr;
};

} // namespace Kestrine
