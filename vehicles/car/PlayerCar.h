// The driving physics of a drivable car, on the car's scene object: turns
// the stick, read relative to CameraDirection, into wheel motor, brake and
// steering orders (CarDrive.h) and extra yaw torques, every physics step.
// Disabled while traffic drives the car.
#pragma once

#include "core/utils/DoubleCurveEvaulator.h"
#include "host/math/Curve.h"
#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"
#include "vehicles/car/AxleInfo.h"
#include "vehicles/car/CarDrive.h"

#include <vector>

namespace Host {
class Rigidbody;
} // namespace Host

namespace Kestrine {

class PlayerCar : public Host::Behaviour {
public:
    static constexpr float MaxSpeed = 100.0f; // km/h counted as 1 by the speed sound and the hit force
    static constexpr float LockBackwardTime = kLockBackwardTime;

    std::vector<AxleInfo> axleInfos;
    Host::ObjectHandle centerOfMass;
    float maxMotorTorque = 0;
    float maxSteeringAngle = 0;
    float brakeTime = 0;
    float maxBrakeForce = 0;
    float forceBrakeDrag = 0;
    int wheelSubsteps = 1;
    Host::Curve boostTorque;
    Host::Curve driftForceFactor;
    Host::Curve additionalSteeringForce;

    bool brake = false;
    bool reverse = false;
    float realtimeSinceStartup = 0;
    Host::Vector3 CameraDirection{0.0f, 0.0f, 1.0f};
    float BackWasdAngleLimit = 0;
    bool MaxSteering = false;
    Host::Vector2 InputVector{0.0f};
    DoubleCurveEvaulator SpeedSteeringMultiplier;
    bool IsPlayerCar = false;

    template <class V>
    void Fields(V& v) {
        v("axleInfos", axleInfos);
        v("centerOfMass", centerOfMass);
        v("maxMotorTorque", maxMotorTorque);
        v("maxSteeringAngle", maxSteeringAngle);
        v("brakeTime", brakeTime);
        v("maxBrakeForce", maxBrakeForce);
        v("forceBrakeDrag", forceBrakeDrag);
        v("wheelSubsteps", wheelSubsteps);
        v("boostTorque", boostTorque);
        v("driftForceFactor", driftForceFactor);
        v("additionalSteeringForce", additionalSteeringForce);
        v("_sparks", _sparks);
    }

    float CurrentSpeed() const { return _currentSpeed; } // km/h
    // Zero stick, and one physics step at once so the wheels take it now.
    void StopCar();
    // StopCar, then held still for `time` seconds whatever the stick.
    void StopCarForced(float time);

    void Start() override;
    void FixedUpdate() override;
    void Update() override;

private:
    void Step();
    CarDriveSettings Settings() const;

    Host::ComponentHandle<Host::Rigidbody> _rb;
    bool _started = false;
    float _currentSpeed = 0;
    CarDriveState _drive;
    float _defaultDrag = 0;
    Host::ObjectHandle _sparks;
    float _sparksTime = 0;
};

} // namespace Kestrine
