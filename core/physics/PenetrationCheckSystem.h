// Counts every penetration timer down by the frame's scaled delta time.
// Needs Host::Time offered to its group.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Time;
}

namespace Kestrine {

class PenetrationCheckSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::Filter* _filter = nullptr;
    Host::Time* _time = nullptr;
};

} // namespace Kestrine
