// Objects marked DisableByDistanceComp are active only while they are
// nearer the player than GameConfig.optimizeDistance (3D, strictly: one
// exactly that far is off). Without a player nothing changes.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

struct GameConfig;

class DisableByDistanceSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _marked = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    const GameConfig* _config = nullptr;
};

} // namespace Kestrine
