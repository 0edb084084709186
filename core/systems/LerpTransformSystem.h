// Moves an object from StartPosition to EndPosition over LerpTime seconds; the end position is set
// exactly once, in the run that removes the request.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Time;
}

namespace Kestrine {

class LerpTransformSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::Filter* _filter = nullptr;
    Host::Time* _time = nullptr;
};

} // namespace Kestrine
