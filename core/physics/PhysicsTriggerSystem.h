// Wakes destructible props inside marked trigger zones and freezes them
// again when they have left every zone: all enter events of the frame
// first, then all exit events, counting zones in PhysicsCounterComp.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class PhysicsTriggerSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::Filter* _enters = nullptr;
    Host::Ecs::Filter* _exits = nullptr;
};

} // namespace Kestrine
