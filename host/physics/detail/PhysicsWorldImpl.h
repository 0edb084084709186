// Private to host/physics: the Bullet side of PhysicsWorld. Its methods are
// spread over the files of their seam: PhysicsWorld.cpp (settings, step),
// PhysicsWorldColliders.cpp (shapes, own objects, filters),
// PhysicsWorldBodies.cpp, PhysicsWorldEvents.cpp (the step's pair diff),
// PhysicsWorldContacts.cpp (contact hooks) and PhysicsWorldQueries.cpp.
#pragma once

#include "host/physics/PhysicsWorld.h"
#include "host/physics/detail/BodyRec.h"
#include "host/physics/detail/ColliderRec.h"
#include "host/physics/detail/ContactSolver.h"
#include "host/physics/detail/Dispatcher.h"
#include "host/physics/detail/PairFilter.h"
#include "host/physics/detail/PairState.h"
#include "host/physics/detail/SteppedWorld.h"

#include <btBulletDynamicsCommon.h>

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Host {

struct HookEntry {
    int handle = 0;
    ContactModifyHook fn;
    bool continuous = false;
};

struct JointRec {
    JointId id = kNoId;
    BodyId body = kNoId;
    BodyId connected = kNoId;
    Pose connectedFrame;
    std::unique_ptr<btTypedConstraint> constraint;
    bool inWorld = false; // in Bullet's world: while both bodies are
};

struct PhysicsWorld::Impl {
    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    ContactSolver solver;
    SteppedWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter pairFilter;
    std::map<int32_t, std::unique_ptr<ColliderRec>> colliders;
    std::map<int32_t, std::unique_ptr<BodyRec>> bodies;
    std::map<int32_t, std::unique_ptr<JointRec>> joints;
    // The records by id for the look-ups of every step; the maps above keep
    // the order of id that walks over them follow.
    std::unordered_map<int32_t, ColliderRec*> colliderIndex;
    std::unordered_map<int32_t, BodyRec*> bodyIndex;
    std::unordered_map<int32_t, JointRec*> jointIndex;
    int32_t nextJoint = 1;
    uint64_t endedJoints = 0;
    int32_t nextId = 1;
    PairList pairs;
    PairList nowPairs;                     // this step's, reused
    std::vector<PairContact> stepContacts; // reused
    // What a query collects, reused from one query to the next (queries do not nest).
    mutable std::vector<RaycastHit> queryHits;
    mutable std::vector<ColliderId> queryOverlaps;
    std::vector<PhysicsEvent> leavingExits; // of pairs left between steps, for the next step
    std::vector<HookEntry> hooks;
    int nextHook = 1;
    OverrideMap overrides;
    std::vector<ModifiableContactPair> batch;
    std::vector<std::vector<btManifoldPoint*>> batchPoints;
    std::vector<bool> batchSwapped;
    mutable std::unordered_set<int32_t> reportedUnknown;
    std::vector<ColliderId> wokenStatics; // static colliders placed since the last step
    // What each step's start walks, kept as they come and go: the bodies not
    // dormant (their velocities are noted), and the own objects carried by
    // bodies, by id (they are placed with their bodies).
    std::vector<BodyRec*> steppedBodies;
    std::vector<ColliderRec*> carriedObjects;
    std::function<void(BodyId, bool)> dormancyListener;

    explicit Impl(PhysicsWorld& o);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    int32_t TakeId(int32_t wanted);
    ColliderRec* C(ColliderId id) const;
    BodyRec* B(BodyId id) const;
    // The records an API call names; an unknown id is logged and, in debug
    // builds, thrown as std::invalid_argument. `op` names the call.
    ColliderRec* Collider(ColliderId id, const char* op) const;
    BodyRec* Body(BodyId id, const char* op) const;
    void ReportUnknown(const char* what, int32_t id, const char* op) const;
    static void PreTick(btDynamicsWorld* w, btScalar);

    // --- colliders (PhysicsWorldColliders.cpp)
    void BuildShape(ColliderRec& c);
    int GroupOf(int layer) const;
    int MaskOf(int layer) const;
    btTransform OwnTransform(const ColliderRec& c) const;
    void PlaceOwnObject(ColliderRec& c);
    bool WantsOwnObject(const ColliderRec& c) const;
    bool WantsPart(const ColliderRec& c) const;
    void RemoveOwnObject(ColliderRec& c);
    void RefreshOwnObject(ColliderRec& c);
    // Static colliders sleep, as Bullet's static bodies do: Bullet then
    // skips them against sleeping bodies and leaves their bounds alone. One
    // that was placed is awake for the next step, so what it now touches or
    // left is found even by bodies asleep.
    void WakeStatic(ColliderRec& c);
    void SettleStatics();
    // Refreshes whatever a collider change touches.
    void Refresh(ColliderRec& c);

    // --- bodies (PhysicsWorldBodies.cpp)
    void BodyFilter(const BodyRec& b, int& group, int& mask) const;
    void RebuildBody(BodyRec& b);
    void ApplyMass(BodyRec& b);
    void ApplyConstraints(BodyRec& b);
    void ApplyGravityFlag(BodyRec& b);
    void ApplyDamping(BodyRec& b);
    bool Dormant(const BodyRec& b) const;
    // Puts the body in Bullet's world or out of it as Dormant says, and
    // its joints in while both their bodies are in.
    void PlaceBody(BodyRec& b);
    // A dormant body's velocity and last-step pose as Bullet's step would
    // have left them (see BodyRec.h); a no-op for other bodies.
    void CatchUp(BodyRec& b) const;

    // --- joints (PhysicsWorldJoints.cpp)
    void DestroyJointsOf(BodyId body);
    void RemoveJoint(JointRec& j);
    void PlaceJoint(JointRec& j);
    BodyRec* OtherBody(const JointRec& j, BodyId body) const;

    // --- events (PhysicsWorldEvents.cpp)
    void ForgetPairs(ColliderId id);
    void CollectEvents(std::vector<PhysicsEvent>& out);
    void OrientTrigger(PhysicsEvent& e, ColliderId lo, ColliderId hi) const;
    Vector3 VelocityOf(ColliderId id) const;
    PhysicsEvent MakeCollisionEvent(PhysicsEventKind kind, const PairState& s) const;
    void Recycle(std::vector<PhysicsEvent>& events);

    // --- contact hooks (PhysicsWorldContacts.cpp)
    bool Simulated(const btCollisionObject* o) const;
    void RunContactHooks();

    // --- queries (PhysicsWorldQueries.cpp)
    bool PassesFilter(const ColliderRec& c, uint32_t mask, QueryTriggerInteraction triggers) const;
    bool ObjectMayPass(const btCollisionObject* o, uint32_t mask, QueryTriggerInteraction triggers) const;
};

// A pair of colliders touches when some point is this close (collisions) or
// actually overlapping (triggers).
constexpr float kCollisionTouch = 0.01f;
constexpr float kTriggerTouch = 0.0f;
// Hits this close to a ray's origin mean the ray started inside.
constexpr float kInsideDistance = 1e-4f;
constexpr float kMinMass = 1e-7f;

} // namespace Host
