// A live game for the police tests: the police and wanted systems in their
// frame order over a small world, with a config of four levels whose cones
// and scores tell which entry was read. Units and the player are scene
// objects tied to entities as the bridge ties them.
#pragma once

#include "characters/movement/MovementComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerComp.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/scene/SceneObject.h"
#include "tests/support/LiveGame.h"

#include <vector>

namespace Kestrine::Testing {

inline GameConfig MakePoliceConfig() {
    GameConfig config;
    PoliceConfig& police = config.policeConfig;
    police.wantedConfigsByStars = {WantedConfig{0, 2, 3, 1.0f}, WantedConfig{100, 5, 10, 0.9f},
                                   WantedConfig{300, 7, 15, 0.8f}, WantedConfig{700, 9, 20, 0.7f}};
    WantedScores scores;
    for (CrimeConfig* crime : {&scores.npcKill, &scores.policeNpcKill, &scores.carAttack, &scores.policeCarAttack,
                               &scores.carSteal, &scores.rob, &scores.npcAttack, &scores.policeNpcAttack,
                               &scores.policeNpcAttackCar, &scores.policeCarAttackCar})
        *crime = CrimeConfig{8, 10, 40, 0};
    police.wantedScoresByStar.assign(PoliceStarLevels, scores);
    // Officers see 10 m wide 45 degrees at level 0, growing by 2 m a level;
    // cars 20 m and 30 degrees, growing by 4 m.
    for (int level = 0; level < PoliceStarLevels; ++level) {
        police.manVisorConfigsByStar.push_back(VisorConfig{10.0f + 2.0f * level, 45});
        police.carVisorConfigsByStar.push_back(VisorConfig{20.0f + 4.0f * level, 30});
    }
    police.mergeNoiseRadius = 5;
    police.spawnLimit = 0;
    return config;
}

struct PoliceGame : LiveGame {
    GameConfig config = MakePoliceConfig();
    EventBus bus{8, 8};
    Host::Ecs::Entity player{};

    explicit PoliceGame(double frameDelta = 1.0 / 32) : LiveGame(frameDelta) {}

    template <class... S>
    void Start(const std::function<void(Host::Ecs::Systems&)>& offer = {}) {
        Group<S...>([&](Host::Ecs::Systems& s) {
            s.Inject(config).Inject(bus);
            if (offer) offer(s);
        });
        player = Placed("Player", {0, 0, 0});
        world->GetPool<PlayerComp>().Add(player);
        world->GetPool<HumanComp>().Add(player);
    }
    // An object at `at` facing along +z turned by `yaw` degrees, tied to a new entity.
    Host::Ecs::Entity Placed(const char* name, const Host::Vector3& at, float yaw = 0) {
        Host::SceneObject& object = scene.CreateObject(name);
        object.GetTransform().SetPosition(at);
        object.GetTransform().SetEulerAngles({0, yaw, 0});
        const Host::Ecs::Entity e = world->NewEntity();
        GameObjectComp& link = world->GetPool<GameObjectComp>().Add(e);
        link.GameObject = link.Transform = object.Handle();
        return e;
    }
    Host::Ecs::Entity Officer(const Host::Vector3& at, float yaw = 0) {
        const Host::Ecs::Entity e = Placed("Officer", at, yaw);
        world->GetPool<PoliceUnitComp>().Add(e);
        world->GetPool<PoliceVisorComp>().Add(e);
        world->GetPool<HumanComp>().Add(e);
        world->GetPool<FractionComp>().Add(e).fraction = Fraction::Police;
        return e;
    }
    Host::Ecs::Entity PoliceCar(const Host::Vector3& at, float yaw = 0) {
        const Host::Ecs::Entity e = Placed("Police car", at, yaw);
        world->GetPool<PoliceUnitComp>().Add(e);
        world->GetPool<PoliceVisorComp>().Add(e);
        world->GetPool<CarComp>().Add(e);
        return e;
    }
    Host::SceneObject& ObjectOf(Host::Ecs::Entity e) {
        return *world->GetPool<GameObjectComp>().Get(e).GameObject.Get();
    }
    void MoveTo(Host::Ecs::Entity e, const Host::Vector3& at) { ObjectOf(e).GetTransform().SetPosition(at); }
    PoliceUnitComp& Unit(Host::Ecs::Entity e) { return world->GetPool<PoliceUnitComp>().Get(e); }
    template <class T>
    int Count() {
        return world->GetFilter<Host::Ecs::Inc<T>>().GetEntitiesCount();
    }
    template <class T>
    std::vector<T> All() {
        std::vector<T> out;
        auto& pool = world->GetPool<T>();
        for (Host::Ecs::Entity e : world->GetFilter<Host::Ecs::Inc<T>>()) out.push_back(pool.Get(e));
        return out;
    }
};

} // namespace Kestrine::Testing
