#include "host/physics/PhysicsWorld.h"

#include "host/log/Log.h"
#include "host/physics/ExplosionForce.h"
#include "host/physics/detail/BulletShapes.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace Host {

namespace {

enum ObjectTag : int { kTagNone = 0, kTagBody = 1, kTagCollider = 2 };

// A pair of colliders touches when some point is this close (collisions) or
// actually overlapping (triggers).
constexpr float kCollisionTouch = 0.01f;
constexpr float kTriggerTouch = 0.0f;
// Hits this close to a ray's origin mean the ray started inside.
constexpr float kInsideDistance = 1e-4f;
constexpr float kMinMass = 1e-7f;

btTransform ToBt(const Pose& p) { return btTransform(Host::ToBt(p.rotation), Host::ToBt(p.position)); }
Pose FromBt(const btTransform& t) { return {Host::FromBt(t.getOrigin()), Host::FromBt(t.getRotation())}; }
Pose Mul(const Pose& a, const Pose& b) { return {a.position + a.rotation * b.position, a.rotation * b.rotation}; }

// The engine's drag, v *= 1 / (1 + dt * c) per step, as Bullet's damping,
// v *= (1 - d)^dt.
float DragToDamping(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    float perStep = 1.0f / (1.0f + dt * drag);
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

} // namespace

ShapeDesc ShapeDesc::Box(const Vector3& center, const Vector3& size) {
    ShapeDesc d;
    d.type = ColliderShape::Box;
    d.center = center;
    d.size = size;
    return d;
}
ShapeDesc ShapeDesc::Sphere(const Vector3& center, float radius) {
    ShapeDesc d;
    d.type = ColliderShape::Sphere;
    d.center = center;
    d.radius = radius;
    return d;
}
ShapeDesc ShapeDesc::Capsule(const Vector3& center, float radius, float height, int direction) {
    ShapeDesc d;
    d.type = ColliderShape::Capsule;
    d.center = center;
    d.radius = radius;
    d.height = height;
    d.direction = std::clamp(direction, 0, 2);
    return d;
}
ShapeDesc ShapeDesc::MeshShape(std::shared_ptr<const CollisionMesh> mesh) {
    ShapeDesc d;
    d.type = ColliderShape::Mesh;
    d.mesh = std::move(mesh);
    return d;
}

struct ColliderRec {
    ColliderId id = kNoId;
    ShapeDesc desc;
    Vector3 scale{1.0f};
    int layer = 0;
    bool trigger = false;
    bool enabled = true;
    bool modifiable = false;
    PhysicsMaterial material;
    BodyId body = kNoId;
    Pose pose;                               // world pose when static, relative to the body when attached
    std::unique_ptr<btCollisionShape> shape; // null: empty collider
    btTransform centerOffset = btTransform::getIdentity();
    std::unique_ptr<btCollisionObject> object; // own object (static or trigger)
    bool objectInWorld = false;
    int part = -1; // index in the body's compound
};

struct BodyRec {
    BodyId id = kNoId;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    std::vector<ColliderId> colliders; // attached, in attach order
    std::vector<ColliderId> parts;     // compound children
    float mass = 1.0f;
    bool kinematic = false;
    bool gravity = true;
    bool detect = true;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vector3 stepVelocity{0.0f};
    Vector3 centerOfMass{0.0f}; // in the object's frame; Bullet's body origin sits there
    bool inWorld = false;

    // The object's pose from Bullet's transform and back.
    btTransform ComOffset() const { return btTransform(btQuaternion::getIdentity(), Host::ToBt(centerOfMass)); }
    Pose ObjectPose() const {
        btTransform t = rb->getWorldTransform() * ComOffset().inverse();
        return {Host::FromBt(t.getOrigin()), Host::FromBt(t.getRotation())};
    }
    btTransform BulletFrom(const Pose& objectPose) const {
        return btTransform(Host::ToBt(objectPose.rotation), Host::ToBt(objectPose.position)) * ComOffset();
    }
};

namespace {

struct SolverOverride {
    float maxImpulse = PhysicsWorld::kInfinity;
    btVector3 targetVelocity{0, 0, 0}; // manifold orientation: body0 minus body1
};
using OverrideMap = std::unordered_map<const btManifoldPoint*, SolverOverride>;

BodyRec* BodyOf(const btCollisionObject* o) {
    return o && o->getUserIndex() == kTagBody ? static_cast<BodyRec*>(o->getUserPointer()) : nullptr;
}
ColliderRec* ColliderOf(const btCollisionObject* o) {
    return o && o->getUserIndex() == kTagCollider ? static_cast<ColliderRec*>(o->getUserPointer()) : nullptr;
}
BodyId OwnerBodyId(const btCollisionObject* o) {
    if (BodyRec* b = BodyOf(o)) return b->id;
    if (ColliderRec* c = ColliderOf(o)) return c->body;
    return kNoId;
}

// Which collider of an object a contact or hit belongs to.
ColliderId ResolveCollider(const btCollisionObject* o, int part) {
    if (ColliderRec* c = ColliderOf(o)) return c->id;
    if (BodyRec* b = BodyOf(o)) {
        if (b->parts.empty()) return kNoId;
        if (b->parts.size() == 1 || part < 0 || part >= static_cast<int>(b->parts.size())) return b->parts[0];
        return b->parts[part];
    }
    return kNoId;
}

class Dispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    // Triggers meet anything carried by a body (kinematic included), never
    // their own body; everything else as Bullet decides.
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (a->hasContactResponse() && b->hasContactResponse()) return btCollisionDispatcher::needsCollision(a, b);
        BodyId ba = OwnerBodyId(a), bb = OwnerBodyId(b);
        if (ba == kNoId && bb == kNoId) return false;
        if (ba == bb) return false;
        if (!a->isActive() && !b->isActive()) return false;
        return a->checkCollideWith(b) && b->checkCollideWith(a);
    }
};

class Solver : public btSequentialImpulseConstraintSolver {
public:
    const OverrideMap* overrides = nullptr;

protected:
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                          int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override {
        btScalar r = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
            bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
        _capped.clear();
        if (!overrides || overrides->empty()) return r;
        for (int i = 0; i < m_tmpSolverContactConstraintPool.size(); ++i) {
            btSolverConstraint& c = m_tmpSolverContactConstraintPool[i];
            auto it = overrides->find(static_cast<const btManifoldPoint*>(c.m_originalContactPoint));
            if (it == overrides->end()) continue;
            const SolverOverride& o = it->second;
            if (std::isfinite(o.maxImpulse)) _capped.push_back({i, std::max(0.0f, o.maxImpulse)});
            // The rows aim at dir . (vA - vB) = desired: shift them by the target.
            c.m_rhs += o.targetVelocity.dot(c.m_contactNormal1) * c.m_jacDiagABInv;
            for (int k = c.m_frictionIndex;
                 k >= 0 && k < c.m_frictionIndex + 2 && k < m_tmpSolverContactFrictionConstraintPool.size(); ++k) {
                btSolverConstraint& f = m_tmpSolverContactFrictionConstraintPool[k];
                if (f.m_frictionIndex != i) break;
                f.m_rhs += o.targetVelocity.dot(f.m_contactNormal1) * f.m_jacDiagABInv;
            }
        }
        return r;
    }

