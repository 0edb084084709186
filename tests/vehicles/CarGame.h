// A small live game for the car-in-play tests: real physics and its event
// bridge, the player's saved record in a memory store, and cars and people
// made the way the content makes them (links on an object, copied into the
// entity by its MonoEntity), with the collision checkers on their colliders.
#pragma once

#include "characters/input/InputComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CharacterLinks.h"
#include "core/bridge/ColliderMonoEntity.h"
#include "core/bridge/CoreLinks.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerComp.h"
#include "core/data/PlayerSaveData.h"
#include "core/data/PlayerService.h"
#include "core/events/EventBus.h"
#include "core/physics/EcsPhysicsEvents.h"
#include "core/physics/OnCollisionEnterChecker.h"
#include "core/physics/OnCollisionExitChecker.h"
#include "core/physics/PhysicsEventComps.h"
#include "core/physics/PhysicsLinks.h"
#include "core/runner/ServiceLocator.h"
#include "core/systems/CommonLinks.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/CapsuleCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/prefs/Prefs.h"
#include "host/traffic/TrafficVehicle.h"
#include "tests/support/LiveGame.h"
#include "vehicles/car/CarDamageComps.h"
#include "vehicles/car/CarLinks.h"
#include "vehicles/car/PlayerCar.h"

#include <functional>
#include <memory>
#include <string>

namespace Kestrine::Testing {

// Adds physics, event bus, config and saved record to the LiveGame base, whose world, scene and
// systems it uses. A test makes its cars and people, starts the systems with Group, then sets the
// stick and runs frames. The world is published through ServiceLocator and a static pointer, so
// only one game may live at a time. Member order matters: prefs comes before the saveData that
// stores into it and so is destroyed after it.
struct CarGame : LiveGame {
    Host::PhysicsScene physics{engine};
    EventBus bus{8, 8};
    GameConfig config;
    std::unique_ptr<Host::Prefs> prefs = Host::Prefs::Open(":memory:");
    PlayerSaveData saveData;
    PlayerService playerService{saveData};

    // Frames last 1/30 s, so the actIntentionTime of 0.5 s below takes 15 frames.
    CarGame() : LiveGame(1.0 / 30.0) {
        ServiceLocator::Reg<Host::Ecs::World>(world.get());
        EcsPhysicsEvents::EcsWorld = world.get();
        // The store is set first, so that Init already finds the memory store in place.
        saveData.UseStore(*prefs);
        saveData.Init("test.");
        // The exit test looks this layer up by name for its walls.
        physics.World().Layers().SetName(18, "Buildings");
        PlayerConfig& player = config.playerConfig;
        player.visConeAngle = 35;
        player.keepConeAngle = 60;
        player.visConeDistance = 4;
        player.actIntentionTime = 0.5f;
        player.actRadius = 3;
        LevelData level;
        level.carTheftSpeedMult = 1;
        // In the theft tests a draw of 0.1 succeeds against this 0.6 and a draw of 0.9 fails.
        level.carTheftProbability = 0.6f;
        player.levelDatas = {level};
        config.carTheftResetDistance = 3;
        config.carTheftBlockTime = 1;
        config.carTheftFailBlockTime = 3;
        config.carHitSpeedLimit = 6;
        config.carFlipTime = 1;
        config.carFireTime = 1;
        config.carSmokePercentage = 0.4f;
        // The three curves are easy to work out by hand: at 10 they give 20, 1.0 and 30.
        config.carRelativeVelocityDamage = Host::Curve::Linear(0, 0, 20, 40);
        config.carRelativeVelocityDestructionRadius = Host::Curve::Linear(0, 0.5f, 20, 1.5f);
        config.carHitSpeedNpcDamageMult = Host::Curve::Linear(0, 0, 20, 60);
    }
    ~CarGame() {
        // The systems belong to the base class, which is destroyed after this class's members.
        // They are dropped here first, while the config, bus and service injected into them still
        // exist.
        systems.reset();
        EcsPhysicsEvents::EcsWorld = nullptr;
    }
    CarGame(const CarGame&) = delete;
    CarGame& operator=(const CarGame&) = delete;

    // `more` injects what a test offers besides (a fake, the resources).
    template <class... S>
    void Group(const std::function<void(Host::Ecs::Systems&)>& more = {}) {
        // Without the LiveGame:: this would call itself. The lambda holds `more` by reference, so
        // it has to run before Group returns; `more` comes after the common objects and may be
        // empty.
        LiveGame::Group<S...>([&](Host::Ecs::Systems& group) {
            group.Inject(config).Inject(bus).Inject(playerService);
            if (more) more(group);
        });
    }

    template <class T>
    T& Get(Host::Ecs::Entity e) {
        return world->GetPool<T>().Get(e);
    }
    Host::SceneObject& ObjectOf(Host::Ecs::Entity e) { return *Get<GameObjectComp>(e).GameObject.Get(); }

    // Binds the object's links to a new entity, as the entity bridge does.
    Host::Ecs::Entity Make(Host::SceneObject& object) {
        // An object that already has a MonoEntity keeps it. The link behaviours must be on the
        // object with their values set before this runs, because mono.Make copies them into the
        // entity; later changes belong on the component, through Get.
        auto& mono =
            object.GetBehaviour<MonoEntity>() ? *object.GetBehaviour<MonoEntity>() : object.AddBehaviour<MonoEntity>();
        const Host::Ecs::Entity e = world->NewEntity();
        auto& link = world->GetPool<GameObjectComp>().Add(e);
        link.GameObject = link.Transform = object.Handle();
        link.MonoEntity = HandleOf(mono);
        mono.Make(*world, e);
        object.AddBehaviour<ColliderMonoEntity>().monoEntity = HandleOf(mono);
        return e;
    }

