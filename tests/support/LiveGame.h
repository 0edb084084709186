// A small live game for the game tests: an engine and its scene, a world, a
// frame group of the systems under test driven by a behaviour's Update, a
// prefab factory and a scripted random source (queue draws on `random`). Services and pools are cleared on both sides
// of a game.
#pragma once

#include "core/pooling/PoolingSystem.h"
#include "core/runner/ServiceLocator.h"
#include "core/spawn/PrefabFactory.h"
#include "host/random/ScriptedRandom.h"
#include "host/scene/Engine.h"

#include <functional>
#include <memory>

namespace Kestrine::Testing {

class GroupDriver : public Host::Behaviour {
public:
    Host::Ecs::Systems* Group = nullptr;
    void Update() override {
        if (Group) Group->Run();
    }
};

struct LiveGame {
    Host::Engine engine;
    Host::Scene& scene = engine.GetScene();
    std::unique_ptr<Host::Ecs::World> world = std::make_unique<Host::Ecs::World>();
    std::unique_ptr<Host::Ecs::Systems> systems;
    PrefabFactory* factory = nullptr;
    Host::ScriptedRandom random;
    double delta;

    explicit LiveGame(double frameDelta) : delta(frameDelta) {
        ServiceLocator::Clear();
        PoolingSystem::Clear();
        scene.SetRethrow(true);
        engine.Tasks().SetRethrow(true);
        factory = &scene.CreateObject("PrefabFactory").AddBehaviour<PrefabFactory>();
        factory->SetWorld(world.get());
    }
    ~LiveGame() {
        systems.reset();
        PoolingSystem::Clear();
        ServiceLocator::Clear();
    }
    LiveGame(const LiveGame&) = delete;
    LiveGame& operator=(const LiveGame&) = delete;

    // Builds the frame group from system types, in order; `offer` injects
    // more before the group's Init.
    template <class... S>
    void Group(const std::function<void(Host::Ecs::Systems&)>& offer = {}) {
        systems = std::make_unique<Host::Ecs::Systems>(*world);
        systems->SetRethrow(true);
        (systems->Add<S>(), ...);
        systems->Inject(engine.GetTime()).Inject(*factory).Inject<Host::IRandom>(random);
        if (offer) offer(*systems);
        systems->Init();
        scene.CreateObject("[ECS Systems]").AddBehaviour<GroupDriver>().Group = systems.get();
    }
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) engine.RunFrame(delta);
    }
    template <class T>
    bool Has(Host::Ecs::Entity e) {
        return world->IsEntityAlive(e) && world->GetPool<T>().Has(e);
    }
};

} // namespace Kestrine::Testing
