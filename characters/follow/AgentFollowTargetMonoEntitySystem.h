// Resolves a follow target authored as a scene reference once its entity
// is made; drops it when the reference is gone.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class AgentFollowTargetMonoEntitySystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _pending = nullptr;
};

} // namespace Kestrine
