// The driving decision of one physics step of a car, apart from the wheels
// and the body it commands: from the stick read relative to a reference
// direction to throttle, steering, yaw torques and each wheel's orders.
#pragma once

#include "core/utils/DoubleCurveEvaulator.h"
#include "host/math/Curve.h"
#include "host/math/Math.h"

namespace Kestrine {

struct CarDriveSettings {
    float maxMotorTorque = 0;
    float maxSteeringAngle = 0;
    float brakeTime = 0;
    float maxBrakeForce = 0;
    float forceBrakeDrag = 0;
    float defaultDrag = 0;
    const Host::Curve* boostTorque = nullptr;
    const Host::Curve* driftForceFactor = nullptr;
    const Host::Curve* additionalSteeringForce = nullptr;
};

// What the driver and the body give this step.
struct CarDriveInput {
    Host::Vector2 stick{0.0f};
    Host::Vector3 cameraDirection{0.0f, 0.0f, 1.0f};
    Host::Vector3 carForward{0.0f, 0.0f, 1.0f}; // world
    float localForwardSpeed = 0;                // body velocity along the car's z, m/s
    float backAngleLimit = 0;                   // degrees
    bool maxSteering = false;
    const DoubleCurveEvaulator* speedSteering = nullptr;
    float dt = 0.02f;
};

// Carried from step to step.
struct CarDriveState {
    float driftMultiplier = 0;
    float brakeTimer = 0;
    float forceBrakeTime = 0;
    float lockBackwardTimer = 0;
};

struct CarDriveStep {
    bool applied = true; // false: the steering was not a number; nothing is touched
    float fwd = 0;       // forward speed plus 0.1, m/s
    float throttle = 0;
    float steer = 0;
    float motorTorque = 0;
    float brakeForce = 0;
    float steerAngle = 0;
    float drag = 0;
    bool brake = false;
    bool reverse = false;
    Host::Vector3 driftTorque{0.0f}; // yaw accelerations; zero when not a number
    Host::Vector3 steeringTorque{0.0f};
};

// One wheel's orders; a value not set leaves the wheel's as it is.
struct WheelOrder {
    bool setSteer = false;
    float steerAngle = 0;
    bool setMotor = false;
    float motorTorque = 0;
    bool setDamping = false;
    float dampingRate = 0;
    bool setBrake = false;
    float brakeTorque = 0;
};

inline constexpr float kLockBackwardTime = 0.5f;

CarDriveStep DecideCarDrive(const CarDriveSettings& settings, const CarDriveInput& input, CarDriveState& state);

// Orders for a wheel of an axle that is driven (`motor`) and/or `steering`.
// While the motor pulls, every wheel's brake and damping are released, so
// an undriven axle never stays braked from a stop.
WheelOrder OrderForWheel(const CarDriveStep& step, const CarDriveState& state, const CarDriveSettings& settings,
                         bool motor, bool steering, float inAirDampingRate, bool grounded);

} // namespace Kestrine
