/*
 * Loads a car and a floor from JSON written to a temporary content folder and drives the car in
 * real physics. The fixture writes both templates before the test; the test registers the
 * behaviour types, loads and instantiates the templates, and checks that the car's links resolve
 * without a logged warning. It then runs the engine so that the car settles, pushes the stick
 * forward and runs on to see it pull away.
 */
#include "host/content/Resources.h"
#include "host/log/Log.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/RegisterPhysics.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "vehicles/RegisterVehicles.h"
#include "vehicles/car/CarLinks.h"

#include "tests/support/TempContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Kestrine;

namespace {

// A car template as designers write one: body, centre of mass, two axles
// of wheel colliders under wheelsControl, the car record linking them.
constexpr const char* kCar = R"({
  "name": "Car",
  "position": [0, 0.7, 0],
  "behaviours": [
    { "type": "Rigidbody", "fields": { "mass": 1000, "drag": 0.05 } },
    { "type": "BoxCollider", "fields": { "size": [1.8, 0.5, 4] } },
    { "type": "PlayerCar", "fields": {
        "axleInfos": [
          { "leftWheel": "wheelsControl/FL", "rightWheel": "wheelsControl/FR", "inAirDampingRate": 0.25, "motor": false, "steering": true },
          { "leftWheel": "wheelsControl/RL", "rightWheel": "wheelsControl/RR", "inAirDampingRate": 0.25, "motor": true, "steering": false }
        ],
        "centerOfMass": "centerOfMass",
        "maxMotorTorque": 600, "maxSteeringAngle": 30, "brakeTime": 1, "maxBrakeForce": 3000, "forceBrakeDrag": 1,
        "wheelSubsteps": 12,
        "boostTorque": [{ "time": 0, "value": 0 }],
        "driftForceFactor": [{ "time": 0, "value": 0 }],
        "additionalSteeringForce": [{ "time": 0, "value": 0 }]
    } },
    { "type": "CarLink", "fields": { "value": {
        "open": true, "requiredLevel": 2, "theftTime": 3, "model": "Car", "color": "White",
        "car": ".", "rigidbody": ".", "wheelsControl": "wheelsControl", "exhausts": ["centerOfMass"]
    } } }
  ],
  "children": [
    { "name": "centerOfMass", "position": [0, -0.3, 0] },
    { "name": "wheelsControl", "children": [
      { "name": "FL", "position": [-0.8, -0.1, 1.4], "behaviours": [{ "type": "WheelCollider", "fields": { "suspensionDistance": 0.3 } }] },
      { "name": "FR", "position": [0.8, -0.1, 1.4], "behaviours": [{ "type": "WheelCollider", "fields": { "suspensionDistance": 0.3 } }] },
      { "name": "RL", "position": [-0.8, -0.1, -1.4], "behaviours": [{ "type": "WheelCollider", "fields": { "suspensionDistance": 0.3 } }] },
      { "name": "RR", "position": [0.8, -0.1, -1.4], "behaviours": [{ "type": "WheelCollider", "fields": { "suspensionDistance": 0.3 } }] }
    ] }
  ]
})";

// The box is 1 high and centred at -0.5, so its top lies at y = 0, 0.6 below the car's wheel
// objects (0.7 - 0.1).
constexpr const char* kFloor = R"({
  "name": "Floor", "position": [0, -0.5, 0],
  "behaviours": [{ "type": "BoxCollider", "fields": { "size": [400, 1, 400] } }]
})";

struct CarTemplateFixture : ::testing::Test {
    // Has to stay ahead of `dir`, which is initialised from it in declaration order.
    ContentTest::TempContent content;
    std::filesystem::path dir = content.Root();
    void SetUp() override {
        content.Write("Cars/Car.json", kCar);
        content.Write("Cars/Floor.json", kFloor);
    }
};

} // namespace

TEST_F(CarTemplateFixture, TemplateCarLoadsCleanlyAndDrivesOffUnderTheStick) {
    Host::Engine engine;
    Host::PhysicsScene physics(engine);
    Host::BehaviourRegistry registry;
    // The templates name behaviours by type, so both sets must be registered before anything is
    // loaded.
    Host::RegisterPhysics(registry);
    RegisterVehicleBehaviours(registry);
    Host::Resources resources(engine.GetScene(), Host::ContentRoot(dir), registry);
    // Capturing starts before the first load, so a type or link the loader complains about is
    // counted below.
    Host::LogCapture log;
    Host::Scene& scene = engine.GetScene();
    scene.Instantiate(*resources.LoadTemplate("Cars/Floor"));
    Host::SceneObject& car = scene.Instantiate(*resources.LoadTemplate("Cars/Car"));
    EXPECT_EQ(log.Count(Host::LogLevel::Warning) + log.Count(Host::LogLevel::Error), 0) << log.Text();

    const CarComp& record = car.GetBehaviour<CarLink>()->value;
    EXPECT_TRUE(record.open);
    EXPECT_EQ(record.model, CarModel::Car);
    EXPECT_EQ(record.color, CarColor::White);
    // The path "." means the object that carries the link. This check has to be fatal, since the
    // handle is dereferenced below.
    ASSERT_EQ(record.car.Get(), car.GetBehaviour<PlayerCar>());
    EXPECT_EQ(record.rigidbody.Get(), car.GetBehaviour<Host::Rigidbody>());
    EXPECT_EQ(record.wheelsControl.Get(), car.FindChild("wheelsControl"));
    ASSERT_EQ(record.exhausts.size(), 1u);
    PlayerCar& drive = *record.car.Get();
    ASSERT_EQ(drive.axleInfos.size(), 2u);
    EXPECT_EQ(drive.axleInfos[1].rightWheel.Get()->Object().Name(), "RR");

    // The car starts above the floor; these frames let it drop onto its wheels before it is
    // driven.
    engine.RunHeadless(60);
    // The template sets no speed steering, so flat curves at 1 are given here.
    drive.SpeedSteeringMultiplier = {Host::Curve::Constant(0, 1, 1), Host::Curve::Constant(0, 1, 1), 0, 1};
    drive.BackWasdAngleLimit = 120.0f; // the driver sets it every frame
    drive.InputVector = Host::Vector2(0, 1);
    engine.RunHeadless(180);
    EXPECT_GT(drive.CurrentSpeed(), 20.0f);
    // The car started at z = 0, so this asks for real travel along its forward axis besides the
    // speed reading.
    EXPECT_GT(car.GetTransform().Position().z, 8.0f);
    EXPECT_EQ(record.rigidbody.Get()->CenterOfMass(), Host::Vector3(0, -0.3f, 0));
}