    // Bullet's contact rows honour only their lower limit, so the cap is
    // enforced after each iteration by taking back the excess impulse.
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                  btPersistentManifold** manifolds, int numManifolds, btTypedConstraint** constraints,
                                  int numConstraints, const btContactSolverInfo& info,
                                  btIDebugDraw* debugDrawer) override {
        btScalar r = btSequentialImpulseConstraintSolver::solveSingleIteration(
            iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
        for (const auto& [index, cap] : _capped) {
            btSolverConstraint& c = m_tmpSolverContactConstraintPool[index];
            btScalar excess = c.m_appliedImpulse - cap;
            if (excess <= 0) continue;
            btSolverBody& a = m_tmpSolverBodyPool[c.m_solverBodyIdA];
            btSolverBody& b = m_tmpSolverBodyPool[c.m_solverBodyIdB];
            a.internalApplyImpulse(c.m_contactNormal1 * a.internalGetInvMass(), c.m_angularComponentA, -excess);
            b.internalApplyImpulse(c.m_contactNormal2 * b.internalGetInvMass(), c.m_angularComponentB, -excess);
            c.m_appliedImpulse = cap;
        }
        return r;
    }

private:
    std::vector<std::pair<int, btScalar>> _capped;
};

class World : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    std::function<void()> beforeSolve;

protected:
    void solveConstraints(btContactSolverInfo& info) override {
        if (beforeSolve) beforeSolve();
        btDiscreteDynamicsWorld::solveConstraints(info);
    }
};

struct PairState {
    bool trigger = false;
    ColliderId lo = kNoId, hi = kNoId;
    std::vector<ContactPoint> contactsLo; // normals towards lo
    Vector3 impulseLo{0.0f};
};

struct HookEntry {
    int handle = 0;
    ContactModifyHook fn;
    bool continuous = false;
};

} // namespace

struct PhysicsWorld::Impl {
    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    Solver solver;
    World world{&dispatcher, &broadphase, &solver, &config};
    std::map<int32_t, std::unique_ptr<ColliderRec>> colliders;
    std::map<int32_t, std::unique_ptr<BodyRec>> bodies;
    int32_t nextId = 1;
    std::map<std::pair<ColliderId, ColliderId>, PairState> pairs;
    std::vector<HookEntry> hooks;
    int nextHook = 1;
    OverrideMap overrides;
    std::vector<ModifiableContactPair> batch;
    std::vector<std::vector<btManifoldPoint*>> batchPoints;
    std::vector<bool> batchSwapped;

    explicit Impl(PhysicsWorld& o) : owner(o) {
        world.setGravity(Host::ToBt(o._gravity));
        world.setInternalTickCallback(&Impl::PreTick, this, true);
        world.beforeSolve = [this] { RunContactHooks(); };
        solver.overrides = &overrides;
    }

    ~Impl() {
        for (auto& [id, b] : bodies)
            if (b->inWorld) world.removeRigidBody(b->rb.get());
        for (auto& [id, c] : colliders)
            if (c->objectInWorld) world.removeCollisionObject(c->object.get());
    }

    int32_t TakeId(int32_t wanted) {
        bool used = wanted != kNoId && (colliders.count(wanted) || bodies.count(wanted));
        if (used || wanted < 0)
            throw std::invalid_argument("Physics: instance id " + std::to_string(wanted) + " is in use or invalid");
        if (wanted != kNoId) return wanted;
        while (colliders.count(nextId) || bodies.count(nextId)) ++nextId;
        return nextId++;
    }

    ColliderRec* C(ColliderId id) const {
        auto it = colliders.find(id);
        return it == colliders.end() ? nullptr : it->second.get();
    }
    BodyRec* B(BodyId id) const {
        auto it = bodies.find(id);
        return it == bodies.end() ? nullptr : it->second.get();
    }

    static void PreTick(btDynamicsWorld* w, btScalar) {
        auto* self = static_cast<Impl*>(w->getWorldUserInfo());
        for (auto& [id, b] : self->bodies) b->stepVelocity = Host::FromBt(b->rb->getLinearVelocity());
        for (auto& [id, c] : self->colliders)
            if (c->objectInWorld && c->body != kNoId) self->PlaceOwnObject(*c);
    }

    // --- shapes

    void BuildShape(ColliderRec& c) {
        c.shape.reset();
        const ShapeDesc& d = c.desc;
        Vector3 s = glm::abs(c.scale);
        c.centerOffset = btTransform(btQuaternion::getIdentity(), Host::ToBt(d.center * c.scale));
        switch (d.type) {
        case ColliderShape::Box: {
            Vector3 half = glm::max(glm::abs(d.size * s) * 0.5f, Vector3(1e-4f));
            c.shape = std::make_unique<btBoxShape>(Host::ToBt(half));
            break;
        }
        case ColliderShape::Sphere:
            c.shape = std::make_unique<btSphereShape>(std::max(1e-4f, std::abs(d.radius) * std::max({s.x, s.y, s.z})));
            break;
        case ColliderShape::Capsule: {
            int axis = std::clamp(d.direction, 0, 2);
            float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            float r = std::max(1e-4f, std::abs(d.radius) * across);
            float cylinder = std::max(0.0f, std::abs(d.height) * s[axis] - 2.0f * r);
            if (axis == 0)
                c.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (axis == 1)
                c.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            else
                c.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            break;
        }
        case ColliderShape::Mesh: {
            if (!d.mesh || d.mesh->Empty()) break;
            const CollisionMesh::Impl& m = d.mesh->GetImpl();
            if (d.mesh->IsConvex()) {
                auto hull = std::make_unique<btConvexHullShape>(
                    &m.hullPoints[0].x(), static_cast<int>(m.hullPoints.size()), sizeof(btVector3));
                hull->setMargin(0.01f);
                hull->setLocalScaling(Host::ToBt(s));
                c.shape = std::move(hull);
            } else {
                c.shape = std::make_unique<btScaledBvhTriangleMeshShape>(m.bvh.get(), Host::ToBt(s));
            }
            break;
        }
        }
    }

    // --- filtering

    int GroupOf(int layer) const { return static_cast<int>(1u << layer); }
    int MaskOf(int layer) const { return static_cast<int>(owner._layers.CollisionMask(layer)); }

    void BodyFilter(const BodyRec& b, int& group, int& mask) const {
        uint32_t g = 0, m = 0;
        for (ColliderId id : b.parts) {
            const ColliderRec* c = C(id);
            g |= 1u << c->layer;
            m |= owner._layers.CollisionMask(c->layer);
        }
        group = static_cast<int>(g);
        mask = b.detect ? static_cast<int>(m) : 0;
    }

    // --- own objects (static colliders and triggers)

