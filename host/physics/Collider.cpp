/*
 * Moves a collider between three states: out of the world, in it, and parked, where the world
 * keeps its record disabled. OnEnable resumes a parked record or creates a new one; OnDisable
 * parks it, or removes it when the behaviour is being destroyed. Setters store their value first
 * and pass it on only while the collider is in the world, so creation and Resume hand over the
 * latest ones. The _synced members hold what the world was last given.
 */
#include "host/physics/Collider.h"

#include "host/log/Log.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/SceneObject.h"

namespace Host {

namespace {

// The search starts at the object itself, so its own body wins over a parent's. A body that is out
// of the world is passed over and the search goes on upwards.
Rigidbody* NearestBody(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->Parent())
        if (Rigidbody* rb = o->GetBehaviour<Rigidbody>(); rb && rb->InWorld()) return rb;
    return nullptr;
}

} // namespace

Collider::Collider(const Collider& other)
    : Behaviour(other), _isTrigger(other._isTrigger), _modifiable(other._modifiable), _material(other._material) {}

// Null while parked, out of the world, or when the physics is no longer bound to the scene; the
// setters and queries below rely on this one check.
PhysicsWorld* Collider::World() const {
    return _inWorld && PhysicsScene::IsBound(GetScene(), _physics) ? &_physics->World() : nullptr;
}

void Collider::OnEnable() {
    // The flag alone is not enough: if the physics or the record has gone in the meantime, a new
    // collider is made below.
    if (_parked && PhysicsScene::IsBound(GetScene(), _physics) && _physics->World().ColliderExists(InstanceId())) {
        Resume();
        return;
    }
    _parked = false;
    _physics = PhysicsScene::Find(GetScene());
    if (!_physics) {
        Log::Warning("Collider on \"" + Object().Path() + "\": the scene has no physics; the collider stays out of it");
        return;
    }
    Transform& t = GetTransform();
    _syncedPose = {t.Position(), t.Rotation()};
    _syncedScale = t.LossyScale();
    _syncedLayer = Object().Layer();
    PhysicsWorld& w = _physics->World();
    ColliderId id = w.CreateCollider(Shape(), _syncedPose, _syncedLayer, InstanceId());
    w.SetColliderScale(id, _syncedScale);
    w.SetTrigger(id, _isTrigger);
    w.SetMaterial(id, _material);
    w.SetModifiableContacts(id, _modifiable);
    // Has to be set before RefreshAttachment, which works through World() and would return without
    // attaching anything.
    _inWorld = true;
    _physics->Register(*this);
    RefreshAttachment();
}

void Collider::OnDisable() {
    if (!_inWorld || !PhysicsScene::IsBound(GetScene(), _physics)) {
        _inWorld = false;
        return;
    }
    // Parking is for a collider that may come back; one being destroyed gives up its record here.
    if (IsPendingDestroy()) {
        Leave();
        return;
    }
    // Kept disabled: its pairs end (their exits come with the next step) and
    // switching it on again (a prop back in range) builds nothing anew.
    _physics->World().SetEnabled(InstanceId(), false);
    _inWorld = false;
    _parked = true;
}

// A parked collider still has a record in the world, which is removed here. One that already left
// in OnDisable has _parked false, so it is not removed twice.
void Collider::OnDestroy() {
    if (_parked && PhysicsScene::IsBound(GetScene(), _physics)) Leave();
    _parked = false;
}

void Collider::Leave() {
    _physics->Unregister(*this); // first: it notes the body the collider leaves
    _physics->World().DestroyCollider(InstanceId());
    _inWorld = false;
    _parked = false;
}

// Setters do not reach the world while parked, so their values are sent again here; shape, layer
// and scale go only if they changed. Enabling comes last, so the record rejoins with current
// values and not those it was parked with.
void Collider::Resume() {
    PhysicsWorld& w = _physics->World();
    const ColliderId id = InstanceId();
    _inWorld = true;
    _parked = false;
    if (_shapeStale) w.SetShape(id, Shape());
    _shapeStale = false;
    SceneObject& object = Object();
    if (object.Layer() != _syncedLayer) {
        _syncedLayer = object.Layer();
        w.SetLayer(id, _syncedLayer);
    }
    if (Vector3 scale = GetTransform().LossyScale(); scale != _syncedScale) {
        _syncedScale = scale;
        w.SetColliderScale(id, scale);
    }
    w.SetTrigger(id, _isTrigger);
    w.SetMaterial(id, _material);
    w.SetModifiableContacts(id, _modifiable);
    RefreshAttachment(); // its pose, and the body it belongs to now
    w.SetEnabled(id, true);
}

