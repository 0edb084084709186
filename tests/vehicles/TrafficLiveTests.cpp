#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/data/HealthComp.h"
#include "core/data/PlayerComp.h"
#include "core/runner/ServiceLocator.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/camera/Camera.h"
#include "host/physics/Rigidbody.h"
#include "host/render/Material.h"
#include "host/render/MeshRenderer.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/traffic/TrafficSimulation.h"
#include "host/traffic/TrafficVehicle.h"
#include "tests/support/SeatInCar.h"
#include "tests/support/StartScene.h"
#include "vehicles/car/CarDamageComps.h"
#include "vehicles/car/CarLinks.h"
#include "vehicles/car/PlayerCar.h"
#include "vehicles/offsight/OffSightComps.h"
#include "vehicles/theft/CarTheftComps.h"
#include "vehicles/traffic/TrafficComps.h"

#include <gtest/gtest.h>

using namespace Kestrine;

// The demo city starts its traffic package with the world's 30 cars asked
// for, placed out of the camera's view; a density request through the game's
// own systems changes the count, and the lanes fill up to it. Every
// pooled car keeps its driver and stays in traffic (no parked-car mark
// takes it out); the parked cars are out of traffic for good.
TEST(TrafficLive, ADensityRequestFillsTheCitysLanes) {
    Testing::WithStartScene([](Host::AppContext& app) {
        Host::Ecs::World* world = nullptr;
        ASSERT_TRUE(ServiceLocator::TryGet(world) && world);
        auto* traffic = app.engine.GetScene().FindFirst<Host::TrafficSimulation>();
        ASSERT_NE(traffic, nullptr);
        ASSERT_TRUE(traffic->IsRunning()) << "InitializeTrafficSystem did not start the package";
        EXPECT_EQ(traffic->TargetVehicles(), 30);
        EXPECT_GT(traffic->Stats().active, 0) << "the start placed no car";
        EXPECT_EQ(traffic->MaxVehicles(), 30);
        // The whole pool is made at the start, the cars not placed yet
        // waiting in it: none is made later, in a settled frame.
        EXPECT_EQ(app.engine.GetScene().FindAll<Host::TrafficVehicle>(true).size(), 30u);

        world->GetPool<ChangeTrafficDensityComp>().Add(world->NewEntity()).Density = 0.2f;
        app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
        EXPECT_EQ(traffic->TargetVehicles(), 6);
        world->GetPool<ChangeTrafficDensityComp>().Add(world->NewEntity()).Density = 1.0f;
        // Cars appear only where the camera does not see them, and not in
        // the lanes the city's parked cars stand in (six of them, and the
        // ones that lead only there): the lanes fill as places out of view
        // come free, most of the way within a minute.
        for (int i = 0; i < 3600 && traffic->Stats().active < 30; ++i)
            app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
        const Host::TrafficStats full = traffic->Stats();
        EXPECT_EQ(traffic->TargetVehicles(), 30);
        EXPECT_GE(full.active, 20) << traffic->SummaryLine();
        EXPECT_EQ(full.driven, full.active) << traffic->SummaryLine();
        EXPECT_EQ(full.stuck, 0) << traffic->SummaryLine();
        EXPECT_EQ(full.stopped, 0) << traffic->SummaryLine();
        EXPECT_LE(full.meanSpeed * 3.6f, 40.5f) << traffic->SummaryLine();
        auto& cars = world->GetPool<CarComp>();
        auto& passengers = world->GetPool<CarPassengersComp>();
        int parked = 0;
        for (MonoEntity* mono : app.engine.GetScene().FindAll<MonoEntity>()) {
            const Host::Ecs::Entity e = mono->Entity();
            if (!cars.Has(e)) continue;
            const CarComp& car = cars.Get(e);
            if (traffic->Owns(mono->Object())) {
                EXPECT_FALSE(car.empty) << mono->Object().Name();
                EXPECT_NE(car.trafficCar.Get(), nullptr) << mono->Object().Name();
                ASSERT_TRUE(passengers.Has(e)) << mono->Object().Name();
                EXPECT_GE(passengers.Get(e).count, 1) << mono->Object().Name();
                EXPECT_FALSE(world->GetPool<EmptyCarComp>().Has(e)) << mono->Object().Name();
            } else {
                ++parked;
                EXPECT_TRUE(car.empty) << mono->Object().Name();
                EXPECT_EQ(car.trafficCar.Get(), nullptr) << mono->Object().Name();
            }
        }
        EXPECT_GE(parked, 18);
        // Every car stands on a lane of the network, within a car's width.
        for (Host::TrafficVehicle* car : app.engine.GetScene().FindAll<Host::TrafficVehicle>()) {
            if (!traffic->Owns(car->Object())) continue;
            const Host::Vector3 p = car->GetTransform().Position();
            const int nearest = traffic->Network().NearestSegment(p, {});
            ASSERT_GE(nearest, 0);
            const auto [from, to] = traffic->Network().Segments()[static_cast<size_t>(nearest)];
            const Host::Vector3 a = traffic->Network().At(from).position, b = traffic->Network().At(to).position;
            EXPECT_LT(Host::Distance(Host::Lerp(a, b, Host::ProjectOnSegment(a, b, p)), p), 2.4f)
                << car->Object().Name();
        }

        world->GetPool<ChangeTrafficDensityComp>().Add(world->NewEntity()).Density = 0.5f;
        app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
        EXPECT_EQ(traffic->TargetVehicles(), 15);
    });
}

