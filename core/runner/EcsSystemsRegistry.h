// Factories of the frame's systems by name. Each subsystem registers its
// systems (and the cleaners of its one-frame components) in its
// Register<Subsystem>.cpp; the runner instantiates them in the order of the
// frame table (EcsFrameOrder), leaving out names nobody registered.
//
// A subsystem whose components keep references to other entities also
// registers here what must happen when an entity is ended by DestroySystem
// (the core cannot see those components).
#pragma once

#include "host/ecs/Systems.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Kestrine {

class EventBus;
class EcsSystemsRegistry;

// What a factory may need beyond a default constructor.
struct EcsBuildContext {
    Host::Ecs::World& World;
    EventBus& Bus;
    const EcsSystemsRegistry* Registry = nullptr; // set by EcsBuildGroup
};

using EcsSystemFactory = std::function<std::unique_ptr<Host::Ecs::ISystem>(EcsBuildContext&)>;

// Told of every entity DestroySystem has deleted, by its packed reference.
using EcsEntityEndHandler = std::function<void(Host::Ecs::World&, const Host::Ecs::PackedEntity& ended)>;

// The table name of the cleaner of component T: "Cleaner<T>".
template <class T>
std::string EcsCleanerName() {
    return "Cleaner<" + Host::Ecs::ShortTypeName<T>() + ">";
}

class EcsSystemsRegistry {
public:
    // Throws when the name is already registered.
    void Add(std::string name, EcsSystemFactory factory);
    // A default-constructed system under its class name.
    template <class T>
    void Add() {
        Add(Host::Ecs::ShortTypeName<T>(), [](EcsBuildContext&) { return std::make_unique<T>(); });
    }
    template <class T>
    void AddCleaner() {
        Add(EcsCleanerName<T>(), [](EcsBuildContext&) { return std::make_unique<Host::Ecs::Cleaner<T>>(); });
    }

    void AddEntityEndHandler(EcsEntityEndHandler handler) { _endHandlers.push_back(std::move(handler)); }
    const std::vector<EcsEntityEndHandler>& EntityEndHandlers() const { return _endHandlers; }

    const EcsSystemFactory* Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    int GetCount() const { return static_cast<int>(_factories.size()); }

private:
    std::map<std::string, EcsSystemFactory, std::less<>> _factories;
    std::vector<EcsEntityEndHandler> _endHandlers;
};

} // namespace Kestrine
