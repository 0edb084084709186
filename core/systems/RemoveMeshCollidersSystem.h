// Destroys the mesh colliders of an object and its active descendants, once.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class RemoveMeshCollidersSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::Filter* _filter = nullptr;
};

} // namespace Kestrine
