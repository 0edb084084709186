#include "core/bridge/MonoLink.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/physics/WheelCollider.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "vehicles/car/PlayerCar.h"

#include <gtest/gtest.h>

#include <array>

using namespace Kestrine;
using namespace Host;

namespace {

// A box car on two axles (front steers, rear drives) over a wide floor.
struct PlayerCarFixture : ::testing::Test {
    Engine engine;
    PhysicsScene physics{engine};
    Scene& scene = engine.GetScene();
    SceneObject* car = nullptr;
    Rigidbody* body = nullptr;
    PlayerCar* drive = nullptr;
    std::array<SceneObject*, 4> visible{};

    void SetUp() override {
        SceneObject& floor = scene.CreateObject("Floor");
        floor.GetTransform().SetPosition(Vector3(0, -0.5f, 0));
        floor.AddBehaviour<BoxCollider>().SetSize(Vector3(600, 1, 600));
        car = &scene.CreateObject("Car", nullptr, false);
        car->GetTransform().SetPosition(Vector3(0, 0.7f, 0));
        body = &car->AddBehaviour<Rigidbody>();
        body->SetMass(1000.0f);
        car->AddBehaviour<BoxCollider>().SetSize(Vector3(1.8f, 0.5f, 4.0f));
        SceneObject& centre = scene.CreateObject("centerOfMass", car);
        centre.GetTransform().SetLocalPosition(Vector3(0, -0.3f, 0));
        SceneObject& control = scene.CreateObject("wheelsControl", car);
        drive = &car->AddBehaviour<PlayerCar>();
        const std::array<Vector3, 4> at = {Vector3(-0.8f, -0.1f, 1.4f), Vector3(0.8f, -0.1f, 1.4f),
                                           Vector3(-0.8f, -0.1f, -1.4f), Vector3(0.8f, -0.1f, -1.4f)};
        std::array<WheelCollider*, 4> wheels{};
        for (size_t i = 0; i < at.size(); ++i) {
            SceneObject& w = scene.CreateObject("Wheel", &control);
            w.GetTransform().SetLocalPosition(at[i]);
            wheels[i] = &w.AddBehaviour<WheelCollider>();
            wheels[i]->SetSuspensionDistance(0.3f);
            visible[i] = &scene.CreateObject("Visible", &w);
        }
        drive->axleInfos = {AxleInfo{HandleOf(*wheels[0]), HandleOf(*wheels[1]), 0.25f, false, true},
                            AxleInfo{HandleOf(*wheels[2]), HandleOf(*wheels[3]), 0.25f, true, false}};
        drive->centerOfMass = centre.Handle();
        drive->maxMotorTorque = 600.0f;
        drive->maxSteeringAngle = 30.0f;
        drive->brakeTime = 1.0f;
        drive->maxBrakeForce = 3000.0f;
        drive->forceBrakeDrag = 1.0f;
        drive->wheelSubsteps = 12;
        drive->boostTorque = Curve::Constant(-100.0f, 100.0f, 0.0f);
        drive->driftForceFactor = Curve::Constant(-100.0f, 100.0f, 0.0f);
        drive->additionalSteeringForce = Curve::Constant(0.0f, 100.0f, 0.0f);
        drive->SpeedSteeringMultiplier = {Curve::Constant(0.0f, 1.0f, 1.0f), Curve::Constant(0.0f, 1.0f, 1.0f), 0, 1};
        drive->BackWasdAngleLimit = 120.0f;
        car->SetActive(true);
    }
    void Seconds(float s) { engine.RunHeadless(static_cast<int>(s * 60.0f)); }
    float Z() const { return car->GetTransform().Position().z; }
};

} // namespace

TEST_F(PlayerCarFixture, DrivesUpTheStickCoastsToAStopAndHoldsForcedStops) {
    Seconds(1.0f);
    EXPECT_EQ(body->CenterOfMass(), Vector3(0, -0.3f, 0));
    drive->InputVector = Vector2(0, 1);
    Seconds(4.0f);
    const float top = drive->CurrentSpeed();
    EXPECT_GT(top, 30.0f); // km/h
    EXPECT_GT(Z(), 15.0f);
    EXPECT_NEAR(car->GetTransform().Position().x, 0.0f, 0.3f);
    // The visible wheel sits on its collider's pose.
    EXPECT_NEAR(visible[2]->GetTransform().Position().y, 0.35f, 0.05f);
    drive->InputVector = Vector2(0, 0);
    const float released = Z();
    Seconds(6.0f);
    EXPECT_LT(drive->CurrentSpeed(), 1.0f);
    EXPECT_GT(Z(), released + 2.0f); // the ramp lets it roll on a while
    // Held still for 3 s with the stick forward, then off again.
    drive->StopCarForced(3.0f);
    drive->InputVector = Vector2(0, 1);
    const float held = Z();
    Seconds(2.5f);
    EXPECT_NEAR(Z(), held, 0.1f);
    EXPECT_EQ(body->Drag(), 1.0f);
    Seconds(2.0f);
    EXPECT_GT(Z(), held + 1.0f);
    EXPECT_EQ(body->Drag(), 0.0f);
}

TEST_F(PlayerCarFixture, StickBehindAtRestReversesAndTurns) {
    Seconds(1.0f);
    drive->InputVector = Vector2(0.05f, -1.0f);
    Seconds(2.0f);
    EXPECT_LT(Z(), -1.0f);
    EXPECT_TRUE(drive->reverse);
    EXPECT_GT(std::abs(car->GetTransform().EulerAngles().y - 180.0f), 5.0f);
}
