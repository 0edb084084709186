/*
 * Checks that a car's brake and reverse lamps take on the states set for them only when its lights
 * are updated, and that a parked car can be stopped and continued without moving. The lamp test
 * uses a fixture that gives the car one child object per lamp and hands their handles to
 * VehicleLights. The parked-car test builds its own engine and compares the position after
 * headless frames with the starting one.
 */
#include "host/render/MeshRenderer.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "host/traffic/TrafficControl.h"
#include "host/traffic/TrafficVehicle.h"
#include "host/traffic/VehicleLights.h"

#include <gtest/gtest.h>

using namespace Host;

namespace {

struct LightsFixture : ::testing::Test {
    Engine engine;
    Scene& scene = engine.GetScene();
    SceneObject& car = scene.CreateObject("Car");
    SceneObject& brakeLamp = scene.CreateObject("Brake", &car);
    SceneObject& reverseLamp = scene.CreateObject("Reverse", &car);
    VehicleLights& lights = car.AddBehaviour<VehicleLights>();
    void SetUp() override {
        // Both lamps get a renderer before the test calls Initialise, because the test then reads
        // the unlit flag from their materials.
        brakeLamp.AddBehaviour<MeshRenderer>();
        reverseLamp.AddBehaviour<MeshRenderer>();
        lights.brakeLights = {brakeLamp.Handle()};
        lights.reverseLights = {reverseLamp.Handle()};
    }
};

} // namespace

TEST_F(LightsFixture, InitialiseSwitchesUnlitLampsOffAndUpdatesShowWhatWasSet) {
    lights.Initialise();
    EXPECT_FALSE(brakeLamp.ActiveSelf());
    EXPECT_FALSE(reverseLamp.ActiveSelf());
    EXPECT_TRUE(brakeLamp.GetBehaviour<MeshRenderer>()->GetMaterial()->unlit);
    EXPECT_TRUE(reverseLamp.GetBehaviour<MeshRenderer>()->GetMaterial()->unlit);

    struct Case {
        bool brake, reverse;
    };
    float time = 0.0f;
    // Each case changes just one lamp from the state before, starting with both off, so a lamp
    // that follows the wrong flag shows up.
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, true}, Case{false, false}}) {
        lights.SetBrakeLights(c.brake);
        lights.SetReverseLights(c.reverse);
        // Half-second steps add up exactly in a float, so LastUpdate can be compared without a
        // tolerance.
        time += 0.5f;
        lights.UpdateLights(time);
        EXPECT_EQ(brakeLamp.ActiveSelf(), c.brake) << time;
        EXPECT_EQ(reverseLamp.ActiveSelf(), c.reverse) << time;
        EXPECT_EQ(lights.LastUpdate(), time);
    }
    // Set, but not yet updated: the lamps wait for the car's update.
    lights.SetBrakeLights(true);
    EXPECT_FALSE(brakeLamp.ActiveSelf());
}

TEST(StillTraffic, StopsAndContinuesACarThatStandsStill) {
    Engine engine;
    SceneObject& car = engine.GetScene().CreateObject("Car");
    car.GetTransform().SetPosition(Vector3(3, 0, 4));
    TrafficVehicle& vehicle = car.AddBehaviour<TrafficVehicle>();
    StillTraffic traffic;
    EXPECT_TRUE(vehicle.IsDriven());
    traffic.StopDriving(vehicle);
    EXPECT_FALSE(vehicle.IsDriven());
    vehicle.SetEnabled(false);
    EXPECT_FALSE(vehicle.Enabled());
    engine.RunHeadless(10);
    traffic.ContinueDriving(vehicle);
    vehicle.SetEnabled(true);
    EXPECT_TRUE(vehicle.IsDriven());
    engine.RunHeadless(10);
    // One check covers both runs: ten frames while stopped and disabled, ten after continuing.
    EXPECT_EQ(car.GetTransform().Position(), Vector3(3, 0, 4));
}