    btTransform OwnTransform(const ColliderRec& c) const {
        Pose world = c.pose;
        if (c.body != kNoId) world = Mul(B(c.body)->ObjectPose(), c.pose);
        return ToBt(world) * c.centerOffset;
    }

    void PlaceOwnObject(ColliderRec& c) {
        btTransform t = OwnTransform(c);
        c.object->setWorldTransform(t);
        c.object->setInterpolationWorldTransform(t);
        if (c.objectInWorld) world.updateSingleAabb(c.object.get());
    }

    bool WantsOwnObject(const ColliderRec& c) const { return c.enabled && c.shape && (c.body == kNoId || c.trigger); }
    bool WantsPart(const ColliderRec& c) const { return c.enabled && c.shape && c.body != kNoId && !c.trigger; }

    void RemoveOwnObject(ColliderRec& c) {
        if (c.objectInWorld) world.removeCollisionObject(c.object.get());
        c.objectInWorld = false;
    }

    void RefreshOwnObject(ColliderRec& c) {
        RemoveOwnObject(c);
        if (!WantsOwnObject(c)) return;
        if (!c.object) c.object = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *c.object;
        o.setCollisionShape(c.shape.get());
        o.setUserIndex(kTagCollider);
        o.setUserPointer(&c);
        int flags = 0;
        if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        flags |= c.body != kNoId ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        o.setCollisionFlags(flags);
        o.setFriction(c.material.friction);
        o.setRestitution(c.material.bounciness);
        o.forceActivationState(c.body != kNoId ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        PlaceOwnObject(c);
        int mask = MaskOf(c.layer);
        if (c.body != kNoId && !B(c.body)->detect) mask = 0;
        world.addCollisionObject(&o, GroupOf(c.layer), mask);
        c.objectInWorld = true;
    }

    // --- bodies

    void RebuildBody(BodyRec& b) {
        if (b.inWorld) world.removeRigidBody(b.rb.get());
        b.inWorld = false;
        while (b.compound->getNumChildShapes() > 0)
            b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
        b.parts.clear();
        for (ColliderId id : b.colliders) {
            ColliderRec& c = *C(id);
            c.part = -1;
            if (!WantsPart(c)) continue;
            c.part = static_cast<int>(b.parts.size());
            b.compound->addChildShape(b.ComOffset().inverse() * ToBt(c.pose) * c.centerOffset, c.shape.get());
            b.parts.push_back(id);
        }
        b.compound->recalculateLocalAabb();
        ApplyMass(b);
        if (!b.parts.empty()) {
            const ColliderRec& first = *C(b.parts[0]);
            b.rb->setFriction(first.material.friction);
            b.rb->setRestitution(first.material.bounciness);
        }
        int group = 0, mask = 0;
        BodyFilter(b, group, mask);
        world.addRigidBody(b.rb.get(), group, mask);
        b.inWorld = true;
        ApplyGravityFlag(b);
    }

    void ApplyMass(BodyRec& b) {
        btRigidBody& rb = *b.rb;
        int flags =
            rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (b.kinematic) {
            rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb.setMassProps(0.0f, btVector3(0, 0, 0));
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
            rb.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            rb.setCollisionFlags(flags);
            btVector3 inertia(1, 1, 1);
            if (!b.parts.empty()) {
                btVector3 lo, hi;
                b.compound->getAabb(btTransform::getIdentity(), lo, hi);
                if ((hi - lo).length2() > 0) b.compound->calculateLocalInertia(b.mass, inertia);
            } else {
                inertia *= b.mass * 0.4f;
            }
            rb.setMassProps(b.mass, inertia);
            if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
            rb.activate(true);
        }
        rb.updateInertiaTensor();
        ApplyConstraints(b);
    }

    void ApplyConstraints(BodyRec& b) {
        auto freeze = [&](RigidbodyConstraints f) { return HasFlag(b.constraints, f) ? 0.0f : 1.0f; };
        b.rb->setLinearFactor(btVector3(freeze(RigidbodyConstraints::FreezePositionX),
                                        freeze(RigidbodyConstraints::FreezePositionY),
                                        freeze(RigidbodyConstraints::FreezePositionZ)));
        b.rb->setAngularFactor(btVector3(freeze(RigidbodyConstraints::FreezeRotationX),
                                         freeze(RigidbodyConstraints::FreezeRotationY),
                                         freeze(RigidbodyConstraints::FreezeRotationZ)));
        b.rb->setLinearVelocity(b.rb->getLinearVelocity() * b.rb->getLinearFactor());
        b.rb->setAngularVelocity(b.rb->getAngularVelocity() * b.rb->getAngularFactor());
    }

    void ApplyGravityFlag(BodyRec& b) {
        int f = b.rb->getFlags();
        if (b.gravity) {
            b.rb->setFlags(f & ~BT_DISABLE_WORLD_GRAVITY);
            b.rb->setGravity(Host::ToBt(owner._gravity));
        } else {
            b.rb->setFlags(f | BT_DISABLE_WORLD_GRAVITY);
            b.rb->setGravity(btVector3(0, 0, 0));
        }
    }

    void ApplyDamping(BodyRec& b) {
        b.rb->setDamping(DragToDamping(b.drag, owner._fixedDeltaTime),
                         DragToDamping(b.angularDrag, owner._fixedDeltaTime));
    }

    // Refreshes whatever a collider change touches.
    void Refresh(ColliderRec& c) {
        RefreshOwnObject(c);
        if (c.body != kNoId) RebuildBody(*B(c.body));
    }

    void ForgetPairs(ColliderId id) {
        for (auto it = pairs.begin(); it != pairs.end();)
            it = (it->first.first == id || it->first.second == id) ? pairs.erase(it) : std::next(it);
    }

    // --- events

    void CollectEvents(std::vector<PhysicsEvent>& out) {
        std::map<std::pair<ColliderId, ColliderId>, PairState> now;
        int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
            float touch = trigger ? kTriggerTouch : kCollisionTouch;
            for (int p = 0; p < m->getNumContacts(); ++p) {
                const btManifoldPoint& pt = m->getContactPoint(p);
                if (pt.getDistance() > touch) continue;
                ColliderId ca = ResolveCollider(o0, pt.m_index0);
                ColliderId cb = ResolveCollider(o1, pt.m_index1);
                if (ca == kNoId || cb == kNoId || ca == cb) continue;
                bool aIsLo = ca < cb;
                auto key = aIsLo ? std::make_pair(ca, cb) : std::make_pair(cb, ca);
                PairState& s = now[key];
                s.trigger = trigger;
                s.lo = key.first;
                s.hi = key.second;
                if (trigger) continue;
                Vector3 n = Host::FromBt(pt.m_normalWorldOnB); // from side 1 towards side 0
                if (!aIsLo) n = -n;
                ContactPoint cp;
                cp.point = (Host::FromBt(pt.m_positionWorldOnA) + Host::FromBt(pt.m_positionWorldOnB)) * 0.5f;
                cp.normal = n;
                cp.separation = pt.getDistance();
                s.contactsLo.push_back(cp);
                s.impulseLo += n * pt.getAppliedImpulse();
            }
        }
        for (auto& [key, s] : now) {
            bool existed = pairs.count(key) != 0;
            if (s.trigger) {
                PhysicsEvent e;
                e.kind = existed ? PhysicsEventKind::TriggerStay : PhysicsEventKind::TriggerEnter;
                OrientTrigger(e, s.lo, s.hi);
                out.push_back(std::move(e));
            } else if (!existed) {
                out.push_back(MakeCollisionEvent(PhysicsEventKind::CollisionEnter, s));
            }
        }
        for (auto& [key, s] : pairs) {
            if (now.count(key)) continue;
            if (s.trigger) {
                PhysicsEvent e;
                e.kind = PhysicsEventKind::TriggerExit;
                OrientTrigger(e, s.lo, s.hi);
                out.push_back(std::move(e));
            } else {
                PairState gone = s;
                gone.contactsLo.clear();
                gone.impulseLo = Vector3(0.0f);
                out.push_back(MakeCollisionEvent(PhysicsEventKind::CollisionExit, gone));
            }
        }
        pairs = std::move(now);
    }

