/*
 * Keeps a scene object's body settings and mirrors them into the physics world while the behaviour
 * is enabled. OnEnable creates the body under this behaviour's instance id and pushes the stored
 * values; OnDisable saves the velocities and destroys it. Between the two, setters store a setting
 * and forward it, while velocities live in the world alone. World() is the gate for these calls:
 * when it returns null, settings wait for the next OnEnable, and forces are dropped. The synced
 * pose records what was last exchanged with the world, so code that moves the object here must
 * update it too.
 */
#include "host/physics/Rigidbody.h"

#include "host/log/Log.h"
#include "host/physics/Collider.h"
#include "host/physics/PhysicsScene.h"
#include "host/scene/SceneObject.h"

namespace Host {

// Copies the settings only. The world pointer, the flags, the velocities and the step poses keep
// their defaults, so a copy starts outside the world and at rest, and gets its own body in its own
// OnEnable.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Behaviour(other), _mass(other._mass), _drag(other._drag), _angularDrag(other._angularDrag),
      _useGravity(other._useGravity), _isKinematic(other._isKinematic), _detectCollisions(other._detectCollisions),
      _constraints(other._constraints), _interpolation(other._interpolation),
      _solverIterations(other._solverIterations), _centerOfMass(other._centerOfMass) {}

void Rigidbody::SetInterpolation(RigidbodyInterpolation interpolation) {
    _interpolation = interpolation;
    // Drops the recorded step, so the new mode does not blend from poses taken under the old one.
    _hasStep = false;
}

// Null unless the body is in the world and the scene is still bound to the same PhysicsScene. The
// binding is checked before the stored pointer is followed.
PhysicsWorld* Rigidbody::World() const {
    return _inWorld && PhysicsScene::IsBound(GetScene(), _physics) ? &_physics->World() : nullptr;
}

void Rigidbody::OnEnable() {
    _physics = PhysicsScene::Find(GetScene());
    if (!_physics) {
        Log::Warning("Rigidbody on \"" + Object().Path() + "\": the scene has no physics; the body stays out of it");
        return;
    }
    Transform& t = GetTransform();
    _syncedPosition = t.Position();
    _syncedRotation = t.Rotation();
    _hasStep = false;
    _dormant = false;
    // The body gets just its pose and mass here; Push supplies the rest.
    _physics->World().CreateBody({_syncedPosition, _syncedRotation}, _mass, InstanceId());
    _inWorld = true;
    _physics->Register(*this);
    Push();
    // Colliders below that now belong to this body.
    for (Collider* c : Object().GetBehavioursInChildren<Collider>())
        if (c->InWorld()) c->RefreshAttachment();
}

void Rigidbody::OnDisable() {
    // If the physics is no longer bound, there is no body to read or destroy, so only the flag is
    // cleared and the stored velocities stay as they were.
    if (!_inWorld || !PhysicsScene::IsBound(GetScene(), _physics)) {
        _inWorld = false;
        return;
    }
    PhysicsWorld& w = _physics->World();
    // Read before the body goes, so that Push can restore the motion at the next OnEnable.
    _velocity = w.GetVelocity(InstanceId());
    _angularVelocity = w.GetAngularVelocity(InstanceId());
    // Gathered while the body still exists, since the attachment is asked of the world by its id.
    std::vector<Collider*> attached;
    for (Collider* c : Object().GetBehavioursInChildren<Collider>(true))
        if (c->InWorld() && w.GetAttachedBody(c->InstanceId()) == InstanceId()) attached.push_back(c);
    w.DestroyBody(InstanceId());
    _physics->Unregister(*this);
    // Cleared before the colliders refresh, so that this body no longer reports itself as in the
    // world while they look for another.
    _inWorld = false;
    // They may belong to a body further up now.
    for (Collider* c : attached) c->RefreshAttachment();
}

// Sends the stored state to the body. It uses _physics without going through World(), so it may
// only run once the body has been created.
void Rigidbody::Push() {
    PhysicsWorld& w = _physics->World();
    BodyId id = InstanceId();
    w.SetMass(id, _mass);
    w.SetKinematic(id, _isKinematic);
    w.SetUseGravity(id, _useGravity);
    w.SetDetectCollisions(id, _detectCollisions);
    w.SetDrag(id, _drag);
    w.SetAngularDrag(id, _angularDrag);
    w.SetConstraints(id, Constraints());
    w.SetCenterOfMass(id, _centerOfMass);
    w.SetVelocity(id, _velocity);
    w.SetAngularVelocity(id, _angularVelocity);
}

void Rigidbody::SetMass(float mass) {
    // Zero, negative and NaN masses all become a tiny positive one, as the comparison is false for
    // each.
    _mass = mass > 0.0f ? mass : 1e-7f;
    if (auto* w = World()) w->SetMass(InstanceId(), _mass);
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
    _centerOfMass = local;
    if (auto* w = World()) w->SetCenterOfMass(InstanceId(), local);
}

// The local centre is rotated but not scaled. A body at (0,1,0) turned 90 degrees about z, with
// its centre at (1,0,0), gives (0,2,0).
Vector3 Rigidbody::WorldCenterOfMass() const { return Position() + Rotation() * _centerOfMass; }

void Rigidbody::SetKinematic(bool kinematic) {
    _isKinematic = kinematic;
    if (auto* w = World()) w->SetKinematic(InstanceId(), kinematic);
}

void Rigidbody::SetUseGravity(bool on) {
    _useGravity = on;
    if (auto* w = World()) w->SetUseGravity(InstanceId(), on);
}

void Rigidbody::SetDetectCollisions(bool on) {
    _detectCollisions = on;
    if (auto* w = World()) w->SetDetectCollisions(InstanceId(), on);
}

void Rigidbody::SetDrag(float drag) {
    // The argument order matters for NaN: std::max returns its first argument when the comparison
    // fails, so NaN becomes 0.
    _drag = std::max(0.0f, drag);
    if (auto* w = World()) w->SetDrag(InstanceId(), _drag);
}

void Rigidbody::SetAngularDrag(float drag) {
    _angularDrag = std::max(0.0f, drag);
    if (auto* w = World()) w->SetAngularDrag(InstanceId(), _angularDrag);
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    _constraints = static_cast<int>(constraints);
    if (auto* w = World()) w->SetConstraints(InstanceId(), constraints);
}

// While the body is in the world the field is stale, and the world's value is the one that counts.
Vector3 Rigidbody::Velocity() const {
    auto* w = World();
    return w ? w->GetVelocity(InstanceId()) : _velocity;
}

void Rigidbody::SetVelocity(const Vector3& v) {
    if (auto* w = World())
        w->SetVelocity(InstanceId(), v);
    else
        _velocity = v;
}

Vector3 Rigidbody::AngularVelocity() const {
    auto* w = World();
    return w ? w->GetAngularVelocity(InstanceId()) : _angularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vector3& v) {
    if (auto* w = World())
        w->SetAngularVelocity(InstanceId(), v);
    else
        _angularVelocity = v;
}

// A dormant body is out of the step, so its object's transform holds the current pose.
Vector3 Rigidbody::Position() const {
    auto* w = World();
    return w && !_dormant ? w->GetBodyPose(InstanceId()).position : GetTransform().Position();
}

Quaternion Rigidbody::Rotation() const {
    auto* w = World();
    return w && !_dormant ? w->GetBodyPose(InstanceId()).rotation : GetTransform().Rotation();
}

void Rigidbody::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    GetTransform().SetPositionAndRotation(position, rotation);
    if (auto* w = World()) {
        // The pose is read back from the transform, so that the body, the object and the synced
        // pose agree exactly. Otherwise the difference could pass for a script move.
        w->SetBodyPose(InstanceId(), {GetTransform().Position(), GetTransform().Rotation()});
        _syncedPosition = GetTransform().Position();
        _syncedRotation = GetTransform().Rotation();
        _hasStep = false; // a teleport is not blended from where it was
    }
}

