// The game-side destruction systems:
// - ApplyDestructionSystem turns every ApplyDestructionComp into voxel damage
//   by the target's kind (fracture object, car body, destructible prop) and
//   removes it;
// - DestructionsRecoverSystem restores hit fracture objects once their
//   recovery time has passed and the player is far enough away;
// - FractureCollisionSystem makes requests from collisions of fracture
//   destructor bodies with fracture objects, and installs the game's pooled
//   fragment factory when the systems start; each request it makes also
//   scares the bystanders around the hit.
#pragma once

#include "host/ecs/Systems.h"
#include "host/render/RenderStage.h"
#include "voxels/destruction/DestructableVoxels.h"

#include <memory>

namespace Host {
class Resources;
class Time;
} // namespace Host

namespace Kestrine {

struct GameConfig;
class CustomFractureFactory;

class ApplyDestructionSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    void MakeDamage(VoxelEngine::DestructableVoxels* voxels, const Host::Vector3& point, float radius);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _filter = nullptr;
    const GameConfig* _config = nullptr;
    Host::Resources* _resources = nullptr;
};

class DestructionsRecoverSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::Filter* _recovering = nullptr;
    Host::Ecs::Filter* _ignored = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    const GameConfig* _config = nullptr;
    Host::Time* _time = nullptr;
};

class FractureCollisionSystem final : public Host::Ecs::IInitSystem,
                                      public Host::Ecs::IRunSystem,
                                      public Host::Ecs::IDestroySystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;
    void Destroy(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _collisions = nullptr;
    const GameConfig* _config = nullptr;
    Host::Time* _time = nullptr;
    std::shared_ptr<CustomFractureFactory> _factory;
};

} // namespace Kestrine
