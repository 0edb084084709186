// Keeps an object on another transform's world position and/or rotation until that transform is gone.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class CopyTransformSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::Filter* _filter = nullptr;
};

} // namespace Kestrine
