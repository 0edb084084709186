// Pushes the object's rigid body with a continuous force; the request is dropped either way.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class ImpactSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::Filter* _filter = nullptr;
};

} // namespace Kestrine
