// Takes candidates off the holders' lists: those that left the detection
// sphere, died, caught fire or stopped being hostile (a forced target of the
// player stays), and every one when the player leaves battle mode. A dead
// holder loses its list.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class EventBus;

class AttackTargetLeaveSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _exits = nullptr;
    Host::Ecs::Filter* _holders = nullptr;
    Host::Ecs::Filter* _dead = nullptr;
    Host::Ecs::Filter* _burning = nullptr;
    Host::Ecs::Filter* _deadHolders = nullptr;
    EventBus* _bus = nullptr;
};

} // namespace Kestrine
