// At start-up: asks for the saved world-object states to load.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class LoadSavedDataSystem final : public Host::Ecs::IInitSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
};

} // namespace Kestrine
