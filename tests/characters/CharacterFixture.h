// A small live game for the character tests: an engine and its scene, a
// world and bus, a frame group of the systems under test driven by a
// behaviour's Update, the offered config, time and (on demand) content.
#pragma once

#include "characters/RegisterCharacters.h"
#include "core/ServiceLocator.h"
#include "core/bridge/CommonComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/config/GameConfig.h"
#include "core/events/EventBus.h"
#include "core/pooling/PoolingSystem.h"
#include "core/spawn/PrefabFactory.h"
#include "host/content/Resources.h"
#include "host/scene/Engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace Kestrine::Testing {

class GroupDriver : public Host::Behaviour {
public:
    Host::Ecs::Systems* Group = nullptr;
    void Update() override {
        if (Group) Group->Run();
    }
};

struct CharacterGame {
    Host::Engine engine;
    Host::Scene& scene = engine.GetScene();
    std::unique_ptr<Host::Ecs::World> world = std::make_unique<Host::Ecs::World>();
    EventBus bus{8, 8};
    GameConfig config;
    std::unique_ptr<Host::Ecs::Systems> systems;
    PrefabFactory* factory = nullptr;
    std::filesystem::path contentDir;
    Host::BehaviourRegistry behaviours;
    std::unique_ptr<Host::Resources> resources;
    double delta = 1.0 / 30.0;

    CharacterGame() {
        ServiceLocator::Clear();
        PoolingSystem::Clear();
        scene.SetRethrow(true);
        engine.Tasks().SetRethrow(true);
        factory = &scene.CreateObject("PrefabFactory").AddBehaviour<PrefabFactory>();
        factory->SetWorld(world.get());
        behaviours.Register<MonoEntity>("MonoEntity");
        RegisterCharacterBehaviours(behaviours);
    }
    ~CharacterGame() {
        systems.reset();
        PoolingSystem::Clear();
        ServiceLocator::Clear();
        if (!contentDir.empty()) std::filesystem::remove_all(contentDir);
    }
    // A content root in a temporary folder with the given files.
    void Content(std::initializer_list<std::pair<const char*, const char*>> files) {
        contentDir = std::filesystem::temp_directory_path() /
                     ("kestrine-characters-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        for (const auto& [path, text] : files) {
            std::filesystem::create_directories((contentDir / path).parent_path());
            std::ofstream(contentDir / path) << text;
        }
        resources = std::make_unique<Host::Resources>(scene, Host::ContentRoot(contentDir), behaviours);
    }
    template <class... S>
    void Group(std::function<void(Host::Ecs::Systems&)> offer = {}) {
        systems = std::make_unique<Host::Ecs::Systems>(*world);
        systems->SetRethrow(true);
        (systems->Add<S>(), ...);
        systems->Inject(engine.GetTime()).Inject(*factory).Inject(config).Inject(bus);
        if (resources) systems->Inject(*resources);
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
    template <class T>
    T& Add(Host::Ecs::Entity e) {
        return world->GetPool<T>().Add(e);
    }
    template <class T>
    T& Get(Host::Ecs::Entity e) {
        return world->GetPool<T>().Get(e);
    }
    template <class T>
    int Count() {
        return world->GetPool<T>().GetCount();
    }
    // An entity bound to a new scene object at a place.
    Host::Ecs::Entity Bound(const char* name, Host::Vector3 position = Host::Vector3(0.0f),
                            Host::Quaternion rotation = Host::IdentityQuaternion()) {
        Host::SceneObject& object = scene.CreateObject(name);
        object.GetTransform().SetPositionAndRotation(position, rotation);
        const Host::Ecs::Entity e = world->NewEntity();
        auto& link = Add<GameObjectComp>(e);
        link.GameObject = link.Transform = object.Handle();
        return e;
    }
    Host::SceneObject& ObjectOf(Host::Ecs::Entity e) { return *Get<GameObjectComp>(e).Transform; }
};

} // namespace Kestrine::Testing
