// Sets the object's local scale once and drops the request.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class ChangeTransformSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::Filter* _filter = nullptr;
};

} // namespace Kestrine
