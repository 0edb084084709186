// Switches an entity's blink on or off when a quest asks for it.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class ObjectHightlightSysytem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _enables = nullptr;
    Host::Ecs::Filter* _disables = nullptr;
};

} // namespace Kestrine
