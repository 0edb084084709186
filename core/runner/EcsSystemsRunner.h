// The game's main loop: one group of systems run every frame and a small one
// every physics step, built from the frame table, until teardown.
//
// A system that throws is logged by its group, which goes on with the next
// one, so the end-of-frame dispatch, deletion and cleaners always run
// (SetRethrow(true) lets tests see the exception).
#pragma once

#include "core/runner/EcsFrameOrder.h"
#include "core/runner/EcsSystemsRegistry.h"
#include "host/ecs/Systems.h"

#include <memory>
#include <string>

namespace Kestrine {

class EventBus;

class EcsSystemsRunner {
public:
    static constexpr const char* kObjectName = "[ECS Systems]";

    EcsSystemsRunner() = default;
    virtual ~EcsSystemsRunner() = default;

    // Takes the world and the bus from the service registry, builds both
    // groups from the tables, offers the objects, initialises. Throws (and
    // leaves the runner not started) when a step fails.
    void StartUp(const EcsFrameOrder& order, const EcsSystemsRegistry& registry);
    bool IsStarted() const { return _systems != nullptr; }

    void RunFrame();
    void RunPhysicsStep();
    // Destroys the frame group (reverse order), the physics group, the world
    // and the bus, tells the world listeners, and empties the registry.
    void Teardown();

    void SetRethrow(bool rethrow);
    Host::Ecs::Systems* GetSystems() const { return _systems.get(); }
    Host::Ecs::Systems* GetPhysicsSystems() const { return _physicsSystems.get(); }

private:
    Host::Ecs::World* _world = nullptr;
    EventBus* _eventBus = nullptr;
    std::unique_ptr<Host::Ecs::Systems> _systems;
    std::unique_ptr<Host::Ecs::Systems> _physicsSystems;
    std::vector<std::function<void(Host::Ecs::World*)>> _worldListeners;
    bool _rethrow = false;
};

// Adds the registered entries of `table` to `systems`, in table order, each
// under its table name; entries nobody registered are left out.
void EcsBuildGroup(Host::Ecs::Systems& systems, const std::vector<EcsFrameOrderEntry>& table,
                   const EcsSystemsRegistry& registry, EcsBuildContext& context);

// The entries of `table` that nobody registered, as one line: "N Name" for
// a gameplay position, the name alone for a framework entry; empty when
// every entry is built. Start-up logs it once at debug level.
std::string EcsUnbuiltEntries(const std::vector<EcsFrameOrderEntry>& table, const EcsSystemsRegistry& registry);

} // namespace Kestrine
