// The physics world on Bullet: bodies, colliders, queries, the fixed step,
// per-step trigger/collision events and the contact-modification hook.
// Everything is addressed by plain ids; scene objects bind to it through
// Rigidbody and Collider (host/physics/Rigidbody.h, Collider.h).
//
// A collider without a body is static. A collider attached to a body moves
// with it: solid ones become parts of the body's shape, triggers stay
// separate objects carried along. A body's solid colliders collide as one,
// by the union of their layers.
//
// Events: after each step the touching pairs are compared with those of the
// step before, giving enter (new pair), stay (triggers, pair kept) and exit
// (pair gone), sorted by collider ids. A collider that leaves its pairs
// between steps (destroyed, disabled, attached, detached, its trigger flag
// or its body's detection changed) ends each with an exit; those come first
// in the next step's events, so every enter is followed by one exit.
//
// Ids: every call but ColliderExists and BodyExists takes an id it does not
// know for the caller's mistake: it is logged (once per id in release
// builds) and, in debug builds, thrown as std::invalid_argument.
//
// Queries write into the caller's buffer and return how many they wrote;
// when there are more hits than room, the nearest (rays, sweeps) or lowest
// ids (overlaps) are kept. An unlimited length is kMaxQueryDistance. A ray
// that starts inside a collider does not hit that collider.
#pragma once

#include "host/mesh/Mesh.h"
#include "host/physics/CollisionMesh.h"
#include "host/physics/ContactModification.h"
#include "host/physics/PhysicsLayers.h"
#include "host/physics/PhysicsTypes.h"

#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <vector>

namespace Host {

struct ShapeDesc {
    ColliderShape type = ColliderShape::Box;
    Vector3 center{0.0f};
    Vector3 size{1.0f};                        // box: full size
    float radius = 0.5f;                       // sphere, capsule
    float height = 2.0f;                       // capsule: full height, caps included
    int direction = 1;                         // capsule axis: 0 x, 1 y, 2 z
    std::shared_ptr<const CollisionMesh> mesh; // mesh; none: the collider is empty

    static ShapeDesc Box(const Vector3& center, const Vector3& size);
    static ShapeDesc Sphere(const Vector3& center, float radius);
    static ShapeDesc Capsule(const Vector3& center, float radius, float height, int direction = 1);
    static ShapeDesc MeshShape(std::shared_ptr<const CollisionMesh> mesh);
};

// A joint that lets a body swing and twist about an anchor on the body it is
// connected to, within limits (a shoulder, a knee). Frames are in the
// body's object frame: `axis` is the twist axis, `swingAxis` the first
// swing axis (made perpendicular to it); the second swing axis is their
// cross product. Limits are in degrees: twist from low to high about
// `axis`, swing within ±swing1 about `swingAxis` and ±swing2 about the
// third. The connected body's frame is where the anchor sits on it when the
// joint is made, unless `connectedFrameSet` gives it.
struct CharacterJointDesc {
    Vector3 anchor{0.0f};
    Vector3 axis{1.0f, 0.0f, 0.0f};
    Vector3 swingAxis{0.0f, 1.0f, 0.0f};
    float lowTwistLimit = -20.0f;
    float highTwistLimit = 70.0f;
    float swing1Limit = 40.0f;
    float swing2Limit = 0.0f;
    bool connectedFrameSet = false;
    Pose connectedFrame; // the joint frame in the connected body's object frame
};

class PhysicsWorld {
public:
    static constexpr float kMaxQueryDistance = 100000.0f;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- settings and stepping
    PhysicsLayers& Layers() { return _layers; }
    const PhysicsLayers& Layers() const { return _layers; }
    // Call after changing the layer matrix: every object is re-filtered.
    void RefreshLayerFilters();
    // Two static colliders are never tested against each other (they report
    // nothing either), and static colliders sleep unless just placed. On,
    // static colliders stay awake and every pair of them is tested: the old
    // way, kept as a rival for benchmarks. Off by default.
    void SetStaticPairsTested(bool on);
    bool StaticPairsTested() const;
    // What queries asked with QueryTriggerInteraction::UseGlobal do with
    // triggers: hit them (the default) or pass through.
    void SetQueriesHitTriggers(bool hit) { _queriesHitTriggers = hit; }
    bool QueriesHitTriggers() const { return _queriesHitTriggers; }
    Vector3 GetGravity() const { return _gravity; }
    void SetGravity(const Vector3& gravity);
    float FixedDeltaTime() const { return _fixedDeltaTime; }
    // Values that are not positive and finite are refused with a warning.
    void SetFixedDeltaTime(float seconds);
    // One fixed step of FixedDeltaTime: simulation with the contact hook,
    // then the events of this step replace those of the previous one.
    void Step();
    uint64_t StepCount() const { return _stepCount; }
    const std::vector<PhysicsEvent>& StepEvents() const { return _events; }

