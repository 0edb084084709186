// Pushes the object's rigid body once; without a body the request waits for one.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class AddForceSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::Filter* _filter = nullptr;
};

} // namespace Kestrine
