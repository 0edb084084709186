#include "vehicles/car/PlayerCar.h"

#include "core/bridge/MonoLink.h"
#include "host/physics/Rigidbody.h"
#include "host/physics/WheelCollider.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

#include <cmath>

namespace Kestrine {

namespace {

template <class F>
void ForBothWheels(const AxleInfo& axle, F&& f) {
    if (auto* left = axle.leftWheel.Get()) f(*left);
    if (auto* right = axle.rightWheel.Get()) f(*right);
}

void Apply(Host::WheelCollider& wheel, const WheelOrder& order) {
    if (order.setSteer) wheel.SetSteerAngle(order.steerAngle);
    if (order.setMotor) wheel.SetMotorTorque(order.motorTorque);
    if (order.setDamping) wheel.SetWheelDampingRate(order.dampingRate);
    if (order.setBrake) wheel.SetBrakeTorque(order.brakeTorque);
}

// The visible wheel follows its collider.
void PlaceVisibleWheel(const Host::WheelCollider& wheel) {
    if (wheel.Object().ChildCount() == 0) return;
    Host::Vector3 position;
    Host::Quaternion rotation;
    wheel.GetWorldPose(position, rotation);
    Host::Transform& visible = wheel.Object().Child(0)->GetTransform();
    visible.SetPosition(position);
    visible.SetRotation(rotation);
}

} // namespace

CarDriveSettings PlayerCar::Settings() const {
    CarDriveSettings s;
    s.maxMotorTorque = maxMotorTorque;
    s.maxSteeringAngle = maxSteeringAngle;
    s.brakeTime = brakeTime;
    s.maxBrakeForce = maxBrakeForce;
    s.forceBrakeDrag = forceBrakeDrag;
    s.defaultDrag = _defaultDrag;
    s.boostTorque = &boostTorque;
    s.driftForceFactor = &driftForceFactor;
    s.additionalSteeringForce = &additionalSteeringForce;
    return s;
}

void PlayerCar::Start() {
    _started = true;
    Host::Rigidbody* rb = Object().GetBehaviour<Host::Rigidbody>();
    if (rb) {
        _rb = HandleOf(*rb);
        if (Host::SceneObject* centre = centerOfMass.Get()) rb->SetCenterOfMass(centre->GetTransform().LocalPosition());
        _defaultDrag = rb->Drag();
    }
    for (const AxleInfo& axle : axleInfos)
        ForBothWheels(axle,
                      [&](Host::WheelCollider& w) { w.ConfigureVehicleSubsteps(1.0f, wheelSubsteps, wheelSubsteps); });
}

void PlayerCar::FixedUpdate() {
    if (_started) Step();
}

void PlayerCar::StopCar() {
    InputVector = Host::Vector2(0.0f);
    Step();
}

void PlayerCar::StopCarForced(float time) {
    StopCar();
    _drive.forceBrakeTime = time;
}

void PlayerCar::Step() {
    Host::Rigidbody* rb = _rb.Get();
    if (!rb) return;
    const float dt = GetTime().FixedDeltaTime();
    Host::Transform& t = GetTransform();
    const Host::Vector3 velocity = rb->Velocity();
    CarDriveInput input;
    input.stick = InputVector;
    input.cameraDirection = CameraDirection;
    input.carForward = t.Forward();
    input.localForwardSpeed = t.InverseTransformDirection(velocity).z;
    input.backAngleLimit = BackWasdAngleLimit;
    input.maxSteering = MaxSteering;
    input.speedSteering = &SpeedSteeringMultiplier;
    input.dt = dt;
    _currentSpeed = std::abs(input.localForwardSpeed + 0.1f) * 3.6f;

    // Sparks on a hard vertical knock.
    if (std::abs(velocity.y / dt) > 40.0f) {
        _sparksTime = 0.5f;
        if (Host::SceneObject* sparks = _sparks.Get()) sparks->SetActive(true);
    }
    _sparksTime -= dt;
    if (_sparksTime <= 0.0f)
        if (Host::SceneObject* sparks = _sparks.Get(); sparks && sparks->ActiveSelf()) sparks->SetActive(false);

    const CarDriveSettings settings = Settings();
    const CarDriveStep step = DecideCarDrive(settings, input, _drive);
    rb->SetDrag(step.drag);
    if (!step.applied) return;
    rb->AddTorque(step.driftTorque, Host::ForceMode::Acceleration);
    rb->AddTorque(step.steeringTorque, Host::ForceMode::Acceleration);
    brake = step.brake;
    reverse = step.reverse;
    for (const AxleInfo& axle : axleInfos) {
        ForBothWheels(axle, [&](Host::WheelCollider& w) {
            Apply(w, OrderForWheel(step, _drive, settings, axle.motor, axle.steering, axle.inAirDampingRate,
                                   w.IsGrounded()));
            PlaceVisibleWheel(w);
        });
    }
}

void PlayerCar::Update() { realtimeSinceStartup += GetTime().DeltaTime(); }

} // namespace Kestrine