namespace {

Host::Ecs::Entity EntityOf(const Host::SceneObject& object) {
    const MonoEntity* mono = object.GetBehaviour<MonoEntity>();
    return mono ? mono->Entity() : 0;
}

} // namespace

// An unloaded traffic car comes back to the pool whole and locked, out of
// everybody's hands; a car out of traffic for good and a person are destroyed.
TEST(TrafficLive, UnloadingResetsTrafficCarsAndDestroysTheRest) {
    Testing::WithStartScene([](Host::AppContext& app) {
        Host::Ecs::World* world = nullptr;
        ASSERT_TRUE(ServiceLocator::TryGet(world) && world);
        Host::Scene& scene = app.engine.GetScene();
        auto* traffic = scene.FindFirst<Host::TrafficSimulation>();
        ASSERT_NE(traffic, nullptr);
        world->GetPool<ChangeTrafficDensityComp>().Add(world->NewEntity()).Density = 1.0f;
        for (int i = 0; i < 60; ++i) app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);

        auto& cars = world->GetPool<CarComp>();
        Host::SceneObject* taken = nullptr;
        Host::SceneObject* parked = nullptr;
        for (MonoEntity* mono : scene.FindAll<MonoEntity>()) {
            if (!cars.Has(mono->Entity())) continue;
            if (!taken && traffic->Owns(mono->Object())) taken = &mono->Object();
            if (!parked && !traffic->Owns(mono->Object())) parked = &mono->Object();
        }
        ASSERT_TRUE(taken && parked);
        const Host::Ecs::Entity car = EntityOf(*taken), standing = EntityOf(*parked);
        // A stolen, burnt, dropped car the AI once had.
        CarComp& comp = cars.Get(car);
        comp.open = true;
        comp.empty = true;
        comp.trafficCar.Get()->SetEnabled(false);
        if (PlayerCar* drive = comp.car.Get()) drive->SetEnabled(true);
        comp.wheels.Get()->SetActive(false);
        comp.wheelsControl.Get()->SetActive(true);
        world->GetPool<HealthComp>().Get(car).health = 7;
        ASSERT_FALSE(comp.bodyMeshRenderers.empty());
        for (const auto& renderer : comp.bodyMeshRenderers)
            renderer.Get()->SetSharedMaterial(std::make_shared<Host::Material>("CarDestroyed"));
        world->GetPool<AiCarComp>().Add(car) = AiCarComp::Chase();
        world->GetPool<DeadComp>().Add(car);
        world->GetPool<CarFireComp>().Add(car).Time = 3;
        world->GetPool<DroppedCarComp>().Add(car);
        world->GetPool<CarPassengersComp>().Get(car).spawned = true;
        world->GetPool<UnloadComp>().Add(car);
        world->GetPool<UnloadComp>().Add(standing);
        const Host::Ecs::Entity person = world->GetPool<HumanComp>().GetEntities().front();
        ASSERT_FALSE(world->GetPool<PlayerComp>().Has(person));
        world->GetPool<UnloadComp>().Add(person);

        app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
        EXPECT_TRUE(traffic->Owns(*taken)) << "the car is back in the pool";
        EXPECT_FALSE(comp.open);
        EXPECT_FALSE(comp.empty);
        EXPECT_TRUE(comp.trafficCar.Get()->Enabled());
        if (PlayerCar* drive = comp.car.Get()) {
            EXPECT_FALSE(drive->Enabled());
        }
        EXPECT_TRUE(comp.wheels.Get()->ActiveSelf());
        EXPECT_FALSE(comp.wheelsControl.Get()->ActiveSelf());
        EXPECT_EQ(world->GetPool<HealthComp>().Get(car).health, world->GetPool<HealthComp>().Get(car).maxHealth);
        for (bool has : {world->GetPool<AiCarComp>().Has(car), world->GetPool<DeadComp>().Has(car),
                         world->GetPool<CarFireComp>().Has(car), world->GetPool<DroppedCarComp>().Has(car),
                         world->GetPool<UnloadComp>().Has(car)})
            EXPECT_FALSE(has);
        EXPECT_FALSE(world->GetPool<CarPassengersComp>().Get(car).spawned);
        for (const auto& renderer : comp.bodyMeshRenderers) {
            ASSERT_NE(renderer.Get()->SharedMaterial(), nullptr);
            EXPECT_EQ(renderer.Get()->SharedMaterial()->name, "Car") << "the burnt look is gone";
        }

        for (int i = 0; i < 5; ++i) app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
        EXPECT_FALSE(world->IsEntityAlive(standing) && cars.Has(standing)) << "a parked car is destroyed";
        EXPECT_FALSE(world->IsEntityAlive(person) && world->GetPool<HumanComp>().Has(person));
    });
}

