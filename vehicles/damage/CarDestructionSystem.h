// Collision damage between cars, and cars hitting voxel fracture pieces:
// voxel damage on the car, and health loss when it has health.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class EventBus;
struct GameConfig;
struct OnCollisionEnterEvent;

class CarDestructionSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    const GameConfig* _config = nullptr;
    EventBus* _bus = nullptr;
    Host::Ecs::Filter* _collisions = nullptr;
    Host::Ecs::Filter* _drivers = nullptr;
    void Damage(Host::Ecs::Entity car, Host::Ecs::Entity dealer, Host::Ecs::Entity player, Host::Ecs::Entity playerCar,
                const OnCollisionEnterEvent& event);
};

} // namespace Kestrine
