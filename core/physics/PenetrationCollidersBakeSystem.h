// Bakes each new penetration collider once: its instance id and effective
// settings (its own when overrideGlobal, else DestructiblesConfig's), and
// flags the collider so its contacts reach the contact hook.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

struct GameConfig;

class PenetrationCollidersBakeSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::Filter* _filter = nullptr;
    const GameConfig* _config = nullptr;
};

} // namespace Kestrine