void Rigidbody::MovePosition(const Vector3& position) {
    auto* w = World();
    if (!w) {
        GetTransform().SetPosition(position);
        return;
    }
    // MoveBody takes a whole pose, so the body's current rotation is filled in and only the
    // position changes.
    Pose p = w->GetBodyPose(InstanceId());
    p.position = position;
    w->MoveBody(InstanceId(), p);
    // The object follows after the step (dynamic) or now (kinematic).
    if (_isKinematic) {
        GetTransform().SetPosition(position);
        _syncedPosition = GetTransform().Position();
    }
}

// The counterpart of MovePosition: it keeps the body's position and replaces the rotation. For a
// kinematic body the object turns at once and the synced rotation follows; for a dynamic one the
// object waits for the step.
void Rigidbody::MoveRotation(const Quaternion& rotation) {
    auto* w = World();
    if (!w) {
        GetTransform().SetRotation(rotation);
        return;
    }
    Pose p = w->GetBodyPose(InstanceId());
    p.rotation = rotation;
    w->MoveBody(InstanceId(), p);
    if (_isKinematic) {
        GetTransform().SetRotation(rotation);
        _syncedRotation = GetTransform().Rotation();
    }
}

// A body outside the world counts as awake.
bool Rigidbody::IsSleeping() const {
    auto* w = World();
    return w && w->IsSleeping(InstanceId());
}

void Rigidbody::Sleep() {
    if (auto* w = World()) w->Sleep(InstanceId());
}

void Rigidbody::WakeUp() {
    if (auto* w = World()) w->WakeUp(InstanceId());
}

// Unlike settings, forces are not stored: a call made while the body is out of the world has no
// effect later.
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (auto* w = World()) w->AddForce(InstanceId(), force, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    if (auto* w = World()) w->AddForceAtPosition(InstanceId(), force, position, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (auto* w = World()) w->AddTorque(InstanceId(), torque, mode);
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (auto* w = World()) w->AddExplosionForce(InstanceId(), explosionForce, centre, radius, upwardsModifier, mode);
}

} // namespace Host
