// A small live game for the bridge tests: an engine and its scene, a world,
// a frame group driven by a behaviour's Update, and a factory.
#pragma once

#include "core/ServiceLocator.h"
#include "core/bridge/CoreLinks.h"
#include "core/bridge/MonoEntity.h"
#include "core/pooling/PoolingSystem.h"
#include "core/spawn/PrefabFactory.h"
#include "core/spawn/SpawnSystems.h"
#include "host/scene/Engine.h"

#include <memory>

namespace Kestrine::Testing {

class GroupDriver : public Host::Behaviour {
public:
    Host::Ecs::Systems* Group = nullptr;
    void Update() override {
        if (Group) Group->Run();
    }
};

struct Game {
    Host::Engine engine;
    Host::Scene& scene = engine.GetScene();
    std::unique_ptr<Host::Ecs::World> world = std::make_unique<Host::Ecs::World>();
    std::unique_ptr<Host::Ecs::Systems> systems;
    PrefabFactory* factory = nullptr;
    double delta = 0.25;

    Game() {
        ServiceLocator::Clear();
        PoolingSystem::Clear();
        scene.SetRethrow(true);
        engine.Tasks().SetRethrow(true);
        factory = &scene.CreateObject("PrefabFactory").AddBehaviour<PrefabFactory>();
        factory->SetWorld(world.get());
    }
    ~Game() {
        PoolingSystem::Clear();
        ServiceLocator::Clear();
    }
    // Builds the frame group from system types, in order.
    template <class... S>
    void Group() {
        systems = std::make_unique<Host::Ecs::Systems>(*world);
        systems->SetRethrow(true);
        (systems->Add<S>(), ...);
        systems->Inject(engine.GetTime()).Inject(*factory);
        systems->Init();
        scene.CreateObject("[ECS Systems]").AddBehaviour<GroupDriver>().Group = systems.get();
    }
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) engine.RunFrame(delta);
    }
    void RegisterWorld() { ServiceLocator::Reg<Host::Ecs::World>(world.get()); }

    // A template with a MonoEntity and a health link.
    Host::SceneObject& Template(const char* name, float health, bool autoMake = false) {
        Host::SceneObject& prefab = scene.CreateTemplate(name);
        prefab.AddBehaviour<MonoEntity>().autoMake = autoMake;
        auto& link = prefab.AddBehaviour<HealthLink>();
        link.value.maxHealth = link.value.health = health;
        return prefab;
    }
    template <class T>
    bool Has(Host::Ecs::Entity e) {
        return world->IsEntityAlive(e) && world->GetPool<T>().Has(e);
    }
};

} // namespace Kestrine::Testing
