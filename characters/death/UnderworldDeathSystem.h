// Whatever falls out of the world: a living thing below KillLevel dies at
// the next death check (cars are also blocked for good); the player instead
// is re-made after DestroyDelay seconds at the nearest point of the
// navigation mesh (with no mesh, at the first spawn point that serves
// resurrection). Health objects that are neither cars nor characters are
// destroyed below DestroyLevel.
#pragma once

#include "host/ecs/Systems.h"
#include "host/math/Math.h"

namespace Host {
class SceneObject;
}

namespace Kestrine {

class EventBus;

class UnderworldDeathSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr float KillLevel = -4.5f;
    static constexpr float DestroyLevel = -50.0f;
    static constexpr float DestroyDelay = 2.0f;

    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    void Fell(Host::Ecs::Entity player, const Host::SceneObject& object);
    bool ResurrectPoint(const Host::SceneObject& object, Host::Vector3& point);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _living = nullptr;
    Host::Ecs::Filter* _falling = nullptr;
    Host::Ecs::Filter* _spawnPoints = nullptr;
    EventBus* _bus = nullptr;
    bool _warned = false;
};

} // namespace Kestrine
