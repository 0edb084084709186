// Turns every character with a chosen attack target towards it, on the ground plane.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class LookAtShootTargetSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _holders = nullptr;
};

} // namespace Kestrine
