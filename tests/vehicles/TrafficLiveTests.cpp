#include "characters/shared/CharacterComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/runner/ServiceLocator.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/traffic/TrafficSimulation.h"
#include "host/traffic/TrafficVehicle.h"
#include "tests/support/StartScene.h"
#include "vehicles/car/CarDamageComps.h"
#include "vehicles/traffic/TrafficComps.h"

#include <gtest/gtest.h>

using namespace Kestrine;

// The demo city starts with its traffic package running and no car active;
// a density request through the game's own systems fills the lanes. Every
// pooled car keeps its driver and stays in traffic (no parked-car mark
// takes it out); the parked cars are out of traffic for good.
TEST(TrafficLive, ADensityRequestFillsTheCitysLanes) {
    Testing::WithStartScene([](Host::AppContext& app) {
        Host::Ecs::World* world = nullptr;
        ASSERT_TRUE(ServiceLocator::TryGet(world) && world);
        auto* traffic = app.engine.GetScene().FindFirst<Host::TrafficSimulation>();
        ASSERT_NE(traffic, nullptr);
        ASSERT_TRUE(traffic->IsRunning()) << "InitializeTrafficSystem did not start the package";
        EXPECT_EQ(traffic->Stats().active, 0);
        EXPECT_EQ(traffic->MaxVehicles(), 30);

        world->GetPool<ChangeTrafficDensityComp>().Add(world->NewEntity()).Density = 1.0f;
        for (int i = 0; i < 180; ++i) app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
        const Host::TrafficStats full = traffic->Stats();
        EXPECT_EQ(traffic->TargetVehicles(), 30);
        EXPECT_EQ(full.active, 30) << traffic->SummaryLine();
        EXPECT_EQ(full.driven, 30) << traffic->SummaryLine();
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