    void OrientTrigger(PhysicsEvent& e, ColliderId lo, ColliderId hi) const {
        const ColliderRec* l = C(lo);
        bool loIsTrigger = l && l->trigger;
        e.a = loIsTrigger ? lo : hi;
        e.b = loIsTrigger ? hi : lo;
    }

    Vector3 VelocityOf(ColliderId id) const {
        const ColliderRec* c = C(id);
        if (!c || c->body == kNoId) return Vector3(0.0f);
        return B(c->body)->stepVelocity;
    }

    PhysicsEvent MakeCollisionEvent(PhysicsEventKind kind, const PairState& s) const {
        PhysicsEvent e;
        e.kind = kind;
        e.a = s.lo;
        e.b = s.hi;
        Vector3 vLo = VelocityOf(s.lo), vHi = VelocityOf(s.hi);
        Collision& a = e.collisionA;
        a.thisCollider = s.lo;
        a.collider = s.hi;
        a.body = C(s.hi) ? C(s.hi)->body : kNoId;
        a.contacts = s.contactsLo;
        a.relativeVelocity = vHi - vLo;
        a.impulse = s.impulseLo;
        Collision& b = e.collisionB;
        b.thisCollider = s.hi;
        b.collider = s.lo;
        b.body = C(s.lo) ? C(s.lo)->body : kNoId;
        b.contacts = s.contactsLo;
        for (ContactPoint& cp : b.contacts) cp.normal = -cp.normal;
        b.relativeVelocity = vLo - vHi;
        b.impulse = -s.impulseLo;
        return e;
    }

    // --- contact modification

    bool Simulated(const btCollisionObject* o) const { return BodyOf(o) && !o->isStaticOrKinematicObject(); }

    void RunContactHooks() {
        overrides.clear();
        bool any = std::any_of(hooks.begin(), hooks.end(), [](const HookEntry& h) { return !h.continuous; });
        if (!any) return;
        batch.clear();
        batchPoints.clear();
        batchSwapped.clear();
        int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            if (m->getNumContacts() == 0 || !dispatcher.needsResponse(o0, o1)) continue;
            bool swap = !Simulated(o0) && Simulated(o1);
            size_t firstOfManifold = batch.size();
            for (int p = 0; p < m->getNumContacts(); ++p) {
                btManifoldPoint& pt = m->getContactPoint(p);
                ColliderId ca = ResolveCollider(o0, pt.m_index0);
                ColliderId cb = ResolveCollider(o1, pt.m_index1);
                const ColliderRec* ra = C(ca);
                const ColliderRec* rb = C(cb);
                if (!ra || !rb || !(ra->modifiable || rb->modifiable)) continue;
                ColliderId first = swap ? cb : ca, second = swap ? ca : cb;
                size_t slot = batch.size();
                for (size_t k = firstOfManifold; k < batch.size(); ++k)
                    if (batch[k].colliderInstanceId == first && batch[k].otherColliderInstanceId == second) slot = k;
                if (slot == batch.size()) {
                    ModifiableContactPair pair;
                    pair.colliderInstanceId = first;
                    pair.otherColliderInstanceId = second;
                    pair.bodyInstanceId = C(first)->body;
                    pair.otherBodyInstanceId = C(second)->body;
                    batch.push_back(std::move(pair));
                    batchPoints.emplace_back();
                    batchSwapped.push_back(swap);
                }
                // Start from the ordinary combined values each step, so an
                // earlier step's changes do not stick to a kept point.
                pt.m_combinedFriction = std::clamp(o0->getFriction() * o1->getFriction(), -10.0f, 10.0f);
                pt.m_combinedRestitution = o0->getRestitution() * o1->getRestitution();
                ModifiableContact mc;
                Vector3 n = Host::FromBt(pt.m_normalWorldOnB);
                mc.normal = swap ? -n : n;
                mc.point = (Host::FromBt(pt.m_positionWorldOnA) + Host::FromBt(pt.m_positionWorldOnB)) * 0.5f;
                mc.separation = pt.getDistance();
                mc.bounciness = pt.m_combinedRestitution;
                mc.staticFriction = mc.dynamicFriction = pt.m_combinedFriction;
                mc.maxImpulse = kInfinity;
                batch[slot].contacts.push_back(mc);
                batchPoints[slot].push_back(&pt);
            }
        }
        if (batch.empty()) return;
        // Copy the list: a hook may remove itself.
        std::vector<HookEntry> current = hooks;
        // A throwing hook must not unwind through Bullet's step.
        for (const HookEntry& h : current) {
            if (h.continuous || !h.fn) continue;
            try {
                h.fn(std::span<ModifiableContactPair>(batch));
            } catch (const std::exception& e) {
                Log::Error(std::string("Physics: a contact hook threw: ") + e.what());
            } catch (...) {
                Log::Error("Physics: a contact hook threw");
            }
        }
        for (size_t k = 0; k < batch.size(); ++k) {
            for (size_t p = 0; p < batchPoints[k].size() && p < batch[k].contacts.size(); ++p) {
                btManifoldPoint& pt = *batchPoints[k][p];
                const ModifiableContact& mc = batch[k].contacts[p];
                pt.m_combinedRestitution = mc.bounciness;
                pt.m_combinedFriction = mc.dynamicFriction;
                pt.m_distance1 = mc.separation;
                bool capped = std::isfinite(mc.maxImpulse);
                if (capped)
                    pt.m_appliedImpulse =
                        std::min(pt.m_appliedImpulse, std::max(0.0f, mc.maxImpulse)); // warm start too
                if (capped || mc.targetVelocity != Vector3(0.0f)) {
                    SolverOverride o;
                    o.maxImpulse = mc.maxImpulse;
                    o.targetVelocity = Host::ToBt(batchSwapped[k] ? -mc.targetVelocity : mc.targetVelocity);
                    overrides[&pt] = o;
                }
            }
        }
    }

    // --- queries

    bool PassesFilter(const ColliderRec& c, uint32_t mask, QueryTriggerInteraction triggers) const {
        if (!c.enabled || !((mask >> c.layer) & 1u)) return false;
        return !(c.trigger && triggers == QueryTriggerInteraction::Ignore);
    }

    bool ObjectMayPass(const btCollisionObject* o, uint32_t mask, QueryTriggerInteraction triggers) const {
        if (const ColliderRec* c = ColliderOf(o)) return PassesFilter(*c, mask, triggers);
        if (const BodyRec* b = BodyOf(o)) {
            for (ColliderId id : b->parts)
                if (PassesFilter(*C(id), mask, triggers)) return true;
        }
        return false;
    }

    RaycastHit MakeHit(const btCollisionObject* o, ColliderId id, const btVector3& point, const btVector3& normal,
                       float distance) const {
        RaycastHit h;
        h.collider = id;
        const ColliderRec* c = C(id);
        h.body = c ? c->body : kNoId;
        h.isTrigger = c && c->trigger;
        h.point = Host::FromBt(point);
        h.normal = Host::FromBt(normal);
        h.distance = distance;
        (void)o;
        return h;
    }
};

// ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::RefreshLayerFilters() {
    for (auto& [id, c] : _impl->colliders) _impl->RefreshOwnObject(*c);
    for (auto& [id, b] : _impl->bodies) _impl->RebuildBody(*b);
}

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    _gravity = gravity;
    _impl->world.setGravity(ToBt(gravity));
    for (auto& [id, b] : _impl->bodies) _impl->ApplyGravityFlag(*b);
}

void PhysicsWorld::SetFixedDeltaTime(float seconds) {
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        Log::Warning("Physics: refusing fixed step length " + std::to_string(seconds) + "; keeping " +
                     std::to_string(_fixedDeltaTime));
        return;
    }
    _fixedDeltaTime = seconds;
    for (auto& [id, b] : _impl->bodies) _impl->ApplyDamping(*b);
}

void PhysicsWorld::Step() {
    _impl->world.stepSimulation(_fixedDeltaTime, 0);
    ++_stepCount;
    _events.clear();
    _impl->CollectEvents(_events);
}

// --- colliders --------------------------------------------------------------

ColliderId PhysicsWorld::CreateCollider(const ShapeDesc& shape, const Pose& pose, int layer, ColliderId id) {
    auto rec = std::make_unique<ColliderRec>();
    rec->id = _impl->TakeId(id);
    rec->desc = shape;
    rec->pose = pose;
    rec->layer = PhysicsLayers::IsValid(layer) ? layer : 0;
    _impl->BuildShape(*rec);
    ColliderRec& c = *rec;
    _impl->colliders[c.id] = std::move(rec);
    _impl->RefreshOwnObject(c);
    return c.id;
}

void PhysicsWorld::DestroyCollider(ColliderId id) {
    ColliderRec* c = _impl->C(id);
    if (!c) return;
    if (c->body != kNoId) DetachCollider(id);
    _impl->RemoveOwnObject(*c);
    _impl->ForgetPairs(id);
    _impl->colliders.erase(id);
}

bool PhysicsWorld::ColliderExists(ColliderId id) const { return _impl->C(id) != nullptr; }

const ShapeDesc* PhysicsWorld::GetShape(ColliderId id) const {
    ColliderRec* c = _impl->C(id);
    return c ? &c->desc : nullptr;
}

void PhysicsWorld::SetShape(ColliderId id, const ShapeDesc& shape) {
    ColliderRec* c = _impl->C(id);
    if (!c) return;
    // Take the collider out before its old shape goes.
    _impl->RemoveOwnObject(*c);
    if (c->body != kNoId) {
        BodyRec& b = *_impl->B(c->body);
        bool wasEnabled = c->enabled;
        c->enabled = false;
        _impl->RebuildBody(b);
        c->enabled = wasEnabled;
    }
    c->desc = shape;
    _impl->BuildShape(*c);
    _impl->Refresh(*c);
}

void PhysicsWorld::SetColliderScale(ColliderId id, const Vector3& scale) {
    ColliderRec* c = _impl->C(id);
    if (!c || c->scale == scale) return;
    c->scale = scale;
    SetShape(id, ShapeDesc(c->desc));
}

void PhysicsWorld::SetColliderPose(ColliderId id, const Pose& pose) {
    ColliderRec* c = _impl->C(id);
    if (!c) return;
    c->pose = pose;
    if (c->body != kNoId && _impl->WantsPart(*c)) {
        _impl->RebuildBody(*_impl->B(c->body));
    } else if (c->objectInWorld) {
        _impl->PlaceOwnObject(*c);
    }
}

Pose PhysicsWorld::GetColliderWorldPose(ColliderId id) const {
    ColliderRec* c = _impl->C(id);
    if (!c) return {};
    if (c->body == kNoId) return c->pose;
    return Mul(_impl->B(c->body)->ObjectPose(), c->pose);
}

void PhysicsWorld::SetEnabled(ColliderId id, bool enabled) {
    ColliderRec* c = _impl->C(id);
    if (!c || c->enabled == enabled) return;
    c->enabled = enabled;
    if (!enabled) _impl->ForgetPairs(id);
    _impl->Refresh(*c);
}

bool PhysicsWorld::IsEnabled(ColliderId id) const {
    ColliderRec* c = _impl->C(id);
    return c && c->enabled;
}

void PhysicsWorld::SetTrigger(ColliderId id, bool trigger) {
    ColliderRec* c = _impl->C(id);
    if (!c || c->trigger == trigger) return;
    c->trigger = trigger;
    _impl->ForgetPairs(id);
    _impl->Refresh(*c);
}

bool PhysicsWorld::IsTrigger(ColliderId id) const {
    ColliderRec* c = _impl->C(id);
    return c && c->trigger;
}

void PhysicsWorld::SetLayer(ColliderId id, int layer) {
    ColliderRec* c = _impl->C(id);
    if (!c || !PhysicsLayers::IsValid(layer) || c->layer == layer) return;
    c->layer = layer;
    _impl->Refresh(*c);
}

int PhysicsWorld::GetLayer(ColliderId id) const {
    ColliderRec* c = _impl->C(id);
    return c ? c->layer : 0;
}

void PhysicsWorld::SetMaterial(ColliderId id, const PhysicsMaterial& material) {
    ColliderRec* c = _impl->C(id);
    if (!c) return;
    c->material = material;
    if (c->object) {
        c->object->setFriction(material.friction);
        c->object->setRestitution(material.bounciness);
    }
    if (c->body != kNoId) {
        BodyRec& b = *_impl->B(c->body);
        if (!b.parts.empty() && b.parts[0] == id) {
            b.rb->setFriction(material.friction);
            b.rb->setRestitution(material.bounciness);
        }
    }
}

PhysicsMaterial PhysicsWorld::GetMaterial(ColliderId id) const {
    ColliderRec* c = _impl->C(id);
    return c ? c->material : PhysicsMaterial{};
}

