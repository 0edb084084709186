// Asks for the very first player at start: a Resurrect request served by a
// spawn point, and a request to clear the new-item marks.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class CreatePlayerSystem final : public Host::Ecs::IInitSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
};

} // namespace Kestrine
