/*
 * Simulates car wheels without wheel bodies: a downward ray finds the ground, a spring and damper
 * hold the car up, and tyre impulses act at the contact point. StepWheels first runs Suspend for
 * the wheels under a dynamic body, then Grip for those on the ground, because each tyre's share of
 * the body's mass depends on how many of its wheels touch. Suspend leaves contact and load in
 * _hit, which Grip reads and completes with the slip speeds. _omega carries the spin from step to
 * step, and FreeSpin advances it when there is no usable contact.
 */
#include "host/physics/WheelCollider.h"

#include "host/log/Log.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/PhysicsWorld.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/SceneObject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace Host {

namespace {

// Enough for the few colliders of one car above the ground.
constexpr int kRayHits = 8;
// Rounds of the tyre and brake solve per sub-step; a locked wheel needs a
// few to settle on sliding friction.
constexpr int kSolveRounds = 6;

bool Finite(float v) { return std::isfinite(v); }

// `limit` must not be negative, since std::clamp requires its low bound not to exceed the high
// one.
float Clamp(float v, float limit) { return std::clamp(v, -limit, limit); }

} // namespace

void WheelCollider::OnEnable() {
    _physics = PhysicsScene::Find(GetScene());
    if (!_physics) {
        // _registered stays false on this path, so OnDisable will not try to unregister.
        Log::Warning("WheelCollider on \"" + Object().Path() + "\": the scene has no physics; the wheel does nothing");
        return;
    }
    _physics->Register(*this);
    _registered = true;
}

void WheelCollider::OnDisable() {
    // The stored pointer is used only if the scene still reports it as bound.
    if (_registered && PhysicsScene::IsBound(GetScene(), _physics)) _physics->Unregister(*this);
    _registered = false;
    _grounded = false;
}

void WheelCollider::SetRadius(float radius) {
    // Zero is refused too: the radius enters Inertia(), which the spin code divides by. A refused
    // value leaves the old one in place silently.
    if (Finite(radius) && radius > 0.0f) _radius = radius;
}
void WheelCollider::SetSuspensionDistance(float distance) {
    if (Finite(distance) && distance >= 0.0f) _suspensionDistance = distance;
}
void WheelCollider::SetSpring(float spring) {
    if (Finite(spring) && spring >= 0.0f) _spring = spring;
}
void WheelCollider::SetDamper(float damper) {
    if (Finite(damper) && damper >= 0.0f) _damper = damper;
}
void WheelCollider::SetMass(float mass) {
    if (Finite(mass) && mass > 0.0f) _mass = mass;
}
void WheelCollider::SetGrip(float forward, float sideways) {
    // The two coefficients are checked separately, so one bad value does not block the other.
    if (Finite(forward) && forward >= 0.0f) _forwardGrip = forward;
    if (Finite(sideways) && sideways >= 0.0f) _sidewaysGrip = sideways;
}

namespace {
bool Accept(float v, const char* what, const SceneObject& object) {
    if (std::isfinite(v)) return true;
    Log::Warning(std::string("WheelCollider on \"") + object.Path() + "\": " + what +
                 " is not a number; kept as it was");
    return false;
}
} // namespace

void WheelCollider::SetMotorTorque(float torque) {
    if (Accept(torque, "motor torque", Object())) _motorTorque = torque;
}
void WheelCollider::SetBrakeTorque(float torque) {
    // The brake limit in Grip is derived from this and passed to Clamp, so it has to stay at or
    // above zero.
    if (Accept(torque, "brake torque", Object())) _brakeTorque = std::max(torque, 0.0f);
}
void WheelCollider::SetSteerAngle(float degrees) {
    if (Accept(degrees, "steer angle", Object())) _steerAngle = degrees;
}
void WheelCollider::SetWheelDampingRate(float rate) {
    // A rate of at least zero keeps the damping divisor at 1 or more, so damping can only slow the
    // spin.
    if (Accept(rate, "damping rate", Object())) _dampingRate = std::max(rate, 0.0f);
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold) {
    if (Finite(speedThreshold)) _substepThreshold = speedThreshold;
    // At least one sub-step is needed because Grip divides dt by the count.
    _stepsBelow = std::clamp(stepsBelowThreshold, 1, 100);
    _stepsAbove = std::clamp(stepsAboveThreshold, 1, 100);
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!_grounded) return false;
    hit = _hit;
    return true;
}

float WheelCollider::Rpm() const { return _omega * 60.0f / (2.0f * std::numbers::pi_v<float>); }

// Solid disc, half m r squared: the defaults 20 and 0.35 give 1.225.
float WheelCollider::Inertia() const { return 0.5f * _mass * _radius * _radius; }

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    const Transform& t = GetTransform();
    Quaternion frame = t.Rotation();
    position = t.Position() - (frame * Vector3(0.0f, 1.0f, 0.0f)) * _extension;
    // Applied right to left: spin about the axle, then steer about up, then the object's own
    // rotation. Swapping the first two would make the axle of a steered wheel wobble as it spins.
    rotation = frame * AngleAxis(_steerAngle, Vector3(0.0f, 1.0f, 0.0f)) * AngleAxis(_spin, Vector3(1.0f, 0.0f, 0.0f));
}