    // --- colliders
    // `id`: the instance id to use (the binding passes its behaviour's);
    // kNoId picks a free one. Throws std::invalid_argument for an id in use.
    ColliderId CreateCollider(const ShapeDesc& shape, const Pose& pose = {}, int layer = 0, ColliderId id = kNoId);
    void DestroyCollider(ColliderId id);
    bool ColliderExists(ColliderId id) const;
    const ShapeDesc* GetShape(ColliderId id) const;
    void SetShape(ColliderId id, const ShapeDesc& shape);
    // World-space scale of the owning object (absolute values are used).
    void SetColliderScale(ColliderId id, const Vector3& scale);
    // For a static collider the world pose; for an attached one the pose
    // relative to its body.
    void SetColliderPose(ColliderId id, const Pose& pose);
    Pose GetColliderWorldPose(ColliderId id) const;
    void SetEnabled(ColliderId id, bool enabled);
    bool IsEnabled(ColliderId id) const;
    void SetTrigger(ColliderId id, bool trigger);
    bool IsTrigger(ColliderId id) const;
    void SetLayer(ColliderId id, int layer);
    int GetLayer(ColliderId id) const;
    void SetMaterial(ColliderId id, const PhysicsMaterial& material);
    PhysicsMaterial GetMaterial(ColliderId id) const;
    // Passes this collider's contact pairs to the contact hook.
    void SetModifiableContacts(ColliderId id, bool on);
    bool HasModifiableContacts(ColliderId id) const;
    // World axis-aligned bounds; zero bounds for an empty collider.
    Bounds GetBounds(ColliderId id) const;
    // Exact for box, sphere, capsule and convex meshes; a triangle mesh gives
    // the closest point of its bounds. A point inside gives itself.
    Vector3 ClosestPoint(ColliderId id, const Vector3& point) const;
    Vector3 ClosestPointOnBounds(ColliderId id, const Vector3& point) const;
    void AttachCollider(ColliderId id, BodyId body, const Pose& localPose);
    // The collider becomes static where it is now.
    void DetachCollider(ColliderId id);
    BodyId GetAttachedBody(ColliderId id) const;

