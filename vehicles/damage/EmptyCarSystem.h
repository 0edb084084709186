// Turns a car marked EmptyCarComp into a parked empty car: out of
// traffic for good, no crew, standing on the wheel colliders.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class EmptyCarSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _cars = nullptr;
};

} // namespace Kestrine
