// Counts ChangeLayerComp.Time down and then moves the object (not its children) to Layer.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Time;
}

namespace Kestrine {

class ChangeLayerSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::Filter* _filter = nullptr;
    Host::Time* _time = nullptr;
};

} // namespace Kestrine