// The off-sight unload of a marked person: a tenth of the screen around it
// still counts as in view, and so does a point straight behind the camera.
TEST(TrafficLive, AMarkedPersonIsUnloadedOnceFarEnoughOffScreen) {
    Testing::WithStartScene([](Host::AppContext& app) {
        Host::Ecs::World* world = nullptr;
        ASSERT_TRUE(ServiceLocator::TryGet(world) && world);
        const Host::Camera* camera = Host::Camera::Main(app.engine.GetScene());
        ASSERT_NE(camera, nullptr);
        struct Case {
            Host::Vector3 viewport;
            bool unloaded;
        };
        const std::vector<Case> cases = {
            {{1.05f, 0.5f, 12}, false}, {{1.11f, 0.5f, 12}, true}, {{-0.05f, 0.5f, 12}, false},
            {{-0.11f, 0.5f, 12}, true}, {{0.5f, 1.11f, 12}, true}, {{0.5f, -0.05f, 12}, false},
            {{0.5f, 0.5f, -12}, false},
        };
        std::vector<Host::Ecs::Entity> people;
        for (Host::Ecs::Entity e : world->GetPool<HumanComp>().GetEntities())
            if (!world->GetPool<PlayerComp>().Has(e) && world->GetPool<GameObjectComp>().Has(e)) people.push_back(e);
        ASSERT_GE(people.size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(i);
            const Host::Ecs::Entity person = people[i];
            Host::SceneObject& body = *world->GetPool<GameObjectComp>().Get(person).GameObject.Get();
            const Host::Vector3 at = camera->ViewportToWorldPoint(cases[i].viewport);
            body.GetTransform().SetPosition(at);
            world->GetPool<UnloadOffSightComp>().Add(person);
            app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
            const bool gone = !world->IsEntityAlive(person) || world->GetPool<DestroyComp>().Has(person) ||
                              !world->GetPool<UnloadOffSightComp>().Has(person);
            EXPECT_EQ(gone, cases[i].unloaded)
                << camera->WorldToViewportPoint(at).x << ", " << camera->WorldToViewportPoint(at).y;
        }
    });
}

