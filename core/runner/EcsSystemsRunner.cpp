/*
 * Builds a frame group and a physics group of systems from the order tables, ticks them, and takes
 * them down with the world and the event bus. StartUp keeps both groups in locals until each has
 * initialised, then stores them in the members. RunFrame and RunPhysicsStep test those members, so
 * they do nothing before a successful start or after Teardown.
 */
#include "core/runner/EcsSystemsRunner.h"

#include "core/events/EventBus.h"
#include "core/runner/ServiceLocator.h"
#include "host/log/Log.h"

namespace Kestrine {

void EcsBuildGroup(Host::Ecs::Systems& systems, const std::vector<EcsFrameOrderEntry>& table,
                   const EcsSystemsRegistry& registry, EcsBuildContext& context) {
    // The factories reach the registry through the context, so it is set before the first one is
    // called.
    context.Registry = &registry;
    for (const EcsFrameOrderEntry& entry : table)
        if (const EcsSystemFactory* factory = registry.Find(entry.Name)) systems.Add((*factory)(context), entry.Name);
}

std::string EcsUnbuiltEntries(const std::vector<EcsFrameOrderEntry>& table, const EcsSystemsRegistry& registry) {
    std::string line;
    int positions = 0, empty = 0;
    for (const EcsFrameOrderEntry& entry : table) {
        positions += entry.Position > 0 ? 1 : 0;
        if (registry.Has(entry.Name)) continue;
        empty += entry.Position > 0 ? 1 : 0;
        // With entries 0 Cleaner, 1 Move and 2 Fire, and Move alone registered, the result is "1
        // of 2 positions not built yet: Cleaner, 2 Fire": an entry at position 0 is listed but not
        // counted.
        line += (line.empty() ? "" : ", ") +
                (entry.Position > 0 ? std::to_string(entry.Position) + " " + entry.Name : entry.Name);
    }
    if (line.empty()) return line;
    return std::to_string(empty) + " of " + std::to_string(positions) + " positions not built yet: " + line;
}

void EcsSystemsRunner::StartUp(const EcsFrameOrder& order, const EcsSystemsRegistry& registry) {
    auto* world = ServiceLocator::Get<Host::Ecs::World>();
    auto* bus = ServiceLocator::Get<EventBus>();
    // Get already throws for a type that was not registered; this catches one registered as null.
    if (world == nullptr || bus == nullptr) throw std::logic_error("EcsSystemsRunner: no entity world or event bus");
    EcsBuildContext context{*world, *bus};

    _worldListeners = order.WorldListeners;
    for (auto& listener : _worldListeners) listener(world);

    auto systems = std::make_unique<Host::Ecs::Systems>(*world);
    systems->SetRethrow(_rethrow);
    EcsBuildGroup(*systems, order.Frame, registry, context);
    if (std::string unbuilt = EcsUnbuiltEntries(order.Frame, registry); !unbuilt.empty())
        Host::Log::Debug("Frame order: " + unbuilt);
    // Offers come before Init because systems look up offered objects there, as SleepSystem does
    // with Host::Time.
    for (const EcsOffer& offer : order.FrameOffers) offer(*systems);
    systems->Init();

    auto physics = std::make_unique<Host::Ecs::Systems>(*world);
    physics->SetRethrow(_rethrow);
    EcsBuildGroup(*physics, order.Physics, registry, context);
    for (const EcsOffer& offer : order.PhysicsOffers) offer(*physics);
    physics->Init();

    // A throw above skips these lines, so IsStarted stays false and the locals free the groups.
    _world = world;
    _eventBus = bus;
    _systems = std::move(systems);
    _physicsSystems = std::move(physics);
    for (const auto& after : order.AfterStartUp) after();
}

void EcsSystemsRunner::RunFrame() {
    if (_systems) _systems->Run();
}

void EcsSystemsRunner::RunPhysicsStep() {
    if (_physicsSystems) _physicsSystems->Run();
}

void EcsSystemsRunner::Teardown() {
    // The groups go first, while the world and the bus they were built on still exist. Each
    // pointer is cleared after use, so a second call skips these blocks.
    if (_systems) {
        _systems->Destroy();
        _systems.reset();
    }
    if (_physicsSystems) {
        _physicsSystems->Destroy();
        _physicsSystems.reset();
    }
    if (_world) {
        _world->Destroy();
        _world = nullptr;
    }
    if (_eventBus) {
        _eventBus->Destroy();
        _eventBus = nullptr;
    }
    for (auto& listener : _worldListeners) listener(nullptr);
    _worldListeners.clear();
    ServiceLocator::Clear();
}

void EcsSystemsRunner::SetRethrow(bool rethrow) {
    // Kept for groups that StartUp builds later; groups that already exist are told at once.
    _rethrow = rethrow;
    if (_systems) _systems->SetRethrow(rethrow);
    if (_physicsSystems) _physicsSystems->SetRethrow(rethrow);
}

} // namespace Kestrine