void PhysicsWorld::SetModifiableContacts(ColliderId id, bool on) {
    if (ColliderRec* c = _impl->C(id)) c->modifiable = on;
}

bool PhysicsWorld::HasModifiableContacts(ColliderId id) const {
    ColliderRec* c = _impl->C(id);
    return c && c->modifiable;
}

Bounds PhysicsWorld::GetBounds(ColliderId id) const {
    ColliderRec* c = _impl->C(id);
    if (!c || !c->shape) return {};
    btTransform t = ToBt(GetColliderWorldPose(id)) * c->centerOffset;
    btVector3 lo, hi;
    c->shape->getAabb(t, lo, hi);
    Bounds b;
    b.center = FromBt((lo + hi) * 0.5f);
    b.extents = FromBt((hi - lo) * 0.5f);
    return b;
}

Vector3 PhysicsWorld::ClosestPointOnBounds(ColliderId id, const Vector3& point) const {
    Bounds b = GetBounds(id);
    return glm::clamp(point, b.Min(), b.Max());
}

Vector3 PhysicsWorld::ClosestPoint(ColliderId id, const Vector3& point) const {
    ColliderRec* c = _impl->C(id);
    if (!c || !c->shape) return point;
    btTransform t = ToBt(GetColliderWorldPose(id)) * c->centerOffset;
    Pose shapePose = FromBt(t);
    Vector3 local = glm::inverse(shapePose.rotation) * (point - shapePose.position);
    auto toWorld = [&](const Vector3& l) { return shapePose.position + shapePose.rotation * l; };
    switch (c->shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        auto* box = static_cast<btBoxShape*>(c->shape.get());
        Vector3 half = FromBt(box->getHalfExtentsWithMargin());
        return toWorld(glm::clamp(local, -half, half));
    }
    case SPHERE_SHAPE_PROXYTYPE: {
        float r = static_cast<btSphereShape*>(c->shape.get())->getRadius();
        float len = glm::length(local);
        return len <= r ? point : toWorld(local * (r / len));
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        auto* cap = static_cast<btCapsuleShape*>(c->shape.get());
        int axis = cap->getUpAxis();
        float r = cap->getRadius(), half = cap->getHalfHeight();
        Vector3 onAxis(0.0f);
        onAxis[axis] = std::clamp(local[axis], -half, half);
        Vector3 d = local - onAxis;
        float len = glm::length(d);
        return len <= r ? point : toWorld(onAxis + d * (r / len));
    }
    case CONVEX_HULL_SHAPE_PROXYTYPE: {
        btSphereShape probe(0.0f);
        btVoronoiSimplexSolver simplex;
        btGjkEpaPenetrationDepthSolver epa;
        btGjkPairDetector gjk(static_cast<btConvexShape*>(c->shape.get()), &probe, &simplex, &epa);
        btGjkPairDetector::ClosestPointInput input;
        input.m_transformA = t;
        input.m_transformB = btTransform(btQuaternion::getIdentity(), ToBt(point));
        btPointCollector out;
        gjk.getClosestPoints(input, out, nullptr);
        if (!out.m_hasResult || out.m_distance <= 0.0f) return point;
        return FromBt(out.m_pointInWorld + out.m_normalOnBInWorld * out.m_distance);
    }
    default:
        return ClosestPointOnBounds(id, point);
    }
}

void PhysicsWorld::AttachCollider(ColliderId id, BodyId body, const Pose& localPose) {
    ColliderRec* c = _impl->C(id);
    BodyRec* b = _impl->B(body);
    if (!c || !b) return;
    if (c->body != kNoId) DetachCollider(id);
    _impl->RemoveOwnObject(*c);
    _impl->ForgetPairs(id);
    c->body = body;
    c->pose = localPose;
    b->colliders.push_back(id);
    _impl->Refresh(*c);
}

void PhysicsWorld::DetachCollider(ColliderId id) {
    ColliderRec* c = _impl->C(id);
    if (!c || c->body == kNoId) return;
    Pose world = GetColliderWorldPose(id);
    BodyRec& b = *_impl->B(c->body);
    _impl->RemoveOwnObject(*c);
    _impl->ForgetPairs(id);
    b.colliders.erase(std::remove(b.colliders.begin(), b.colliders.end(), id), b.colliders.end());
    c->body = kNoId;
    c->pose = world;
    _impl->RebuildBody(b);
    _impl->RefreshOwnObject(*c);
}

BodyId PhysicsWorld::GetAttachedBody(ColliderId id) const {
    ColliderRec* c = _impl->C(id);
    return c ? c->body : kNoId;
}

// --- bodies ----------------------------------------------------------------

BodyId PhysicsWorld::CreateBody(const Pose& pose, float mass, BodyId id) {
    auto rec = std::make_unique<BodyRec>();
    rec->id = _impl->TakeId(id);
    rec->mass = std::max(kMinMass, mass);
    rec->compound = std::make_unique<btCompoundShape>(false);
    btRigidBody::btRigidBodyConstructionInfo info(rec->mass, nullptr, rec->compound.get(), btVector3(1, 1, 1));
    rec->rb = std::make_unique<btRigidBody>(info);
    rec->rb->setUserIndex(kTagBody);
    rec->rb->setUserPointer(rec.get());
    rec->rb->setWorldTransform(ToBt(pose));
    rec->rb->setInterpolationWorldTransform(ToBt(pose));
    rec->rb->setSleepingThresholds(0.1f, 0.1f);
    BodyRec& b = *rec;
    _impl->bodies[b.id] = std::move(rec);
    _impl->ApplyDamping(b);
    _impl->RebuildBody(b);
    return b.id;
}

void PhysicsWorld::DestroyBody(BodyId id) {
    BodyRec* b = _impl->B(id);
    if (!b) return;
    std::vector<ColliderId> attached = b->colliders;
    for (ColliderId c : attached) DetachCollider(c);
    if (b->inWorld) _impl->world.removeRigidBody(b->rb.get());
    _impl->bodies.erase(id);
}

bool PhysicsWorld::BodyExists(BodyId id) const { return _impl->B(id) != nullptr; }

Pose PhysicsWorld::GetBodyPose(BodyId id) const {
    BodyRec* b = _impl->B(id);
    return b ? b->ObjectPose() : Pose{};
}

void PhysicsWorld::SetBodyPose(BodyId id, const Pose& pose) {
    BodyRec* b = _impl->B(id);
    if (!b) return;
    btTransform t = b->BulletFrom(pose);
    b->rb->setWorldTransform(t);
    b->rb->setInterpolationWorldTransform(t);
    b->rb->activate(true);
    if (b->inWorld) _impl->world.updateSingleAabb(b->rb.get());
    for (ColliderId c : b->colliders)
        if (ColliderRec* r = _impl->C(c); r && r->objectInWorld) _impl->PlaceOwnObject(*r);
}