void WheelCollider::StepWheels(PhysicsWorld& world, std::span<WheelCollider* const> wheels, float dt,
                               StepScratch& scratch) {
    // Which body each wheel pushes, and how many of a body's wheels touch
    // the ground: the body's mass is shared among those.
    std::vector<BodyId>& bodies = scratch.bodies;
    // kNoId marks a wheel without a dynamic body. The first loop has already spun it, so the
    // second must skip it.
    bodies.assign(wheels.size(), kNoId);
    auto& groundedOn = scratch.grounded;
    groundedOn.clear();
    // Finds or adds the body's counter. The reference is used at once, as a later emplace_back may
    // move the entries.
    const auto grounded = [&](BodyId body) -> int& {
        for (auto& entry : groundedOn)
            if (entry.first == body) return entry.second;
        return groundedOn.emplace_back(body, 0).second;
    };
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelCollider& w = *wheels[i];
        Rigidbody* rb = w.Object().GetBehaviourInParent<Rigidbody>();
        if (!rb || !rb->InWorld() || rb->IsKinematic()) {
            w._grounded = false;
            w.FreeSpin(dt);
            continue;
        }
        bodies[i] = rb->Id();
        w.Suspend(world, bodies[i], dt);
        if (w._grounded) ++grounded(bodies[i]);
    }
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelCollider& w = *wheels[i];
        if (bodies[i] == kNoId) continue;
        if (!w._grounded) {
            w.FreeSpin(dt);
            continue;
        }
        Rigidbody* rb = w.Object().GetBehaviourInParent<Rigidbody>();
        w.Grip(world, bodies[i], world.GetMass(bodies[i]), rb->WorldCenterOfMass(), grounded(bodies[i]), dt);
    }
}

void WheelCollider::Suspend(PhysicsWorld& world, BodyId body, float dt) {
    const Transform& t = GetTransform();
    Vector3 origin = t.Position();
    Vector3 up = t.Rotation() * Vector3(0.0f, 1.0f, 0.0f);
    // The wheel's bottom at full extension: 0.2 + 0.35 = 0.55 with the defaults.
    float reach = _suspensionDistance + _radius;
    std::array<RaycastHit, kRayHits> hits;
    uint32_t mask = world.Layers().CollisionMask(Object().Layer());
    // The ray starts inside the car: it looks through the car's own body
    // rather than casting against it and throwing those hits away.
    const BodyId own[] = {body};
    int n = world.RaycastNonAlloc(origin, -up, hits, reach, mask, QueryTriggerInteraction::Ignore, own);
    const RaycastHit* nearest = nullptr;
    // Picks the closest hit by distance, without relying on the order of the results.
    for (int i = 0; i < n; ++i)
        if (hits[i].body != body && (!nearest || hits[i].distance < nearest->distance)) nearest = &hits[i];
    _grounded = nearest != nullptr;
    if (!_grounded) {
        _extension = _suspensionDistance;
        return;
    }
    // With the defaults, a hit at 0.45 leaves extension 0.10 and compression 0.10, so the spring
    // gives 3500 N. A hit closer than the radius counts as full compression.
    _extension = std::clamp(nearest->distance - _radius, 0.0f, _suspensionDistance);
    float compression = _suspensionDistance - _extension;
    Vector3 com = world.GetBodyPose(body).position + world.GetBodyPose(body).rotation * world.GetCenterOfMass(body);
    // Velocity of the car at the contact point, including what its rotation adds there; the ground
    // body's linear velocity is then taken off.
    Vector3 pointVelocity = world.GetVelocity(body) + glm::cross(world.GetAngularVelocity(body), nearest->point - com);
    if (nearest->body != kNoId) pointVelocity -= world.GetVelocity(nearest->body);
    float compressionSpeed = -glm::dot(pointVelocity, up);
    // A fast rebound could make the sum negative: 0.02 compression gives 700 N, opening at 0.2 m/s
    // takes 900 N, and the load becomes 0 instead of pulling the car down.
    float load = std::max(0.0f, _spring * compression + _damper * compressionSpeed);
    world.AddForceAtPosition(body, up * (load * dt), nearest->point, ForceMode::Impulse);
    _hit = WheelHit{nearest->point, nearest->normal, nearest->collider, load, 0.0f, 0.0f};
}

