#include "core/runner/ServiceLocator.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/traffic/TrafficSimulation.h"
#include "host/traffic/TrafficVehicle.h"
#include "tests/support/StartScene.h"
#include "vehicles/traffic/TrafficComps.h"

#include <gtest/gtest.h>

using namespace Kestrine;

// The demo city starts with its traffic package running and no car active;
// a density request through the game's own systems fills the lanes. (The
// parked cars still stand in the lanes, so how far the cars get is not
// asserted here; the package's own tests drive the lanes.)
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
        EXPECT_LE(full.meanSpeed * 3.6f, 40.5f) << traffic->SummaryLine();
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
