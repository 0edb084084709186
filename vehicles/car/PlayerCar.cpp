/*
 * Drives a car's body, wheels, lights, effects and sounds. Start takes the handles and the resting
 * drag, and FixedUpdate then runs Step, which feeds the public input fields to DecideCarDrive and
 * applies the result to the body and each wheel. Step leaves the speed and the brake and reverse
 * flags behind for Update, which passes them to lights and sound, and for OnCollisionEnter, which
 * scales the knock by the speed.
 */
#include "vehicles/car/PlayerCar.h"

#include "core/bridge/MonoLink.h"
#include "host/audio/Audio.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/physics/WheelCollider.h"
#include "host/render/MeshRenderer.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "vehicles/skidmarks/WheelSkid.h"

#include <cmath>
#include <limits>

namespace Kestrine {

namespace {

template <class F>
void ForBothWheels(const AxleInfo& axle, F&& f) {
    // A wheel whose handle is dead is skipped, and the other one still gets its orders.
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
    // Child(0) is taken below, so a collider with no visible wheel has to leave here.
    if (wheel.Object().ChildCount() == 0) return;
    Host::Vector3 position;
    Host::Quaternion rotation;
    wheel.GetWorldPose(position, rotation);
    Host::Transform& visible = wheel.Object().Child(0)->GetTransform();
    visible.SetPosition(position);
    visible.SetRotation(rotation);
}

// The names become numeric ids at compile time, so a misspelt name still builds and simply stands
// for another id.
constexpr uint32_t kEngineNpcStart = Host::AudioId("CAR_ENGINE_NPC_START");
constexpr uint32_t kEngineNpcStop = Host::AudioId("CAR_ENGINE_NPC_STOP");
constexpr uint32_t kEngineStart = Host::AudioId("CAR_ENGINE_START");
constexpr uint32_t kEngineStop = Host::AudioId("CAR_ENGINE_STOP");
constexpr uint32_t kSteeringStart = Host::AudioId("CAR_STEERING_START");
constexpr uint32_t kSteeringStop = Host::AudioId("CAR_STEERING_STOP");
constexpr uint32_t kBrake = Host::AudioId("CAR_BRAKE");
constexpr uint32_t kCollision = Host::AudioId("CAR_COLLISION");
constexpr uint32_t kPlayerLocation = Host::AudioId("ST_PLAYER_LOCATION");
constexpr uint32_t kLocationCar = Host::AudioId("PLAYER_LOCATION_CAR");
constexpr uint32_t kLocationOutside = Host::AudioId("PLAYER_LOCATION_OUTSIDE");
constexpr uint32_t kCollisionSurface = Host::AudioId("SW_COLLISION_SURFACE");
constexpr uint32_t kCollisionForce = Host::AudioId("RTPC_COLLISION_FORCE");
constexpr uint32_t kCarSteering = Host::AudioId("RTPC_CAR_STEERING");
constexpr uint32_t kCarLoad = Host::AudioId("RTPC_CAR_LOAD");
constexpr uint32_t kCarSpeed = Host::AudioId("RTPC_CAR_SPEED");

// Without an audio host the car is silent.
void Post(const Host::Behaviour& car, uint32_t event) {
    if (Host::Audio* audio = Host::Audio::Find(car.GetScene())) audio->PostEvent(event, car.Object().Handle());
}

void Parameter(const Host::Behaviour& car, uint32_t parameter, float value) {
    if (Host::Audio* audio = Host::Audio::Find(car.GetScene()))
        audio->SetGameParameter(parameter, value, car.Object().Handle());
}

// The state is set without an object, so it is shared by the whole audio host: the last car
// enabled or disabled decides it.
void PlayerLocation(const Host::Behaviour& car, uint32_t where) {
    if (Host::Audio* audio = Host::Audio::Find(car.GetScene())) audio->SetState(kPlayerLocation, where);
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
    // The curves are passed by address and belong to this car, so the settings must not outlive
    // it. Step uses them within one call.
    s.boostTorque = &boostTorque;
    s.driftForceFactor = &driftForceFactor;
    s.additionalSteeringForce = &additionalSteeringForce;
    return s;
}

void PlayerCar::OnEnable() {
    Post(*this, kEngineNpcStop);
    PlayerLocation(*this, kLocationCar);
    Post(*this, kEngineStart);
    Post(*this, kSteeringStart);
}

void PlayerCar::OnDisable() {
    PlayerLocation(*this, kLocationOutside);
    Post(*this, kEngineStop);
    Post(*this, kSteeringStop);
}

void PlayerCar::Start() {
    _started = true;
    Post(*this, kEngineNpcStart);
    Host::Rigidbody* rb = Object().GetBehaviour<Host::Rigidbody>();
    if (rb) {
        _rb = HandleOf(*rb);
        if (Host::SceneObject* centre = centerOfMass.Get()) rb->SetCenterOfMass(centre->GetTransform().LocalPosition());
    }
    if (Host::VehicleLights* lights = Object().GetBehaviour<Host::VehicleLights>()) {
        _lights = HandleOf(*lights);
        lights->Initialise();
    }
    // Read before the first Step, which overwrites the body's drag every time; read later, a
    // forced stop's drag could be taken for the normal one.
    if (rb) _defaultDrag = rb->Drag();
    for (const AxleInfo& axle : axleInfos)
        ForBothWheels(axle,
                      [&](Host::WheelCollider& w) { w.ConfigureVehicleSubsteps(1.0f, wheelSubsteps, wheelSubsteps); });
    // The skid handler holds a handle, not the car itself, so a skid reported after the car is
    // destroyed does nothing.
    const Host::ComponentHandle<PlayerCar> self = HandleOf(*this);
    for (WheelSkid* skid : Object().GetBehavioursInChildren<WheelSkid>()) {
        // Removing under the same id first keeps one handler per wheel if Start runs again.
        skid->RemoveSkidHandler(InstanceId());
        skid->AddSkidHandler(InstanceId(), [self] {
            if (PlayerCar* car = self.Get()) car->OnAddSkid();
        });
    }
}

void PlayerCar::SetHighlight(bool on) {
    Host::SceneObject* body = highlightEffect.Get();
    if (!body) return;
    for (Host::MeshRenderer* renderer : body->GetBehavioursInChildren<Host::MeshRenderer>(true)) renderer->outline = on;
}

void PlayerCar::OnAddSkid() {
    if (!IsPlayerCar) return;
    // Each new skid refills the half second, so the smoke runs on through a long skid; Update
    // stops it when no skid has come for that time.
    _skidTime = 0.5f;
    if (Host::ParticleSystem* smoke = _skidSmoke.Get()) {
        smoke->Object().SetActive(true);
        smoke->Play();
    }
}

// The layer is tested before the height, so something on layer 14 or 9 keeps its own sound even
// below zero. For the rest the height of the object's origin decides: -0.1 is road, 0 is an
// obstacle.
const char* PlayerCar::CollisionSurface(int layer, float otherY) {
    if (layer == 14) return "COLLISION_SURFACE_NPC";
    if (layer == 9) return "COLLISION_SURFACE_TRAFFIC";
    return otherY < 0.0f ? "COLLISION_SURFACE_ROAD" : "COLLISION_SURFACE_OBSTACLE";
}

// Reached also while disabled (a traffic car still sounds its knocks).
void PlayerCar::OnCollisionEnter(const Host::Collision& collision) {
    // The force is the share of MaxSpeed at the last Step, not the strength of the hit: 50 with a
    // MaxSpeed of 100 gives 0.5. Whatever was struck, a slow car stays under the threshold.
    const float force = _currentSpeed / MaxSpeed;
    if (force == std::numeric_limits<float>::infinity() || force < CollisionSoundTreshhold) return;
    Host::PhysicsScene* physics = Host::PhysicsScene::Find(GetScene());
    Host::SceneObject* other = physics ? physics->GetColliderObject(collision.collider) : nullptr;
    const char* surface =
        other ? CollisionSurface(other->Layer(), other->GetTransform().Position().y) : "COLLISION_SURFACE_OBSTACLE";
    if (Host::Audio* audio = Host::Audio::Find(GetScene())) {
        // Surface and force go in before the event, so that the sound starts with this knock's
        // values.
        audio->SetSwitch(kCollisionSurface, Host::AudioId(surface), Object().Handle());
        audio->SetGameParameter(kCollisionForce, force, Object().Handle());
        audio->PostEvent(kCollision, Object().Handle());
    }
}

void PlayerCar::FixedUpdate() {
    if (_started) Step();
}

// Steps at once instead of waiting for FixedUpdate, so the wheels get their release orders even if
// the car is disabled right after. The extra step also takes one dt off the drive timers.
void PlayerCar::StopCar() {
    InputVector = Host::Vector2(0.0f);
    Step();
}

void PlayerCar::StopCarForced(float time) {
    StopCar();
    // Set after StopCar, so its step does not use the new time; the forced brake starts with the
    // next one. That step subtracts dt before testing, so a time no longer than one step has no
    // effect.
    _drive.forceBrakeTime = time;
}

void PlayerCar::Step() {
    Host::Rigidbody* rb = _rb.Get();
    // The handle is empty until Start has found a body, so StopCar called earlier only clears the
    // stick.
    if (!rb) return;
    const float dt = GetTime().FixedDeltaTime();
    Host::Transform& t = GetTransform();
    const Host::Vector3 velocity = rb->Velocity();
    CarDriveInput input;
    input.stick = InputVector;
    input.cameraDirection = CameraDirection;
    input.carForward = t.Forward();
    // Only motion along the car's own z counts; a sideways slide adds no speed.
    input.localForwardSpeed = t.InverseTransformDirection(velocity).z;
    input.backAngleLimit = BackWasdAngleLimit;
    input.maxSteering = MaxSteering;
    input.speedSteering = &SpeedSteeringMultiplier;
    input.dt = dt;
    // Converted to km/h with the same 0.1 offset as the drive decision: 10 m/s gives 36.36, and a
    // car at rest 0.36.
    _currentSpeed = std::abs(input.localForwardSpeed + 0.1f) * 3.6f;

    // Sparks on a hard vertical knock.
    if (std::abs(velocity.y / dt) > 40.0f) {
        // With a fixed step of 0.02 s the test above passes at a vertical speed over 0.8 m/s. Each
        // such step refills the time, so the sparks go out half a second after the last one.
        _sparksTime = 0.5f;
        if (Host::SceneObject* sparks = _sparks.Get()) sparks->SetActive(true);
    }
    _sparksTime -= dt;
    if (_sparksTime <= 0.0f)
        if (Host::SceneObject* sparks = _sparks.Get(); sparks && sparks->ActiveSelf()) sparks->SetActive(false);

    const CarDriveSettings settings = Settings();
    const CarDriveStep step = DecideCarDrive(settings, input, _drive);
    // Drag is valid even in a step that is not applied, so it is set before the exit below; the
    // wheels and flags then keep their last values.
    rb->SetDrag(step.drag);
    if (!step.applied) return;
    // Acceleration mode leaves mass out, so the curves turn a heavy and a light car alike.
    rb->AddTorque(step.driftTorque, Host::ForceMode::Acceleration);
    rb->AddTorque(step.steeringTorque, Host::ForceMode::Acceleration);
    brake = step.brake;
    reverse = step.reverse;
    // Runs after DecideCarDrive because the orders read the brake timers it has just advanced.
    // Ground contact is asked wheel by wheel, as one wheel of an axle may be in the air.
    for (const AxleInfo& axle : axleInfos) {
        ForBothWheels(axle, [&](Host::WheelCollider& w) {
            Apply(w, OrderForWheel(step, _drive, settings, axle.motor, axle.steering, axle.inAirDampingRate,
                                   w.IsGrounded()));
            PlaceVisibleWheel(w);
        });
    }
    // Dividing by the maximum gives back the size of the steer value; the test avoids a division
    // by zero on a car that cannot steer.
    const float steering = maxSteeringAngle != 0.0f ? std::abs(step.steerAngle) / maxSteeringAngle : 0.0f;
    Parameter(*this, kCarSteering, steering);
    Parameter(*this, kCarLoad, step.throttle);
}

void PlayerCar::Update() {
    const float dt = GetTime().DeltaTime();
    _skidTime -= dt;
    if (_skidTime < 0.0f)
        if (Host::ParticleSystem* smoke = _skidSmoke.Get(); smoke && smoke->IsEmitting()) smoke->Stop();
    // Adds up this car's own Update times, so the clock for the lights stands still while Update
    // is not running.
    realtimeSinceStartup += dt;
    if (Host::VehicleLights* lights = _lights.Get()) {
        // The flags come from the last applied Step and hold over frames that have no physics step
        // between them.
        lights->SetBrakeLights(brake);
        lights->SetReverseLights(reverse);
        lights->UpdateLights(realtimeSinceStartup);
    }
    Parameter(*this, kCarSpeed, _currentSpeed / MaxSpeed);
    // Every frame while braking: the audio host takes re-posts.
    if (brake) Post(*this, kBrake);
}

} // namespace Kestrine
