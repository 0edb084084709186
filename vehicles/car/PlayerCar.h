// The driving physics of a drivable car, on the car's scene object: turns
// the stick, read relative to CameraDirection, into wheel motor, brake and
// steering orders (CarDrive.h) and extra yaw torques, every physics step.
// Disabled while traffic drives the car.
#pragma once

#include "core/utils/DoubleCurveEvaulator.h"
#include "host/math/Curve.h"
#include "host/render/ParticleSystem.h"
#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"
#include "host/traffic/VehicleLights.h"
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
    static inline float CollisionSoundTreshhold = 0.1f; // the least hit force (speed / MaxSpeed) that sounds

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
    Host::ObjectHandle highlightEffect; // the body whose renderers draw the outline; may be none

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
        v("highlightEffect", highlightEffect);
        v("_sparks", _sparks);
        v("_skidSmoke", _skidSmoke);
    }

    float CurrentSpeed() const { return _currentSpeed; } // km/h
    // Zero stick, and one physics step at once so the wheels take it now.
    void StopCar();
    // StopCar, then held still for `time` seconds whatever the stick.
    void StopCarForced(float time);
    // The outline around the car's body; nothing without a highlight effect.
    void SetHighlight(bool on);
    // A wheel laid (or tried to lay) a skid mark: the player's car smokes.
    void OnAddSkid();
    void SetSkidSmoke(Host::ComponentHandle<Host::ParticleSystem> smoke) { _skidSmoke = smoke; }
    // The collision sound's surface by the other object's layer and height.
    static const char* CollisionSurface(int layer, float otherY);

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnCollisionEnter(const Host::Collision& collision) override;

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
    Host::ComponentHandle<Host::ParticleSystem> _skidSmoke;
    float _skidTime = 0;
    Host::ComponentHandle<Host::VehicleLights> _lights;
};

} // namespace Kestrine