    // The defaults give a closed, empty, undamaged car at the origin that physics does not push.
    // Tests name fields in designated initialisers, which C++ accepts only in this order.
    struct CarSetup {
        Host::Vector3 at{0.0f};
        float yaw = 0;
        bool open = false;
        bool empty = true;
        bool health = true;
        bool traffic = false;
        bool kinematic = true;
    };
    // A car like the content's: a 2.4 x 1.1 x 4.8 body on a rigid body, its
    // driving, wheels and wheel colliders, smoke and fire, and its links.
    Host::Ecs::Entity Car(const std::string& name, const CarSetup& setup) {
        Host::SceneObject& object = scene.CreateObject(name);
        object.GetTransform().SetPositionAndRotation(setup.at, Host::Euler(Host::Vector3(0, setup.yaw, 0)));
        auto& body = object.AddBehaviour<Host::Rigidbody>();
        body.SetMass(1200);
        body.SetKinematic(setup.kinematic);
        auto& box = object.AddBehaviour<Host::BoxCollider>();
        // The body spans 0.4 to 1.5 in height and 1.2 to each side, so a player at x = 2.5 stands
        // 1.3 from its flank.
        box.SetCenter(Host::Vector3(0, 0.95f, 0));
        box.SetSize(Host::Vector3(2.4f, 1.1f, 4.8f));
        auto& drive = object.AddBehaviour<PlayerCar>();
        // Nobody sits in the car yet, so its driving starts disabled and wheelsControl, smoke and
        // fire inactive.
        drive.SetEnabled(false);
        Host::SceneObject& wheels = scene.CreateObject("wheels", &object);
        Host::SceneObject& control = scene.CreateObject("wheelsControl", &object);
        control.SetActive(false);
        Host::SceneObject& smoke = scene.CreateObject("Smoke", &object);
        smoke.SetActive(false);
        Host::SceneObject& fire = scene.CreateObject("Fire", &object);
        fire.SetActive(false);
        Host::TrafficVehicle* traffic = setup.traffic ? &object.AddBehaviour<Host::TrafficVehicle>() : nullptr;
        CarComp& car = object.AddBehaviour<CarLink>().value;
        car.open = setup.open;
        car.empty = setup.empty;
        car.theftTime = 1;
        car.prefabIndex = 1;
        car.car = HandleOf(drive);
        car.rigidbody = HandleOf(body);
        car.wheels = wheels.Handle();
        car.wheelsControl = control.Handle();
        car.smoke = smoke.Handle();
        car.fire = fire.Handle();
        if (traffic) car.trafficCar = HandleOf(*traffic);
        object.AddBehaviour<ColliderLink>().value.Collider = HandleOf<Host::Collider>(box);
        // Without the link the entity gets no HealthComp at all, which differs from a health of 0.
        if (setup.health) {
            HealthComp& health = object.AddBehaviour<HealthLink>().value;
            health.health = health.maxHealth = 100;
        }
        object.AddBehaviour<CanDestructLink>();
        object.AddBehaviour<OnCollisionEnterChecker>();
        const Host::Ecs::Entity e = Make(object);
        // Only now can the checker be tied to the MonoEntity, since Make adds it.
        object.GetBehaviour<OnCollisionEnterChecker>()->monoEntity = Get<GameObjectComp>(e).MonoEntity;
        return e;
    }

    // A person on a capsule, with the checkers of enter and exit; kinematic
    // unless he is to be pushed, and never falling (there may be no ground).
    Host::Ecs::Entity Person(const std::string& name, const Host::Vector3& at, bool player, bool kinematic = true) {
        Host::SceneObject& object = scene.CreateObject(name);
        object.GetTransform().SetPosition(at);
        auto& body = object.AddBehaviour<Host::Rigidbody>();
        body.SetMass(70);
        body.SetKinematic(kinematic);
        body.SetUseGravity(false);
        body.SetConstraints(static_cast<Host::RigidbodyConstraints>(112));
        auto& capsule = object.AddBehaviour<Host::CapsuleCollider>();
        // Centre 0.9 and height 1.8 put the feet at the object's origin, so `at` is a point on the
        // ground.
        capsule.SetCenter(Host::Vector3(0, 0.9f, 0));
        capsule.SetRadius(0.3f);
        capsule.SetHeight(1.8f);
        object.AddBehaviour<HumanLink>();
        HealthComp& health = object.AddBehaviour<HealthLink>().value;
        health.health = health.maxHealth = 100;
        object.AddBehaviour<OnCollisionEnterChecker>();
        object.AddBehaviour<OnCollisionExitChecker>();
        if (player) object.AddBehaviour<CanDestructLink>();
        const Host::Ecs::Entity e = Make(object);
        object.GetBehaviour<OnCollisionEnterChecker>()->monoEntity = Get<GameObjectComp>(e).MonoEntity;
        object.GetBehaviour<OnCollisionExitChecker>()->monoEntity = Get<GameObjectComp>(e).MonoEntity;
        // These two are not copied from links but go straight onto the finished entity.
        if (player) {
            world->GetPool<PlayerComp>().Add(e);
            world->GetPool<InputComp>().Add(e);
        }
        return e;
    }

    // The player's stick (kept between frames: no reader clears it here).
    void Stick(Host::Ecs::Entity player, Host::Vector2 stick) { Get<InputComp>(player).Vector = stick; }
};

} // namespace Kestrine::Testing
