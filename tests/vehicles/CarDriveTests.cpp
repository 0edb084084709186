/*
 * Checks the car's drive logic with plain records in place of physics. The fixture holds settings
 * and curves, and Input builds one frame's stick and speed; DecideCarDrive turns these and a
 * CarDriveState into a step, which Drive passes through OrderForWheel to the wheels of each axle.
 * State and wheels carry over between steps, so the braking test depends on the order of its
 * calls, while the table test starts each case with fresh ones.
 */
#include "vehicles/car/CarDrive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Kestrine;
using Host::Vector2;
using Host::Vector3;

namespace {

// The settings point at the curves declared here, and each input at unitSteering, so the fixture
// has to outlive the steps taken with them.
struct DriveFixture : ::testing::Test {
    Host::Curve boost = Host::Curve::Constant(-100.0f, 100.0f, 0.0f);
    Host::Curve drift = Host::Curve::Linear(1.0f, 0.0f, 21.0f, 2.0f); // none below 1 m/s
    Host::Curve extraSteer = Host::Curve::Constant(0.0f, 100.0f, 0.5f);
    DoubleCurveEvaulator unitSteering{Host::Curve::Constant(0.0f, 1.0f, 1.0f), Host::Curve::Constant(0.0f, 1.0f, 1.0f),
                                      0.0f, 1.0f};
    CarDriveSettings settings;

    void SetUp() override {
        settings.maxMotorTorque = 1000.0f;
        settings.maxSteeringAngle = 30.0f;
        settings.brakeTime = 1.0f;
        settings.maxBrakeForce = 3000.0f;
        settings.forceBrakeDrag = 2.0f;
        settings.defaultDrag = 0.05f;
        settings.boostTorque = &boost;
        settings.driftForceFactor = &drift;
        settings.additionalSteeringForce = &extraSteer;
    }
    CarDriveInput Input(Vector2 stick, float forwardSpeed) const {
        CarDriveInput in;
        in.stick = stick;
        // Camera and car both look along +z, so the stick's own angle is also its angle to the
        // car: (0, 1) is straight on, (1, 1) is 45 degrees right.
        in.cameraDirection = Vector3(0, 0, 1);
        in.carForward = Vector3(0, 0, 1);
        in.localForwardSpeed = forwardSpeed;
        in.backAngleLimit = 120.0f;
        in.speedSteering = &unitSteering;
        return in;
    }
};

// A wheel as a plain record: what the orders leave on it.
struct FakeWheel {
    float steer = 0, motor = 0, damping = 0.25f, brake = 0;
    // An order changes only the values it flags; the rest keep what an earlier step left. A brake
    // therefore stays on until an order sets it back to 0.
    void Take(const WheelOrder& o) {
        if (o.setSteer) steer = o.steerAngle;
        if (o.setMotor) motor = o.motorTorque;
        if (o.setDamping) damping = o.dampingRate;
        if (o.setBrake) brake = o.brakeTorque;
    }
};
struct FakeAxle {
    bool motor, steering;
    FakeWheel left, right;
};

void Drive(std::vector<FakeAxle>& axles, const CarDriveStep& step, const CarDriveState& state,
           const CarDriveSettings& settings) {
    if (!step.applied) return;
    for (FakeAxle& a : axles) {
        a.left.Take(OrderForWheel(step, state, settings, a.motor, a.steering, 5.0f, true));
        a.right.Take(OrderForWheel(step, state, settings, a.motor, a.steering, 5.0f, true));
    }
}

} // namespace

TEST_F(DriveFixture, StickToThrottleAndSteer) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::string name;
        Vector2 stick;
        float speed;     // along the car, m/s
        float lockTimer; // backward lock left, s
        bool maxSteering;
        float steerAngle;   // expected wheel angle, degrees
        float throttleSign; // +1, -1, 0
        bool drifting;
        bool touched;
    };
    // Steering grows with the stick's angle: 45 degrees gives 30 * 45 / 90 = 15. The stick (0.05,
    // -1) is about 177 degrees off, past the back limit of 120, so speed and lock timer decide
    // between reversing, drifting and steering round. 0.0873 rad is 5 degrees, worth only 1.7
    // without MaxSteering.
    const std::vector<Case> cases = {
        {"released", {0, 0}, 0.0f, 0.5f, false, 0.0f, 0, false, true},
        {"straight on", {0, 1}, 5.0f, 0.5f, false, 0.0f, +1, false, true},
        {"at rest, stick behind: reverse at full lock", {0.05f, -1}, 0.0f, 0.5f, false, 30.0f, -1, false, true},
        {"forward with the lock running: throttle and drift", {0.05f, -1}, 10.0f, 0.5f, false, 30.0f, +1, true, true},
        {"lock run out: steer round", {0.05f, -1}, 10.0f, 0.0f, false, 30.0f, +1, false, true},
        {"right at 45 degrees", {1, 1}, 5.0f, 0.5f, false, 30.0f * 45.0f / 90.0f, +1, false, true},
        {"5 degrees off with MaxSteering: full lock",
         {std::sin(0.0873f), std::cos(0.0873f)},
         5.0f,
         0.5f,
         true,
         30.0f,
         +1,
         false,
         true},
        {"not a number: no wheel touched", {nan, 1}, 5.0f, 0.5f, false, 7.0f, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CarDriveState state;
        state.lockBackwardTimer = c.lockTimer;
        state.brakeTimer = settings.brakeTime;
        std::vector<FakeAxle> axles = {{false, true, {}, {}}, {true, false, {}, {}}};
        // 7 is none of the angles a case works out, so a wheel still at 7 was not steered.
        for (FakeAxle& a : axles) a.left.steer = a.right.steer = 7.0f;
        CarDriveInput in = Input(c.stick, c.speed);
        in.maxSteering = c.maxSteering;
        CarDriveStep step = DecideCarDrive(settings, in, state);
        Drive(axles, step, state, settings);
        EXPECT_EQ(step.applied, c.touched);
        EXPECT_NEAR(axles[0].left.steer, c.steerAngle, 0.5f);
        EXPECT_NEAR(axles[0].right.steer, c.steerAngle, 0.5f);
        EXPECT_EQ(axles[1].left.steer, 7.0f); // the driven axle does not steer
        if (!c.touched) {
            EXPECT_EQ(axles[1].left.motor, 0.0f);
            continue;
        }
        float motor = axles[1].left.motor;
        if (c.throttleSign > 0) {
            EXPECT_GT(motor, 1.0f);
        } else if (c.throttleSign < 0) {
            EXPECT_LT(motor, -1.0f);
        } else {
            EXPECT_LT(std::abs(motor), 0.001f);
        }
        // With the stick released even the undriven axle is left a torque of 0.0001; under
        // throttle it gets exactly 0.
        EXPECT_EQ(axles[0].left.motor, c.throttleSign == 0 ? 0.0001f : 0.0f);
        EXPECT_EQ(step.driftTorque != Vector3(0.0f), c.drifting);
        // Backward throttle counts as braking until the car really rolls backwards, so the case at
        // rest expects the brake flag.
        EXPECT_EQ(step.brake, c.throttleSign < 0 && c.speed >= 0.0f);
    }
}