void PhysicsWorld::MoveBody(BodyId id, const Pose& pose) {
    BodyRec* b = _impl->B(id);
    if (!b) return;
    if (!b->kinematic) {
        SetBodyPose(id, pose);
        return;
    }
    b->rb->setWorldTransform(b->BulletFrom(pose)); // the step derives its velocity from the move
    if (b->inWorld) _impl->world.updateSingleAabb(b->rb.get());
}

float PhysicsWorld::GetMass(BodyId id) const {
    BodyRec* b = _impl->B(id);
    return b ? b->mass : 0.0f;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    BodyRec* b = _impl->B(id);
    if (!b) return;
    b->mass = std::max(kMinMass, std::isfinite(mass) ? mass : 1.0f);
    _impl->ApplyMass(*b);
}

Vector3 PhysicsWorld::GetCenterOfMass(BodyId id) const {
    BodyRec* b = _impl->B(id);
    return b ? b->centerOfMass : Vector3(0.0f);
}

void PhysicsWorld::SetCenterOfMass(BodyId id, const Vector3& local) {
    BodyRec* b = _impl->B(id);
    if (!b || b->centerOfMass == local) return;
    Pose pose = b->ObjectPose();
    b->centerOfMass = local;
    btTransform t = b->BulletFrom(pose);
    b->rb->setWorldTransform(t);
    b->rb->setInterpolationWorldTransform(t);
    _impl->RebuildBody(*b);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
    BodyRec* b = _impl->B(id);
    return b && b->kinematic;
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    BodyRec* b = _impl->B(id);
    if (!b || b->kinematic == kinematic) return;
    b->kinematic = kinematic;
    // Re-adding refreshes the broadphase and the pairs of the switched body.
    _impl->RebuildBody(*b);
}

bool PhysicsWorld::UsesGravity(BodyId id) const {
    BodyRec* b = _impl->B(id);
    return b && b->gravity;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool on) {
    BodyRec* b = _impl->B(id);
    if (!b) return;
    b->gravity = on;
    _impl->ApplyGravityFlag(*b);
    b->rb->activate(true);
}

bool PhysicsWorld::DetectsCollisions(BodyId id) const {
    BodyRec* b = _impl->B(id);
    return b && b->detect;
}

void PhysicsWorld::SetDetectCollisions(BodyId id, bool on) {
    BodyRec* b = _impl->B(id);
    if (!b || b->detect == on) return;
    b->detect = on;
    for (ColliderId c : b->colliders) {
        _impl->ForgetPairs(c);
        _impl->RefreshOwnObject(*_impl->C(c));
    }
    _impl->RebuildBody(*b);
}

Vector3 PhysicsWorld::GetVelocity(BodyId id) const {
    BodyRec* b = _impl->B(id);
    return b ? FromBt(b->rb->getLinearVelocity()) : Vector3(0.0f);
}

void PhysicsWorld::SetVelocity(BodyId id, const Vector3& v) {
    BodyRec* b = _impl->B(id);
    if (!b || b->kinematic) return;
    b->rb->setLinearVelocity(ToBt(v) * b->rb->getLinearFactor());
    b->rb->activate(true);
}

Vector3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
    BodyRec* b = _impl->B(id);
    return b ? FromBt(b->rb->getAngularVelocity()) : Vector3(0.0f);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, const Vector3& w) {
    BodyRec* b = _impl->B(id);
    if (!b || b->kinematic) return;
    b->rb->setAngularVelocity(ToBt(w) * b->rb->getAngularFactor());
    b->rb->activate(true);
}

float PhysicsWorld::GetDrag(BodyId id) const {
    BodyRec* b = _impl->B(id);
    return b ? b->drag : 0.0f;
}

void PhysicsWorld::SetDrag(BodyId id, float drag) {
    BodyRec* b = _impl->B(id);
    if (!b) return;
    b->drag = std::max(0.0f, drag);
    _impl->ApplyDamping(*b);
}

float PhysicsWorld::GetAngularDrag(BodyId id) const {
    BodyRec* b = _impl->B(id);
    return b ? b->angularDrag : 0.0f;
}

void PhysicsWorld::SetAngularDrag(BodyId id, float drag) {
    BodyRec* b = _impl->B(id);
    if (!b) return;
    b->angularDrag = std::max(0.0f, drag);
    _impl->ApplyDamping(*b);
}

RigidbodyConstraints PhysicsWorld::GetConstraints(BodyId id) const {
    BodyRec* b = _impl->B(id);
    return b ? b->constraints : RigidbodyConstraints::None;
}

void PhysicsWorld::SetConstraints(BodyId id, RigidbodyConstraints constraints) {
    BodyRec* b = _impl->B(id);
    if (!b) return;
    b->constraints = constraints;
    _impl->ApplyConstraints(*b);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    BodyRec* b = _impl->B(id);
    return b && b->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::Sleep(BodyId id) {
    BodyRec* b = _impl->B(id);
    if (!b || b->kinematic) return;
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
    b->rb->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::WakeUp(BodyId id) {
    if (BodyRec* b = _impl->B(id); b && !b->kinematic) b->rb->activate(true);
}

void PhysicsWorld::AddForce(BodyId id, const Vector3& force, ForceMode mode) {
    BodyRec* b = _impl->B(id);
    if (!b || b->kinematic) return;
    btRigidBody& rb = *b->rb;
    rb.activate(true);
    switch (mode) {
    case ForceMode::Force:
        rb.applyCentralForce(ToBt(force));
        break;
    case ForceMode::Acceleration:
        rb.applyCentralForce(ToBt(force * b->mass));
        break;
    case ForceMode::Impulse:
        rb.applyCentralImpulse(ToBt(force));
        break;
    case ForceMode::VelocityChange:
        rb.applyCentralImpulse(ToBt(force * b->mass));
        break;
    }
}

void PhysicsWorld::AddForceAtPosition(BodyId id, const Vector3& force, const Vector3& position, ForceMode mode) {
    BodyRec* b = _impl->B(id);
    if (!b || b->kinematic) return;
    btRigidBody& rb = *b->rb;
    rb.activate(true);
    btVector3 rel = ToBt(position) - rb.getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force:
        rb.applyForce(ToBt(force), rel);
        break;
    case ForceMode::Acceleration:
        rb.applyForce(ToBt(force * b->mass), rel);
        break;
    case ForceMode::Impulse:
        rb.applyImpulse(ToBt(force), rel);
        break;
    case ForceMode::VelocityChange:
        rb.applyImpulse(ToBt(force * b->mass), rel);
        break;
    }
}

void PhysicsWorld::AddTorque(BodyId id, const Vector3& torque, ForceMode mode) {
    BodyRec* b = _impl->B(id);
    if (!b || b->kinematic) return;
    btRigidBody& rb = *b->rb;
    rb.activate(true);
    // Acceleration and velocity change ignore the inertia: scale by the
    // world inertia tensor so Bullet's I^-1 gives back the asked rate.
    btMatrix3x3 inertia = rb.getInvInertiaTensorWorld();
    bool hasInertia = inertia.determinant() != 0.0f;
    btMatrix3x3 worldInertia = hasInertia ? inertia.inverse() : btMatrix3x3::getIdentity();
    btVector3 t = ToBt(torque);
    switch (mode) {
    case ForceMode::Force:
        rb.applyTorque(t);
        break;
    case ForceMode::Acceleration:
        rb.applyTorque(worldInertia * t);
        break;
    case ForceMode::Impulse:
        rb.applyTorqueImpulse(t);
        break;
    case ForceMode::VelocityChange:
        rb.applyTorqueImpulse(worldInertia * t);
        break;
    }
}

void PhysicsWorld::AddExplosionForce(BodyId id, float explosionForce, const Vector3& centre, float radius,
                                     float upwardsModifier, ForceMode mode) {
    BodyRec* b = _impl->B(id);
    if (!b || b->kinematic) return;
    Vector3 at = FromBt(b->rb->getCenterOfMassPosition());
    if (auto f = ExplosionForceAt(at, explosionForce, centre, radius, upwardsModifier)) AddForce(id, *f, mode);
}

// --- queries ---------------------------------------------------------------

namespace {

float QueryLength(float maxDistance) {
    if (!(maxDistance > 0.0f)) return 0.0f;
    return std::min(maxDistance, PhysicsWorld::kMaxQueryDistance);
}

void KeepNearest(std::vector<RaycastHit>& hits, const RaycastHit& hit) {
    for (RaycastHit& h : hits) {
        if (h.collider == hit.collider) {
            if (hit.distance < h.distance) h = hit;
            return;
        }
    }
    hits.push_back(hit);
}

int WriteSorted(std::vector<RaycastHit>& hits, std::span<RaycastHit> out) {
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.collider < b.collider;
    });
    size_t n = std::min(hits.size(), out.size());
    std::copy_n(hits.begin(), n, out.begin());
    return static_cast<int>(n);
}

} // namespace