    // --- bodies
    BodyId CreateBody(const Pose& pose, float mass = 1.0f, BodyId id = kNoId);
    // Its colliders become static where they are.
    void DestroyBody(BodyId id);
    bool BodyExists(BodyId id) const;
    Pose GetBodyPose(BodyId id) const;
    // Teleports (no velocity is derived from the jump).
    void SetBodyPose(BodyId id, const Pose& pose);
    // Kinematic bodies: moves there during the next step, pushing what is in
    // the way. Dynamic bodies: the same as SetBodyPose.
    void MoveBody(BodyId id, const Pose& pose);
    float GetMass(BodyId id) const;
    void SetMass(BodyId id, float mass); // clamped to at least 1e-7
    // In the object's frame; (0, 0, 0), the object's origin, unless set.
    // Poses stay those of the object; forces act about this point.
    Vector3 GetCenterOfMass(BodyId id) const;
    void SetCenterOfMass(BodyId id, const Vector3& local);
    bool IsKinematic(BodyId id) const;
    void SetKinematic(BodyId id, bool kinematic);
    bool UsesGravity(BodyId id) const;
    void SetUseGravity(BodyId id, bool on);
    bool DetectsCollisions(BodyId id) const;
    void SetDetectCollisions(BodyId id, bool on);
    // Whether Bullet steps the body. A kinematic body that detects nothing,
    // has no enabled collider and whose joints all go to kinematic bodies (an
    // animated ragdoll bone) touches and pushes nothing, so it is left out of
    // the step; it still moves, and its velocity is still derived from its
    // moves, so it comes back moving as it was.
    bool InStep(BodyId id) const;
    // Told when a body leaves the step (true) or comes back (false), from
    // within the call that changed it; it may set the body's pose.
    void SetDormancyListener(std::function<void(BodyId, bool dormant)> listener);
    Vector3 GetVelocity(BodyId id) const;
    void SetVelocity(BodyId id, const Vector3& v);
    Vector3 GetAngularVelocity(BodyId id) const; // radians per second
    void SetAngularVelocity(BodyId id, const Vector3& w);
    // The engine's drag model: each step v *= 1 / (1 + dt * drag).
    float GetDrag(BodyId id) const;
    void SetDrag(BodyId id, float drag);
    float GetAngularDrag(BodyId id) const;
    void SetAngularDrag(BodyId id, float drag);
    RigidbodyConstraints GetConstraints(BodyId id) const;
    void SetConstraints(BodyId id, RigidbodyConstraints constraints);
    bool IsSleeping(BodyId id) const;
    void Sleep(BodyId id);
    void WakeUp(BodyId id);
    void AddForce(BodyId id, const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(BodyId id, const Vector3& force, const Vector3& position,
                            ForceMode mode = ForceMode::Force);
    // Torque, or with Acceleration an angular acceleration (rad/s^2) whatever the inertia.
    void AddTorque(BodyId id, const Vector3& torque, ForceMode mode = ForceMode::Force);
    // See ExplosionForce.h for the formula.
    void AddExplosionForce(BodyId id, float explosionForce, const Vector3& centre, float radius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    // --- joints
    // A joint lives while both its bodies exist (destroying either ends it)
    // and keeps through kinematic, mass and detection switches; its two
    // bodies never collide with each other. Joint ids have their own range.
    JointId CreateCharacterJoint(BodyId body, BodyId connected, const CharacterJointDesc& desc);
    void DestroyJoint(JointId id);
    bool JointExists(JointId id) const;
    // The frame the connected body holds the joint in (see CharacterJointDesc).
    Pose GetConnectedFrame(JointId id) const;
    int JointCount() const;
    // How many joints have ended so far (destroyed, or with a body): a
    // holder of joint ids checks them again only when this moved.
    uint64_t EndedJointCount() const;

    // --- queries
    // Rays look through the colliders in `skip` (e.g. the caster's own), and
    // through every collider of a body whose id is in it.
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                 uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                 std::span<const ColliderId> skip = {}) const;
    int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                        float maxDistance = kInfinity, uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                        std::span<const ColliderId> skip = {}) const;
    int OverlapSphereNonAlloc(const Vector3& centre, float radius, std::span<ColliderId> results,
                              uint32_t layerMask = PhysicsLayers::kAllLayers,
                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
    int SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction, std::span<RaycastHit> results,
                           float maxDistance = kInfinity, uint32_t layerMask = PhysicsLayers::kDefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;

    // --- contact modification
    // `continuous` hooks are kept for pairs found by continuous collision
    // detection; Bullet folds those into the ordinary contacts of the next
    // step, so only the ordinary hooks are ever called.
    int AddContactModifyHook(ContactModifyHook hook, bool continuous = false);
    void RemoveContactModifyHook(int handle);
    int ContactModifyHookCount() const;

    struct Impl;

private:
    PhysicsLayers _layers;
    Vector3 _gravity{0.0f, -9.81f, 0.0f};
    bool _queriesHitTriggers = true;
    float _fixedDeltaTime = 0.02f;
    uint64_t _stepCount = 0;
    std::vector<PhysicsEvent> _events;
    std::unique_ptr<Impl> _impl; // last: it reads the settings above when built
};

} // namespace Host