void Collider::RefreshAttachment() {
    PhysicsWorld* w = World();
    if (!w) return;
    ColliderId id = InstanceId();
    Rigidbody* rb = NearestBody(Object());
    if (rb) {
        // Relative to the body here, but a world pose in the branch without a body. If the body is
        // the same as before, only the pose is updated and the attachment stays.
        _syncedPose = LocalPoseTo(*rb);
        if (w->GetAttachedBody(id) != rb->InstanceId())
            w->AttachCollider(id, rb->InstanceId(), _syncedPose);
        else
            w->SetColliderPose(id, _syncedPose);
    } else {
        // Detached first, because the pose given next is a world pose and no longer relative to a
        // body.
        if (w->GetAttachedBody(id) != kNoId) w->DetachCollider(id);
        _syncedPose = {GetTransform().Position(), GetTransform().Rotation()};
        w->SetColliderPose(id, _syncedPose);
    }
}

// From the local values up the chain, not from world poses: unchanged
// objects give exactly the same pose each step, so the body is not rebuilt
// (and its contacts not lost) over rounding noise far from the origin.
Pose Collider::LocalPoseTo(const Rigidbody& body) const {
    const SceneObject* bodyObject = &body.Object();
    Vector3 p(0.0f);
    Quaternion q = IdentityQuaternion();
    const SceneObject* o = &Object();
    for (; o && o != bodyObject; o = o->Parent()) {
        const Transform& t = o->GetTransform();
        // Applies scale, then rotation, then position at each level. An object at local (1, 0, 0)
        // under an unrotated parent at (0, 2, 0) with scale 2 gives p = (1, 0, 0), then (0, 2, 0)
        // + 2 * (1, 0, 0) = (2, 2, 0). With the body on the collider's own object the loop does
        // not run and the pose stays the identity.
        p = t.LocalPosition() + t.LocalRotation() * (t.LocalScale() * p);
        q = t.LocalRotation() * q;
    }
    if (!o) { // not below the body after all: fall back to world poses
        const Transform& b = body.GetTransform();
        const Transform& c = GetTransform();
        Quaternion inv = glm::inverse(b.Rotation());
        return {inv * (c.Position() - b.Position()), inv * c.Rotation()};
    }
    // The loop stops short of the body's own scale, so it is applied here: at scale 3 an offset of
    // (2, 2, 0) becomes (6, 6, 0).
    return {bodyObject->GetTransform().LossyScale() * p, q};
}

void Collider::SetTrigger(bool trigger) {
    _isTrigger = trigger;
    if (auto* w = World()) w->SetTrigger(InstanceId(), trigger);
}

void Collider::SetMaterial(const PhysicsMaterial& material) {
    _material = material;
    if (auto* w = World()) w->SetMaterial(InstanceId(), material);
}

void Collider::SetHasModifiableContacts(bool on) {
    _modifiable = on;
    if (auto* w = World()) w->SetModifiableContacts(InstanceId(), on);
}

Rigidbody* Collider::AttachedRigidbody() const {
    auto* w = World();
    return w ? _physics->GetRigidbody(w->GetAttachedBody(InstanceId())) : nullptr;
}

Bounds Collider::GetBounds() const {
    auto* w = World();
    return w ? w->GetBounds(InstanceId()) : Bounds{};
}

// Out of the world the point comes back unchanged, so a distance measured to the result is 0.
Vector3 Collider::ClosestPoint(const Vector3& point) const {
    auto* w = World();
    return w ? w->ClosestPoint(InstanceId(), point) : point;
}

Vector3 Collider::ClosestPointOnBounds(const Vector3& point) const {
    auto* w = World();
    return w ? w->ClosestPointOnBounds(InstanceId(), point) : point;
}

// While parked only the flag is set, so several changes cost a single SetShape in Resume. A
// collider in neither state needs nothing, as OnEnable builds from Shape().
void Collider::ShapeChanged() {
    if (auto* w = World())
        w->SetShape(InstanceId(), Shape());
    else if (_parked)
        _shapeStale = true;
}

} // namespace Host
