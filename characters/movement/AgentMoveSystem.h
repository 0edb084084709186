// Executes movement orders (AgentComp): characters without a navigation
// agent are turned and moved by their transform; those with one are handed
// the destination (the agent steers, root motion moves the body); sleeping
// characters have their agent switched off.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Time;
}

namespace Kestrine {

class AgentMoveSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _transformAgents = nullptr;
    Host::Ecs::Filter* _navAgents = nullptr;
    Host::Ecs::Filter* _sleepingNavAgents = nullptr;
    Host::Time* _time = nullptr;
};

} // namespace Kestrine
