// A wheel under a car body: a ray down the wheel object's up axis finds the
// ground; a spring and damper hold the body up, and the tyre drives, brakes
// and grips the body along the ground. The body is the nearest Rigidbody at
// or above the wheel object; the ray never hits that body's own colliders.
// Designer fields: "mass" (the wheel's), "radius", "suspensionDistance",
// "spring", "damper", "forwardGrip", "sidewaysGrip" (friction coefficients).
//
// Each fixed step, before the world steps: the ray and the suspension give
// the load N on the wheel (spring x compression + damper x compression
// speed, never pulling). Then, in sub-steps (ConfigureVehicleSubsteps), the
// wheel's spin takes the motor torque, loses spin to the damping rate, and
// the tyre exchanges impulses with the body until the contact patch rolls
// without slipping or the friction runs out: forward up to forwardGrip x N,
// sideways with what is left of sidewaysGrip x N. A spinning or locked
// wheel thus has little sideways grip left, and the car slides; the slip
// speeds are in the ground hit. The brake torque holds the spin at zero.
// Off the ground the wheel spins freely under its torques.
#pragma once

#include "host/physics/PhysicsTypes.h"
#include "host/scene/Behaviour.h"

#include <span>
#include <utility>
#include <vector>

namespace Host {

class PhysicsScene;
class PhysicsWorld;

struct WheelHit {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    ColliderId collider = kNoId;
    float force = 0.0f;        // suspension load, N
    float forwardSlip = 0.0f;  // rim speed minus ground speed along the wheel, m/s
    float sidewaysSlip = 0.0f; // ground speed across the wheel (right positive), m/s
};

class WheelCollider : public Behaviour {
public:
    template <class V>
    void Fields(V& v) {
        v("mass", _mass);
        v("radius", _radius);
        v("suspensionDistance", _suspensionDistance);
        v("spring", _spring);
        v("damper", _damper);
        v("forwardGrip", _forwardGrip);
        v("sidewaysGrip", _sidewaysGrip);
    }

    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float SuspensionDistance() const { return _suspensionDistance; }
    void SetSuspensionDistance(float distance);
    float Spring() const { return _spring; }
    void SetSpring(float spring);
    float Damper() const { return _damper; }
    void SetDamper(float damper);
    float Mass() const { return _mass; }
    void SetMass(float mass);
    void SetGrip(float forward, float sideways);

    // Commands; a value that is not finite is refused with a warning.
    float MotorTorque() const { return _motorTorque; }
    void SetMotorTorque(float torque);
    float BrakeTorque() const { return _brakeTorque; }
    void SetBrakeTorque(float torque);               // negative counts as 0
    float SteerAngle() const { return _steerAngle; } // degrees about the wheel's up axis
    void SetSteerAngle(float degrees);
    float WheelDampingRate() const { return _dampingRate; }
    void SetWheelDampingRate(float rate); // negative counts as 0

    // Below `speedThreshold` (m/s, the body's speed) the step is split into
    // `stepsBelowThreshold` sub-steps, else `stepsAboveThreshold` (1..100).
    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold);
    int SubstepsFor(float speed) const { return speed < _substepThreshold ? _stepsBelow : _stepsAbove; }

    bool IsGrounded() const { return _grounded; }
    // The last step's contact; false (hit untouched) off the ground.
    bool GetGroundHit(WheelHit& hit) const;
    float Rpm() const;
    // Spin, radians per second (positive rolls forward).
    float AngularVelocity() const { return _omega; }
    // Suspension extension below the wheel object, 0..suspensionDistance.
    float Extension() const { return _extension; }
    // Centre and rotation of the visible wheel: steered and spun.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;

    void OnEnable() override;
    void OnDisable() override;

    // Internal: the physics scene runs its wheels before each world step.
    // Lists a step works with, kept by the caller so that steps allocate
    // nothing once they have grown to the number of wheels.
    struct StepScratch {
        std::vector<BodyId> bodies;                   // per wheel
        std::vector<std::pair<BodyId, int>> grounded; // per body: its wheels on the ground
    };
    static void StepWheels(PhysicsWorld& world, std::span<WheelCollider* const> wheels, float dt, StepScratch& scratch);

private:
    void Suspend(PhysicsWorld& world, BodyId body, float dt);
    void Grip(PhysicsWorld& world, BodyId body, float bodyMass, const Vector3& centreOfMass, int groundedOnBody,
              float dt);
    void FreeSpin(float dt);
    float Inertia() const;

    PhysicsScene* _physics = nullptr;
    float _mass = 20.0f;
    float _radius = 0.35f;
    float _suspensionDistance = 0.2f;
    float _spring = 35000.0f;
    float _damper = 4500.0f;
    float _forwardGrip = 1.0f;
    float _sidewaysGrip = 1.0f;
    float _motorTorque = 0.0f;
    float _brakeTorque = 0.0f;
    float _steerAngle = 0.0f;
    float _dampingRate = 0.25f;
    float _substepThreshold = 1.0f;
    int _stepsBelow = 1;
    int _stepsAbove = 1;
    // Step state.
    bool _grounded = false;
    WheelHit _hit;
    float _omega = 0.0f;
    float _spin = 0.0f; // degrees
    float _extension = 0.0f;
    bool _registered = false;
};

} // namespace Host
