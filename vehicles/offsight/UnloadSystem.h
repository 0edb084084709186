// Takes unloaded cars and people out of the world. A car whose traffic
// vehicle is gone is destroyed; one still in traffic is reset (whole,
// unburnt, in the game's car material, locked as its template made it, out
// of AI hands) and handed back
// to the traffic pool; one already put away waits. A person is destroyed.
#pragma once

#include "host/ecs/Systems.h"
#include "host/render/Material.h"

namespace Host {
class TrafficControl;
}

namespace Kestrine {

class UnloadSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    void Reset(Host::Ecs::Entity car);

    Host::Ecs::World* _world = nullptr;
    Host::TrafficControl* _traffic = nullptr;
    Host::Ecs::Filter* _cars = nullptr;
    Host::Ecs::Filter* _people = nullptr;
    Host::MaterialPtr _carMaterial; // GameConfig.carMaterial, made once; none leaves the body as it is
};

} // namespace Kestrine
