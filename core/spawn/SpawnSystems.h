// The systems that begin and end entities: spawning requests, sleep marks,
// lifetimes, dependencies on other entities, and end-of-life requests;
// and the one-off request for the world template.
// Frame time comes from the Host::Time offered to the group.
#pragma once

#include "core/runner/EcsSystemsRegistry.h"
#include "host/ecs/Systems.h"

#include <vector>

namespace Host {
class Time;
}

namespace Kestrine {

class PrefabFactory;

// Serves SpawnPrefabComp (entities without SleepComp) through the offered
// PrefabFactory, else the scene configuration's one.
class SpawnSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::Filter* _requests = nullptr;
    bool _warnedNoFactory = false;
};

class SleepSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::Filter* _sleeping = nullptr;
    Host::Time* _time = nullptr;
};

class LifetimeSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::Filter* _lifetimes = nullptr;
    Host::Time* _time = nullptr;
};

class DestroyOnDeleteSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::Filter* _dependents = nullptr;
};

// Ends entities with DestroyComp: the scene object goes back to its pool or
// is destroyed, the entity is deleted.
// Each deleted entity is then handed to the end handlers the subsystems
// registered (its removal from every gun holder's candidate targets).
class DestroySystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    DestroySystem() = default;
    explicit DestroySystem(std::vector<EcsEntityEndHandler> endHandlers) : _endHandlers(std::move(endHandlers)) {}
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::Filter* _ending = nullptr;
    Host::Time* _time = nullptr;
    std::vector<EcsEntityEndHandler> _endHandlers;
};

// Asks, at initialisation, for the game configuration's world template to
// be spawned. Not part of the frame order.
class CreateWorldSystem final : public Host::Ecs::IInitSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
};

} // namespace Kestrine