// A car the player steals and leaves stays while he is near it; once he has
// gone farther than the off-sight sphere that follows him, it is unloaded:
// back in traffic, locked as its template made it. A car the quest keeps
// stays where he left it.
TEST(TrafficLive, ACarThePlayerLeftBehindIsUnloadedOnceHeIsOutOfReach) {
    Testing::WithStartScene([](Host::AppContext& app) {
        Host::Ecs::World* world = nullptr;
        EventBus* bus = nullptr;
        ASSERT_TRUE(ServiceLocator::TryGet(world) && world && ServiceLocator::TryGet(bus) && bus);
        Host::Scene& scene = app.engine.GetScene();
        auto* traffic = scene.FindFirst<Host::TrafficSimulation>();
        ASSERT_NE(traffic, nullptr);
        world->GetPool<ChangeTrafficDensityComp>().Add(world->NewEntity()).Density = 1.0f;
        const auto run = [&](int frames) {
            for (int i = 0; i < frames; ++i) app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
        };
        run(60);

        const Host::Ecs::Entity player = world->GetPool<PlayerComp>().GetEntities().front();
        Host::SceneObject& body = *world->GetPool<GameObjectComp>().Get(player).GameObject.Get();
        auto& cars = world->GetPool<CarComp>();
        auto& dropped = world->GetPool<DroppedCarComp>();
        std::vector<Host::SceneObject*> taken;
        for (MonoEntity* mono : scene.FindAll<MonoEntity>())
            if (taken.size() < 2 && cars.Has(mono->Entity()) && traffic->Owns(mono->Object()) &&
                mono->Object().ActiveInHierarchy())
                taken.push_back(&mono->Object());
        ASSERT_EQ(taken.size(), 2u);
        // He takes each car where he stands and gets out again.
        for (Host::SceneObject* car : taken) {
            const Host::Vector3 beside = body.GetTransform().Position() + Host::Vector3(0, 0, 4);
            car->GetTransform().SetPosition(beside);
            if (auto* rigidbody = car->GetBehaviour<Host::Rigidbody>())
                rigidbody->SetPositionAndRotation(beside, car->GetTransform().Rotation());
            // Out again only once his block on thefts is over.
            for (int i = 0; i < 1200 && world->GetPool<BlockCarTheft>().Has(player); ++i) run(1);
            run(2);
            ASSERT_EQ(Testing::SeatPlayerInCar(*car), "");
            run(10);
            bus->NewEventSingleton<LeaveCarEvent>();
            run(10);
            ASSERT_FALSE(world->GetPool<InCarComp>().Has(player));
            ASSERT_TRUE(dropped.Has(EntityOf(*car))) << car->Name();
        }
        const Host::Ecs::Entity left = EntityOf(*taken[0]), kept = EntityOf(*taken[1]);
        world->GetPool<KeepLoadedComp>().Add(kept);
        run(30);
        EXPECT_TRUE(dropped.Has(left)) << "still inside the sphere";

        // He walks off, the sphere with him.
        Host::Rigidbody* walker = body.GetBehaviour<Host::Rigidbody>();
        ASSERT_NE(walker, nullptr);
        for (int i = 0; i < 90 && dropped.Has(left); ++i) {
            walker->SetPositionAndRotation(body.GetTransform().Position() + Host::Vector3(0, 0, -1),
                                           body.GetTransform().Rotation());
            run(1);
        }
        run(5);
        EXPECT_GT(Host::Distance(body.GetTransform().Position(), taken[0]->GetTransform().Position()), 60.0f);
        EXPECT_FALSE(dropped.Has(left)) << "unloaded";
        const CarComp& reset = cars.Get(left);
        const CarLink* authored = taken[0]->GetBehaviour<CarLink>();
        ASSERT_NE(authored, nullptr);
        EXPECT_EQ(reset.open, authored->value.open);
        EXPECT_EQ(reset.empty, authored->value.empty);
        EXPECT_FALSE(reset.open) << "a traffic car is locked";
        ASSERT_NE(reset.trafficCar.Get(), nullptr);
        EXPECT_TRUE(reset.trafficCar.Get()->Enabled()) << "back in traffic";
        EXPECT_TRUE(dropped.Has(kept)) << "kept loaded";
        EXPECT_TRUE(cars.Get(kept).empty);
    });
}