TEST_F(DriveFixture, ReversingCarSteersStraighterAsTheStickPointsStraightBehind) {
    CarDriveState state;
    state.lockBackwardTimer = 0.5f;
    // 2.1 rad is 120.3 degrees, just past the limit of 120, where the steering is still nearly
    // full; the second stick is almost exactly at 180, where it has faded out.
    CarDriveStep atLimit = DecideCarDrive(settings, Input({std::sin(2.1f), std::cos(2.1f)}, -3.0f), state);
    CarDriveStep behind = DecideCarDrive(settings, Input({0.0001f, -1}, -3.0f), state);
    EXPECT_LT(atLimit.throttle, 0.0f);
    EXPECT_TRUE(atLimit.reverse);
    EXPECT_FALSE(atLimit.brake);
    EXPECT_GT(std::abs(atLimit.steer), 0.9f);
    EXPECT_LT(std::abs(behind.steer), 0.01f);
}

// Released stick: damping alone ramps up over brakeTime, then the full brake;
// a forced stop brakes fully from its first step and holds the drag. The
// undriven axle is released as soon as the motor pulls again.
TEST_F(DriveFixture, BrakingRegimesOverStepsWithAnUndrivenAxle) {
    CarDriveState state;
    std::vector<FakeAxle> axles = {{false, true, {}, {}}, {true, false, {}, {}}};
    // No step length is passed, so the loop counts below hold only for steps of 0.02 s.
    auto step = [&](Vector2 stick, float speed) {
        CarDriveStep s = DecideCarDrive(settings, Input(stick, speed), state);
        Drive(axles, s, state, settings);
        return s;
    };
    step({0, 1}, 5.0f);
    EXPECT_EQ(axles[0].left.brake, 0.0f);
    // Coast: 25 steps of 0.02 s is half of brakeTime.
    for (int i = 0; i < 25; ++i) step({0, 0}, 5.0f);
    for (const FakeAxle& a : axles) {
        EXPECT_NEAR(a.left.damping, 1500.0f, 1.0f);
        EXPECT_EQ(a.left.brake, 0.0f);
    }
    // 30 more make 55 steps or 1.1 s, just past the brakeTime of 1 s, so the ramp is over and the
    // full brake is on.
    for (int i = 0; i < 30; ++i) step({0, 0}, 0.0f);
    for (const FakeAxle& a : axles) {
        EXPECT_EQ(a.left.damping, 3000.0f);
        EXPECT_EQ(a.right.brake, 3000.0f);
    }
    // Driving off from the stop: no axle stays braked.
    step({0, 1}, 0.0f);
    for (const FakeAxle& a : axles) {
        EXPECT_EQ(a.left.brake, 0.0f);
        EXPECT_EQ(a.right.damping, 0.0f);
    }
    EXPECT_GT(axles[1].left.motor, 0.0f);
    // A forced stop of 3 s with the stick held.
    state.forceBrakeTime = 3.0f;
    // 3 s is 150 steps of 0.02 s. Steps 149 and 150 go unchecked, since rounding in the timer may
    // end the stop a step early or late.
    for (int i = 0; i < 200; ++i) {
        CarDriveStep s = step({0, 1}, 2.0f);
        if (i < 149) {
            EXPECT_EQ(s.drag, settings.forceBrakeDrag);
            EXPECT_EQ(axles[0].left.brake, 3000.0f);
            EXPECT_EQ(s.motorTorque, 0.0f);
        } else if (i > 150) {
            EXPECT_EQ(s.drag, settings.defaultDrag);
            EXPECT_GT(s.motorTorque, 0.0f);
        }
    }
}

TEST_F(DriveFixture, NoBrakeTimeBrakesFullyAtOnce) {
    settings.brakeTime = 0.0f;
    CarDriveState state;
    CarDriveStep s = DecideCarDrive(settings, Input({0, 0}, 3.0f), state);
    EXPECT_EQ(s.brakeForce, settings.maxBrakeForce);
}
