// Plays a holder's muzzle effects when an animation event asks for them.
// A holder whose gun has no effects list (or who holds no gun model) keeps
// its request.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

// The request on a gun holder to play its gun's muzzle effects.
struct WeaponVfxComp {};

class WeaponVfxSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _requests = nullptr;
};

} // namespace Kestrine
