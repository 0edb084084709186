// Destructible props hit by anything that can destruct: voxel damage at
// the contact; the player's own body breaks only playerInteractable props.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

struct GameConfig;

class DestructibleCollisionSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    const GameConfig* _config = nullptr;
    Host::Ecs::Filter* _collisions = nullptr;
};

} // namespace Kestrine
