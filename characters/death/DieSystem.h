// The dying step: runs a character's or car's die actions, lights a dead
// car's wreck effect, stops a follower (unless a stop is already asked),
// and turns the dying mark into the permanent DeadComp.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class DieSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _dying = nullptr;
};

} // namespace Kestrine