void WheelCollider::FreeSpin(float dt) {
    float inertia = Inertia();
    _omega += dt * _motorTorque / inertia;
    // Dividing instead of subtracting means strong damping cannot reverse the spin.
    _omega /= 1.0f + dt * _dampingRate / inertia;
    float brake = dt * _brakeTorque / inertia;
    // The brake stops at zero rather than overshooting. With inertia 1.225, torque 100 and dt 0.02
    // it removes about 1.63 rad/s: 5 becomes 3.37, and 1.5 becomes 0.
    _omega = std::abs(_omega) <= brake ? 0.0f : _omega - std::copysign(brake, _omega);
    _spin = WrapDegrees360(_spin + _omega * dt * 180.0f / std::numbers::pi_v<float>);
}

void WheelCollider::Grip(PhysicsWorld& world, BodyId body, float bodyMass, const Vector3& centreOfMass,
                         int groundedOnBody, float dt) {
    const Vector3 n = _hit.normal;
    Vector3 heading =
        GetTransform().Rotation() * AngleAxis(_steerAngle, Vector3(0.0f, 1.0f, 0.0f)) * Vector3(0.0f, 0.0f, 1.0f);
    Vector3 forward = heading - n * glm::dot(heading, n);
    // The heading is almost parallel to the ground normal, so no rolling direction exists and
    // normalizing would divide by nearly zero.
    if (glm::dot(forward, forward) < 1e-8f) {
        FreeSpin(dt);
        return;
    }
    forward = glm::normalize(forward);
    const Vector3 right = glm::cross(n, forward); // +x right of +z about +y
    const float inertia = Inertia();
    // A 1200 kg body on four grounded wheels gives each tyre 300 kg to work against.
    const float share = bodyMass / static_cast<float>(std::max(groundedOnBody, 1));
    const Vector3 bodyVelocity = world.GetVelocity(body);
    const float speed = glm::length(bodyVelocity);
    const int steps = SubstepsFor(speed);
    const float h = dt / static_cast<float>(steps);
    // Pushes for one sub-step: forward and sideways grip of the load.
    const float forwardLimit = _forwardGrip * _hit.force * h;
    const float sidewaysLimit = _sidewaysGrip * _hit.force * h;
    const float brakeLimit = _brakeTorque * h;
    Vector3 groundVelocity(0.0f);
    if (_hit.collider != kNoId) {
        BodyId under = world.GetAttachedBody(_hit.collider);
        if (under != kNoId) groundVelocity = world.GetVelocity(under);
    }
    float forwardSlip = 0.0f, sidewaysSlip = 0.0f;
    for (int s = 0; s < steps; ++s) {
        Vector3 v = world.GetVelocity(body) + glm::cross(world.GetAngularVelocity(body), _hit.point - centreOfMass) -
                    groundVelocity;
        float vf = glm::dot(v, forward);
        float vs = glm::dot(v, right);
        _omega += h * _motorTorque / inertia;
        _omega /= 1.0f + h * _dampingRate / inertia;
        // The tyre (towards rolling) and the brake (towards a still wheel)
        // share the spin; each push is bounded, so they settle together.
        float push = 0.0f, brake = 0.0f;
        // The rounds work on trial copies; the body receives only the final push, after the loop.
        float omega = _omega, rolling = vf;
        for (int round = 0; round < kSolveRounds; ++round) {
            float slip = omega * _radius - rolling;
            // Impulse that would end the slip, given how easily both sides yield. With share 300,
            // radius 0.35 and inertia 1.225, a slip of 1 m/s asks for about 9.7 N s, mostly
            // absorbed by the wheel.
            float want = slip / (1.0f / share + _radius * _radius / inertia);
            // The running total is clamped, not the increment, so a later round can take back push
            // that the brake has made excessive.
            float next = Clamp(push + want, forwardLimit);
            float delta = next - push;
            push = next;
            rolling += delta / share;
            omega -= delta * _radius / inertia;
            // Impulse that would stop the wheel dead; brakeLimit bounds its total in the same way.
            float hold = -omega * inertia;
            float nextBrake = Clamp(brake + hold, brakeLimit);
            omega += (nextBrake - brake) / inertia;
            brake = nextBrake;
        }
        _omega = omega;
        forwardSlip = _omega * _radius - vf;
        sidewaysSlip = vs;
        // Sideways grip is what the forward push leaves of the friction.
        float used = forwardLimit > 0.0f ? push / forwardLimit : 1.0f;
        // Friction ellipse: a forward push at 0.6 of its limit leaves 0.8 of the sideways limit,
        // and a full push leaves none.
        float room = sidewaysLimit * std::sqrt(std::max(0.0f, 1.0f - used * used));
        // Cancels the sideways speed of this wheel's share of the mass, as far as the room allows.
        float side = Clamp(-vs * share, room);
        world.AddForceAtPosition(body, forward * push + right * side, _hit.point, ForceMode::Impulse);
    }
    // The slips reported are those of the last sub-step.
    _hit.forwardSlip = forwardSlip;
    _hit.sidewaysSlip = sidewaysSlip;
    _spin = WrapDegrees360(_spin + _omega * dt * 180.0f / std::numbers::pi_v<float>);
}

} // namespace Host
