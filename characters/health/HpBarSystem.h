// World-space health bars: a requested bar (HpBarUpdateComp) shows the
// health fraction at full alpha for HpBarComp.showTime seconds after its
// last refresh, then fades (at once without a canvas group) and ends the
// request; a bar without a request is off; a dead character's bar fades.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Time;
}

namespace Kestrine {

class HpBarSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    // health / maxHealth, 0 for a maximum of 0 or below.
    static float Fraction(float health, float maxHealth);

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _shown = nullptr;
    Host::Ecs::Filter* _idle = nullptr;
    Host::Ecs::Filter* _dead = nullptr;
    Host::Time* _time = nullptr;
};

} // namespace Kestrine
