// Counts down the pauses between shots and the reloads, in scaled time.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Time;
}

namespace Kestrine {

class GunDelaySystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _delays = nullptr;
    Host::Ecs::Filter* _reloads = nullptr;
    Host::Time* _time = nullptr;
};

} // namespace Kestrine
