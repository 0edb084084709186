/*
 * Puts a box car on four sprung wheels over a flat floor, steps the engine without a display and
 * compares the motion with simple mechanics. SetUp builds the scene afresh for each test. A test
 * lets the car settle, changes torque, steering, grip or the body's velocity, passes time with
 * Seconds and reads the result from the body, the wheels' ground hits or the car's transform. The
 * bounds are loose where tyre slip or suspension travel blurs the sums.
 */
#include "host/physics/BoxCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/physics/WheelCollider.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numbers>

using namespace Host;

namespace {

constexpr float kMass = 1000.0f;
constexpr float kSpring = 35000.0f;
constexpr float kTravel = 0.3f;
constexpr float kRadius = 0.35f;

// A box car on four wheels over a wide floor whose top is y = 0.
struct WheelFixture : ::testing::Test {
    // Must stay the first member: physics and scene are initialised from it, and members are
    // initialised in the order they are declared.
    Engine engine;
    PhysicsScene physics{engine};
    Scene& scene = engine.GetScene();
    SceneObject* floor = nullptr;
    SceneObject* car = nullptr;
    Rigidbody* body = nullptr;
    std::array<WheelCollider*, 4> wheels{}; // front left, front right, rear left, rear right

    void SetUp() override {
        floor = &scene.CreateObject("Floor");
        floor->GetTransform().SetPosition(Vector3(0, -0.5f, 0));
        floor->AddBehaviour<BoxCollider>().SetSize(Vector3(400, 1, 400));
        car = &scene.CreateObject("Car");
        car->GetTransform().SetPosition(Vector3(0, 0.7f, 0));
        body = &car->AddBehaviour<Rigidbody>();
        body->SetMass(kMass);
        car->AddBehaviour<BoxCollider>().SetSize(Vector3(1.8f, 0.5f, 4.0f));
        const std::array<Vector3, 4> at = {Vector3(-0.8f, -0.1f, 1.4f), Vector3(0.8f, -0.1f, 1.4f),
                                           Vector3(-0.8f, -0.1f, -1.4f), Vector3(0.8f, -0.1f, -1.4f)};
        for (size_t i = 0; i < at.size(); ++i) {
            // A child of the car, so the positions above are relative to it: with the car at 0.7
            // the wheels are mounted at y = 0.6.
            SceneObject& w = scene.CreateObject("Wheel", car);
            w.GetTransform().SetLocalPosition(at[i]);
            WheelCollider& wheel = w.AddBehaviour<WheelCollider>();
            wheel.SetRadius(kRadius);
            wheel.SetSuspensionDistance(kTravel);
            wheel.SetSpring(kSpring);
            wheel.SetDamper(4500.0f);
            wheel.ConfigureVehicleSubsteps(1.0f, 12, 15);
            wheels[i] = &wheel;
        }
    }
    // Counts 60 frames to the second, and the cast drops a part frame: Seconds(0.2f) runs 12.
    void Seconds(float s) { engine.RunHeadless(static_cast<int>(s * 60.0f)); }
    float ForwardSpeed() const { return body->Velocity().z; }
    // Takes a setter as a member pointer, so one loop can give all four wheels the same value.
    void ForEach(void (WheelCollider::*set)(float), float value) {
        for (WheelCollider* w : wheels) (w->*set)(value);
    }
};

} // namespace

TEST_F(WheelFixture, CarRestsWhereTheSpringsCarryItsWeightAndTheRayMissesItsOwnParts) {
    // A part of the car right under a wheel, within the ray's reach.
    SceneObject& part = scene.CreateObject("Part", car);
    // The part's top is 0.25 below the wheel's mount and its underside stays clear of the floor. A
    // ray that stopped at it would report the part's id and a shorter extension than the other
    // wheels.
    part.GetTransform().SetLocalPosition(Vector3(-0.8f, -0.4f, 1.4f));
    part.AddBehaviour<BoxCollider>().SetSize(Vector3(0.1f, 0.1f, 0.1f));
    ForEach(&WheelCollider::SetBrakeTorque, 1000.0f); // held, or it would roll off its settling bounce
    Seconds(3.0f);
    // At rest each spring carries a quarter of the weight: 9810 / (4 * 35000) is 0.07 of
    // compression, which leaves 0.23 of the 0.3 travel.
    float expected = kTravel - kMass * 9.81f / (4.0f * kSpring);
    for (WheelCollider* w : wheels) {
        ASSERT_TRUE(w->IsGrounded());
        EXPECT_NEAR(w->Extension(), expected, 0.01f);
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_EQ(hit.collider, floor->GetBehaviour<BoxCollider>()->Id());
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
        // A quarter of 9810 is 2452.5, with 100 allowed either way.
        EXPECT_NEAR(hit.force, kMass * 9.81f / 4.0f, kMass * 0.1f);
        Vector3 centre;
        Quaternion turn;
        w->GetWorldPose(centre, turn);
        EXPECT_NEAR(centre.y, kRadius, 0.01f);
    }
    EXPECT_LT(glm::length(body->Velocity()), 0.02f);
}

