// The sequence of a destroyed car: on its first frame the explosion, a
// camera shake, the blast request, traffic let go, the burnt look and a
// loose wreck; after carExplodedVfxDelay the disappear effect and, two
// seconds later, the hand-over to unloading. The late steps run in a routine
// that holds only generation-checked handles and checks them at every step,
// so a car destroyed or reused meanwhile is never touched.
#pragma once

#include "host/ecs/Systems.h"
#include "host/render/Material.h"
#include "host/tasks/Routine.h"
#include "host/traffic/TrafficControl.h"

namespace Host {
class Time;
}

namespace Kestrine {

struct CarComp;
struct GameConfig;
struct GameObjectComp;

class DeadCarVfxSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    // Scaled seconds between the disappear effect and the unload.
    static constexpr double DisappearTime = 2.0;

    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    // The disappearance, on copies of the car's records taken when it starts.
    static Host::Routine Disappear(Host::Ecs::PackedEntityWithWorld car, CarComp carComp, GameObjectComp object);

private:
    void Explode(Host::Ecs::Entity e, CarComp& car);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _wrecks = nullptr;
    const GameConfig* _config = nullptr;
    const Host::Time* _time = nullptr;
    Host::TrafficControl* _traffic = nullptr;
    Host::StillTraffic _stillTraffic;
    Host::MaterialPtr _destroyedMaterial;
};

} // namespace Kestrine
