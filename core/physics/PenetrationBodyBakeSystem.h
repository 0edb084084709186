// Each frame: gives every penetration body its record (instance id, timer 0)
// once, and refreshes the record's velocity from the body.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class PenetrationBodyBakeSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::Filter* _filter = nullptr;
};

} // namespace Kestrine