TEST_F(WheelFixture, DrivenWheelRollsAtTheCarsSpeedAndTheBrakeStopsIt) {
    Seconds(1.0f);
    // Only the rear pair is driven. Without losses, 2 * 400 / 0.35 pushes with about 2286, or 2.3
    // m/s^2 on 1000 kg, so three seconds give nearly 7 m/s and the check for 5 leaves room for
    // slip.
    wheels[2]->SetMotorTorque(400.0f);
    wheels[3]->SetMotorTorque(400.0f);
    Seconds(3.0f);
    // A wheel under torque turns a little faster than the road passes. Half a second of coasting
    // lets that slip fade before the two speeds are compared.
    wheels[2]->SetMotorTorque(0.0f);
    wheels[3]->SetMotorTorque(0.0f);
    Seconds(0.5f);
    float speed = ForwardSpeed();
    ASSERT_GT(speed, 5.0f);
    for (WheelCollider* w : wheels) {
        // Turns per minute to metres per second at the rim: at 6 m/s a wheel of radius 0.35 turns
        // at about 164 rpm.
        float rolling = w->Rpm() * 2.0f * std::numbers::pi_v<float> / 60.0f * kRadius;
        EXPECT_NEAR(rolling, speed, speed * 0.02f);
    }
    float startZ = car->GetTransform().Position().z;
    ForEach(&WheelCollider::SetBrakeTorque, 5000.0f);
    Seconds(4.0f);
    EXPECT_LT(std::abs(ForwardSpeed()), 0.05f);
    for (WheelCollider* w : wheels) EXPECT_NEAR(w->Rpm(), 0.0f, 0.5f);
    // Locked wheels slide on a grip of 1: about v^2 / (2 g).
    float stopping = car->GetTransform().Position().z - startZ;
    // From 6 m/s the formula gives 36 / 19.62 = 1.83 m, so 1.47 to 2.94 m would pass.
    EXPECT_GT(stopping, speed * speed / (2.0f * 9.81f) * 0.8f);
    EXPECT_LT(stopping, speed * speed / (2.0f * 9.81f) * 1.6f);
}

TEST_F(WheelFixture, DampingRateSlowsTheRollingCar) {
    Seconds(1.0f);
    body->SetVelocity(Vector3(0, 0, 10));
    Seconds(0.5f);
    // The baseline, read before the damping is set. That it is still above 9 shows the car hardly
    // slows by itself, so the later loss comes from the damping.
    float free = ForwardSpeed();
    ForEach(&WheelCollider::SetWheelDampingRate, 3000.0f);
    Seconds(1.0f);
    EXPECT_GT(free, 9.0f);
    EXPECT_LT(ForwardSpeed(), free - 3.0f);
}

TEST_F(WheelFixture, SidewaysPushSlidesOnTheTyresAndGripStopsIt) {
    Seconds(1.0f);
    body->SetVelocity(Vector3(8, 0, 0));
    // In 0.2 s a grip of 1 takes about 1.96 m/s, leaving some 6 of the 8. The bound below allows a
    // fifth more friction: 8 - 2.35 = 5.65.
    Seconds(0.2f);
    WheelHit hit;
    ASSERT_TRUE(wheels[0]->GetGroundHit(hit));
    // Friction cannot take more than grip x g of the speed: still sliding.
    EXPECT_GT(body->Velocity().x, 8.0f - 9.81f * 0.2f * 1.2f);
    EXPECT_GT(hit.sidewaysSlip, 3.0f);
    Seconds(2.0f);
    EXPECT_LT(std::abs(body->Velocity().x), 0.1f);
    // The hit holds the values of the earlier call, so it has to be fetched again to see the
    // present slip.
    ASSERT_TRUE(wheels[0]->GetGroundHit(hit));
    EXPECT_LT(std::abs(hit.sidewaysSlip), 0.1f);
}

