// The live game of the character tests: the shared live game with a bus, the
// offered config and (on demand) content.
#pragma once

#include "characters/RegisterCharacters.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/config/GameConfig.h"
#include "core/events/EventBus.h"
#include "host/content/Resources.h"
#include "tests/support/LiveGame.h"
#include "tests/support/TempContent.h"

#include <gtest/gtest.h>

#include <memory>

namespace Kestrine::Testing {

struct CharacterGame : LiveGame {
    EventBus bus{8, 8};
    GameConfig config;
    std::unique_ptr<ContentTest::TempContent> content;
    Host::BehaviourRegistry behaviours;
    std::unique_ptr<Host::Resources> resources;

    CharacterGame() : LiveGame(1.0 / 30.0) {
        behaviours.Register<MonoEntity>("MonoEntity");
        RegisterCharacterBehaviours(behaviours);
    }
    // The systems hold the members below; they go first.
    ~CharacterGame() { systems.reset(); }

    // A content root in a temporary folder with the given files.
    void Content(std::initializer_list<std::pair<const char*, const char*>> files) {
        content = std::make_unique<ContentTest::TempContent>();
        for (const auto& [path, text] : files) content->Write(path, text);
        resources = std::make_unique<Host::Resources>(scene, Host::ContentRoot(content->Root()), behaviours);
    }
    // The frame group, offered the config, the bus and any content as well.
    template <class... S>
    void Group(std::function<void(Host::Ecs::Systems&)> offer = {}) {
        LiveGame::Group<S...>([&](Host::Ecs::Systems& group) {
            group.Inject(config).Inject(bus);
            if (resources) group.Inject(*resources);
            if (offer) offer(group);
        });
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