int PhysicsWorld::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                                  float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) const {
    float len = QueryLength(maxDistance);
    float dirLen = glm::length(direction);
    if (len <= 0.0f || dirLen <= 1e-8f || results.empty()) return 0;
    Vector3 dir = direction / dirLen;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);

    struct Collector : btCollisionWorld::RayResultCallback {
        const Impl* impl;
        uint32_t mask;
        QueryTriggerInteraction triggers;
        btVector3 from, to;
        float length;
        std::vector<RaycastHit> hits;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl->ObjectMayPass(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            const btCollisionObject* o = r.m_collisionObject;
            int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderId id = ResolveCollider(o, part);
            const ColliderRec* c = impl->C(id);
            if (!c || !impl->PassesFilter(*c, mask, triggers)) return m_closestHitFraction;
            float distance = r.m_hitFraction * length;
            if (distance <= kInsideDistance) // the ray starts inside this collider
                return m_closestHitFraction;
            btVector3 n =
                normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            m_collisionObject = o;
            KeepNearest(hits, impl->MakeHit(o, id, from.lerp(to, r.m_hitFraction), n.normalized(), distance));
            return m_closestHitFraction; // keep going: every hit is wanted
        }
    } cb;
    cb.impl = _impl.get();
    cb.mask = layerMask;
    cb.triggers = triggers;
    cb.from = from;
    cb.to = to;
    cb.length = len;
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    _impl->world.rayTest(from, to, cb);
    return WriteSorted(cb.hits, results);
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, QueryTriggerInteraction triggers) const {
    // All hits, then the nearest: a nearer one may come later from Bullet.
    std::vector<RaycastHit> all(64);
    int n = RaycastNonAlloc(origin, direction, all, maxDistance, layerMask, triggers);
    if (n == 0) return false;
    hit = all[0];
    return true;
}

int PhysicsWorld::OverlapSphereNonAlloc(const Vector3& centre, float radius, std::span<ColliderId> results,
                                        uint32_t layerMask, QueryTriggerInteraction triggers) const {
    if (results.empty() || !(radius >= 0.0f)) return 0;
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));

    struct Collector : btCollisionWorld::ContactResultCallback {
        const Impl* impl;
        const btCollisionObject* probe;
        uint32_t mask;
        QueryTriggerInteraction triggers;
        std::vector<ColliderId> found;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl->ObjectMayPass(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
        }
        btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            bool firstIsProbe = w0->getCollisionObject() == probe;
            const btCollisionObject* other = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
            ColliderId id = ResolveCollider(other, firstIsProbe ? index1 : index0);
            const ColliderRec* c = impl->C(id);
            if (c && impl->PassesFilter(*c, mask, triggers) && std::find(found.begin(), found.end(), id) == found.end())
                found.push_back(id);
            return 0;
        }
    } cb;
    cb.impl = _impl.get();
    cb.probe = &probe;
    cb.mask = layerMask;
    cb.triggers = triggers;
    _impl->world.contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end());
    size_t n = std::min(cb.found.size(), results.size());
    std::copy_n(cb.found.begin(), n, results.begin());
    return static_cast<int>(n);
}

int PhysicsWorld::SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                                     std::span<RaycastHit> results, float maxDistance, uint32_t layerMask,
                                     QueryTriggerInteraction triggers) const {
    float len = QueryLength(maxDistance);
    float dirLen = glm::length(direction);
    if (len <= 0.0f || dirLen <= 1e-8f || results.empty() || !(radius > 0.0f)) return 0;
    Vector3 dir = direction / dirLen;
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * len));

    struct Collector : btCollisionWorld::ConvexResultCallback {
        const Impl* impl;
        uint32_t mask;
        QueryTriggerInteraction triggers;
        float length;
        std::vector<RaycastHit> hits;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl->ObjectMayPass(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            const btCollisionObject* o = r.m_hitCollisionObject;
            int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderId id = ResolveCollider(o, part);
            const ColliderRec* c = impl->C(id);
            if (!c || !impl->PassesFilter(*c, mask, triggers)) return m_closestHitFraction;
            btVector3 n =
                normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            KeepNearest(hits, impl->MakeHit(o, id, r.m_hitPointLocal, n.normalized(), r.m_hitFraction * length));
            return m_closestHitFraction;
        }
    } cb;
    cb.impl = _impl.get();
    cb.mask = layerMask;
    cb.triggers = triggers;
    cb.length = len;
    _impl->world.convexSweepTest(&sphere, from, to, cb, 0.0f);
    return WriteSorted(cb.hits, results);
}

// --- contact modification --------------------------------------------------

int PhysicsWorld::AddContactModifyHook(ContactModifyHook hook, bool continuous) {
    int handle = _impl->nextHook++;
    _impl->hooks.push_back({handle, std::move(hook), continuous});
    return handle;
}

void PhysicsWorld::RemoveContactModifyHook(int handle) {
    auto& h = _impl->hooks;
    h.erase(std::remove_if(h.begin(), h.end(), [&](const HookEntry& e) { return e.handle == handle; }), h.end());
}

int PhysicsWorld::ContactModifyHookCount() const { return static_cast<int>(_impl->hooks.size()); }

} // namespace Host