TEST_F(WheelFixture, SteeredWheelsTurnTheCar) {
    Seconds(1.0f);
    wheels[0]->SetSteerAngle(20.0f);
    wheels[1]->SetSteerAngle(20.0f);
    body->SetVelocity(Vector3(0, 0, 6));
    Seconds(1.0f);
    // Positive steer turns clockwise seen from above: to the right.
    EXPECT_GT(car->GetTransform().EulerAngles().y, 10.0f);
    // Angles come back as 0 to 360, so a left turn of 10 degrees would read 350 and pass the check
    // above; this bound rules it out.
    EXPECT_LT(car->GetTransform().EulerAngles().y, 180.0f);
    EXPECT_GT(car->GetTransform().Position().x, 0.2f);
}

TEST_F(WheelFixture, BodyOnWheelsTakesTorqueAsAccelerationAndDrag) {
    Seconds(1.0f);
    // On ice, so the tyres take none of it.
    for (WheelCollider* w : wheels) w->SetGrip(0.0f, 0.0f);
    body->AddTorque(Vector3(0, 3, 0), ForceMode::Acceleration);
    // A frame need not contain a physics step, so frames run one at a time until the count moves
    // and the torque has been applied.
    uint64_t steps = physics.World().StepCount();
    while (physics.World().StepCount() == steps) engine.RunHeadless(1);
    // As an acceleration the torque ignores the body's inertia: one step adds 3 * dt to the spin.
    EXPECT_NEAR(body->AngularVelocity().y, 3.0f * engine.GetTime().FixedDeltaTime(), 0.02f);
    for (WheelCollider* w : wheels) w->SetGrip(1.0f, 1.0f);
    Seconds(2.0f);
    // Clears the spin left by the first half, which would turn the car away from z and spoil
    // ForwardSpeed.
    body->SetAngularVelocity(Vector3(0.0f));
    // Drag on a freely rolling car: v / (1 + dt drag) each step.
    ForEach(&WheelCollider::SetWheelDampingRate, 0.0f);
    body->SetVelocity(Vector3(0, 0, 10));
    Seconds(0.2f);
    float before = ForwardSpeed();
    body->SetDrag(1.0f);
    Seconds(1.0f);
    float dt = engine.GetTime().FixedDeltaTime();
    // One second holds 1 / dt steps. With a dt of 0.02, for example, (1 / 1.02)^50 is 0.37, so 10
    // m/s would fall to about 3.7.
    float expected = before * std::pow(1.0f / (1.0f + dt), 1.0f / dt);
    EXPECT_NEAR(ForwardSpeed(), expected, before * 0.05f);
}

TEST_F(WheelFixture, LowCentreOfMassLeansLessInASlide) {
    // Pushes the car sideways at 3 m/s and returns its largest lean in the next second. It then
    // waits three more seconds so that the next call starts from rest, but leaves the centre of
    // mass where it put it.
    auto maxRoll = [&](float comY) {
        body->SetCenterOfMass(Vector3(0, comY, 0));
        EXPECT_NEAR(body->WorldCenterOfMass().y, car->GetTransform().Position().y + comY, 1e-4f);
        body->SetVelocity(Vector3(3, 0, 0));
        float most = 0.0f;
        for (int i = 0; i < 60; ++i) {
            engine.RunHeadless(1);
            float z = car->GetTransform().EulerAngles().z;
            // Folds both directions into one size of lean: 355 degrees counts as 5.
            most = std::max(most, z > 180.0f ? 360.0f - z : z);
        }
        Seconds(3.0f);
        return most;
    };
    Seconds(1.0f);
    float high = maxRoll(0.3f);
    float low = maxRoll(-0.3f);
    // Shows that the car leaned without tipping over, as otherwise the comparison below would mean
    // little.
    EXPECT_LT(high, 45.0f);
    EXPECT_GT(high, low + 0.5f);
}
