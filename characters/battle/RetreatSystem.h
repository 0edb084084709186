// A reloading fighter runs to its next cover point and fights again once
// there.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class RetreatSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr float kSpeed = 2.0f;

    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    int RetreatCount() const { return _retreats; }

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _beginning = nullptr;
    Host::Ecs::Filter* _retreating = nullptr;
    int _retreats = 0;
};

} // namespace Kestrine
