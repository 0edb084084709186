// PhysicsWorld: bodies, their compound shapes, mass, damping and forces.
#include "host/physics/PhysicsWorld.h"

#include "host/physics/ExplosionForce.h"
#include "host/physics/detail/ObjectLookup.h"
#include "host/physics/detail/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>

namespace Host {

namespace {

// The engine's drag, v *= 1 / (1 + dt * c) per step, as Bullet's damping,
// v *= (1 - d)^dt.
float DragToDamping(float drag, float dt) {
    // Also keeps a zero step out of the division 1 / dt below.
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    float perStep = 1.0f / (1.0f + dt * drag);
    // Raising to 1 / dt undoes Bullet's power of dt. With drag 1 and dt 0.02, perStep is 0.9804,
    // its 50th power is about 0.37 and the damping about 0.63; Bullet's 0.37^0.02 is 0.9804 again.
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

} // namespace

// Parts on layers 0 and 3 give the group 0b1001, and the mask joins what either layer collides
// with. A body without parts gets zero for both, and one that detects nothing keeps its group but
// has an empty mask.
void PhysicsWorld::Impl::BodyFilter(const BodyRec& b, int& group, int& mask) const {
    uint32_t g = 0, m = 0;
    for (ColliderId id : b.parts) {
        const ColliderRec* c = C(id);
        g |= 1u << c->layer;
        m |= owner._layers.CollisionMask(c->layer);
    }
    group = static_cast<int>(g);
    mask = b.detect ? static_cast<int>(m) : 0;
}

// Takes the body out of the world, builds its compound shape afresh from its colliders, and lets
// PlaceBody put it back if it is to be stepped. Anything that changes parts, filter, mass kind or
// centre of mass can go through here, since Bullet reads the group and mask only when a body is
// added.
void PhysicsWorld::Impl::RebuildBody(BodyRec& b) {
    CatchUp(b); // before a kinematic body's velocity is reset below
    if (b.inWorld) world.removeRigidBody(b.rb.get());
    b.inWorld = false;
    while (b.compound->getNumChildShapes() > 0)
        b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
    b.parts.clear();
    for (ColliderId id : b.colliders) {
        ColliderRec& c = *C(id);
        // -1 marks a collider that is not in the compound, such as one that WantsPart turns down.
        c.part = -1;
        if (!WantsPart(c)) continue;
        // The index serves for both `parts` and the compound's children, as the two lists grow
        // together; adding to one alone would break that.
        c.part = static_cast<int>(b.parts.size());
        // The collider's pose is in the object's frame, while the children are placed in Bullet's
        // frame, whose origin is the centre of mass; the inverse offset leads from one to the
        // other.
        b.compound->addChildShape(b.ComOffset().inverse() * ToBt(c.pose) * c.centerOffset, c.shape.get());
        b.parts.push_back(id);
    }
    // Adding a child only grows the compound's bounds and removing by index does not shrink them,
    // so they are recomputed before ApplyMass reads them.
    b.compound->recalculateLocalAabb();
    ApplyMass(b);
    // One rigid body has one friction and one restitution, so the first part speaks for the whole;
    // without parts the former values stay.
    if (!b.parts.empty()) {
        const ColliderRec& first = *C(b.parts[0]);
        b.rb->setFriction(first.material.friction);
        b.rb->setRestitution(first.material.bounciness);
    }
    PlaceBody(b);
    // Comes after PlaceBody because adding a body to the world can hand it the world's gravity,
    // and after ApplyMass because Bullet stores gravity as a force scaled by the mass.
    ApplyGravityFlag(b);
}

// Enabled triggers count too, although they are not parts of the compound. One joint to a dynamic
// body is enough to keep this body in the step, as the constraint needs it there. Each id in
// `joints` must be in jointIndex, or at() throws.
bool PhysicsWorld::Impl::Dormant(const BodyRec& b) const {
    if (!b.kinematic || b.detect) return false;
    for (ColliderId id : b.colliders)
        if (const ColliderRec* c = C(id); c && c->enabled && c->shape) return false;
    for (JointId id : b.joints)
        if (const BodyRec* other = OtherBody(*jointIndex.at(id), b.id); other && !other->kinematic) return false;
    return true;
}

// Brings the world in line with Dormant. It can be called at any time, and must be whenever
// something Dormant looks at has changed.
void PhysicsWorld::Impl::PlaceBody(BodyRec& b) {
    const bool dormant = Dormant(b);
    // Equal values mean the world disagrees with the wish. After RebuildBody has taken a body out,
    // inWorld is false: an awake body (dormant false) is added, while a dormant one (true) stays
    // out. An untouched awake body has false against true, and nothing happens.
    if (dormant == b.inWorld) {
        if (dormant) {
            world.removeRigidBody(b.rb.get());
        } else {
            int group = 0, mask = 0;
            BodyFilter(b, group, mask);
            world.addRigidBody(b.rb.get(), group, mask);
        }
        b.inWorld = !dormant;
    }
    // Kept apart from the check above, since a rebuild takes a body out and puts it back without
    // any change of dormancy, and the listener should not hear of that.
    if (dormant != b.dormant) {
        // Has to run while the old flag stands: CatchUp does nothing unless the body is marked
        // dormant, so a body coming back gets its owed velocity here.
        CatchUp(b);
        b.dormant = dormant;
        b.savedStep = owner._stepCount; // in the world until now, Bullet kept it up to date
        // The flag and savedStep are already up to date, so a listener that sets the pose passes
        // through CatchUp with a correct count.
        if (dormancyListener) dormancyListener(b.id, dormant);
        if (dormant)
            std::erase(steppedBodies, &b); // it meets nothing, so its velocity is never asked for an event
        else
            steppedBodies.push_back(&b);
    }
    // Done on each call, even when the flag stayed the same, because the body may have just been
    // taken out and put back.
    for (JointId id : b.joints) PlaceJoint(*jointIndex.at(id));
}

// Nothing moved the body since it was last brought up to date (each move
// does that first), so the first step since saw it where it is now and
// derived its velocity from the moves before; any later one saw it still.
void PhysicsWorld::Impl::CatchUp(BodyRec& b) const {
    if (!b.dormant) return;
    // Two calls are enough: the first derives the velocity from the last move, the second finds no
    // movement and gives zero, and more would repeat that. With savedStep 10 and a step count of
    // 15 the five missed steps become two; with 11 only the first is made, and the velocity
    // survives.
    const uint64_t steps = std::min<uint64_t>(owner._stepCount - b.savedStep, 2);
    for (uint64_t i = 0; i < steps; ++i) b.rb->saveKinematicState(owner._fixedDeltaTime);
    b.savedStep = owner._stepCount;
}

// Gives Bullet the mass, inertia and activation state that fit the body's kind. It reads the parts
// and the compound's bounds, so RebuildBody calls it once those are final.
void PhysicsWorld::Impl::ApplyMass(BodyRec& b) {
    btRigidBody& rb = *b.rb;
    // Both flags are cleared because setMassProps marks a body of zero mass static as well; a body
    // turned dynamic must lose both.
    int flags =
        rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) {
        rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // To Bullet a zero mass is one that no force or contact can move. The real mass stays in
        // b.mass for when the body turns dynamic.
        rb.setMassProps(0.0f, btVector3(0, 0, 0));
        // Drops the speed the body had while dynamic; from now on its velocity is derived from its
        // moves.
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        // Keeps Bullet from putting it to sleep, so its moves are followed in each step.
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        rb.setCollisionFlags(flags);
        // Stands when there are parts but their bounds have no extent, from which no inertia could
        // be computed.
        btVector3 inertia(1, 1, 1);
        if (!b.parts.empty()) {
            btVector3 lo, hi;
            b.compound->getAabb(btTransform::getIdentity(), lo, hi);
            if ((hi - lo).length2() > 0) b.compound->calculateLocalInertia(b.mass, inertia);
        } else {
            // Without a shape the inertia follows from the mass alone, so a torque still turns the
            // body: mass 5 gives 2 about each axis.
            inertia *= b.mass * 0.4f;
        }
        rb.setMassProps(b.mass, inertia);
        // The state has to be forced, because activate() leaves a body with deactivation disabled
        // as it is and it would never sleep again.
        if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
        rb.activate(true);
    }
    // The world tensor, which AddTorque reads, is derived from the local inertia and the rotation
    // and would otherwise be out of date until a later step.
    rb.updateInertiaTensor();
    ApplyConstraints(b);
}

void PhysicsWorld::Impl::ApplyConstraints(BodyRec& b) {
    // Despite its name it returns the factor for movement: 0 on a frozen axis, 1 on a free one.
    auto freeze = [&](RigidbodyConstraints f) { return HasFlag(b.constraints, f) ? 0.0f : 1.0f; };
    b.rb->setLinearFactor(btVector3(freeze(RigidbodyConstraints::FreezePositionX),
                                    freeze(RigidbodyConstraints::FreezePositionY),
                                    freeze(RigidbodyConstraints::FreezePositionZ)));
    b.rb->setAngularFactor(btVector3(freeze(RigidbodyConstraints::FreezeRotationX),
                                     freeze(RigidbodyConstraints::FreezeRotationY),
                                     freeze(RigidbodyConstraints::FreezeRotationZ)));
    // The factors restrain later forces and impulses, not speed already there. With Y frozen, (3,
    // 4, 5) becomes (3, 0, 5).
    b.rb->setLinearVelocity(b.rb->getLinearVelocity() * b.rb->getLinearFactor());
    b.rb->setAngularVelocity(b.rb->getAngularVelocity() * b.rb->getAngularFactor());
}

// The flag makes Bullet's world leave the body's gravity alone, both when the world's changes and
// when the body is added.
void PhysicsWorld::Impl::ApplyGravityFlag(BodyRec& b) {
    int f = b.rb->getFlags();
    if (b.gravity) {
        b.rb->setFlags(f & ~BT_DISABLE_WORLD_GRAVITY);
        b.rb->setGravity(ToBt(owner._gravity));
    } else {
        b.rb->setFlags(f | BT_DISABLE_WORLD_GRAVITY);
        // The flag alone does not take away gravity the body already holds, so that is zeroed too.
        b.rb->setGravity(btVector3(0, 0, 0));
    }
}

// Depends on the drags and the step length, so it is called again when either changes.
void PhysicsWorld::Impl::ApplyDamping(BodyRec& b) {
    b.rb->setDamping(DragToDamping(b.drag, owner._fixedDeltaTime), DragToDamping(b.angularDrag, owner._fixedDeltaTime));
}

// --- the body calls --------------------------------------------------------------

BodyId PhysicsWorld::CreateBody(const Pose& pose, float mass, BodyId id) {
    auto rec = std::make_unique<BodyRec>();
    // Throws for an id in use before anything has been stored.
    rec->id = _impl->TakeId(id);
    rec->mass = std::max(kMinMass, mass);
    rec->compound = std::make_unique<btCompoundShape>(false);
    // The compound is still empty and the inertia provisional; RebuildBody sets both right below.
    // Without a motion state, Bullet works on the world transform directly.
    btRigidBody::btRigidBodyConstructionInfo info(rec->mass, nullptr, rec->compound.get(), btVector3(1, 1, 1));
    rec->rb = std::make_unique<btRigidBody>(info);
    rec->rb->setUserIndex(kTagBody);
    // Stays valid for the body's life, as the map moves the pointer to the record and not the
    // record.
    rec->rb->setUserPointer(rec.get());
    rec->rb->setWorldTransform(ToBt(pose));
    // Bullet derives kinematic velocity from the gap between the two transforms, so they start out
    // equal.
    rec->rb->setInterpolationWorldTransform(ToBt(pose));
    rec->rb->setSleepingThresholds(0.1f, 0.1f);
    BodyRec& b = *rec;
    _impl->bodies[b.id] = std::move(rec);
    _impl->bodyIndex[b.id] = &b;
    // Listed by hand, because PlaceBody adds a body to this list only when its dormant flag
    // changes.
    _impl->steppedBodies.push_back(&b);
    _impl->ApplyDamping(b);
    _impl->RebuildBody(b);
    return b.id;
}

void PhysicsWorld::DestroyBody(BodyId id) {
    BodyRec* b = _impl->Body(id, "DestroyBody");
    if (!b) return;
    // Joints end first, while the rigid body their constraints refer to still exists.
    _impl->DestroyJointsOf(id);
    // A copy, so that detaching may change the body's own list during the loop. The body must
    // still be in place here, as its colliders become static where it holds them.
    std::vector<ColliderId> attached = b->colliders;
    for (ColliderId c : attached) DetachCollider(c);
    if (b->inWorld) _impl->world.removeRigidBody(b->rb.get());
    // A dormant body has already been taken off the list by PlaceBody.
    if (!b->dormant) std::erase(_impl->steppedBodies, b);
    // Frees the record, so `b` must not be used after this.
    _impl->bodies.erase(id);
    _impl->bodyIndex.erase(id);
}

bool PhysicsWorld::BodyExists(BodyId id) const { return _impl->B(id) != nullptr; }

Pose PhysicsWorld::GetBodyPose(BodyId id) const {
    BodyRec* b = _impl->Body(id, "GetBodyPose");
    return b ? b->ObjectPose() : Pose{};
}

void PhysicsWorld::SetBodyPose(BodyId id, const Pose& pose) {
    BodyRec* b = _impl->Body(id, "SetBodyPose");
    if (!b) return;
    // Settles the velocity owed from earlier moves before the transforms they are derived from are
    // overwritten.
    _impl->CatchUp(*b);
    btTransform t = b->BulletFrom(pose);
    b->rb->setWorldTransform(t);
    // With both transforms equal the next step finds no distance covered, which makes this a
    // teleport and not a move.
    b->rb->setInterpolationWorldTransform(t);
    b->rb->activate(true);
    // Updates the bounds at once, so that queries made before the next step find the body in its
    // new place.
    if (b->inWorld) _impl->world.updateSingleAabb(b->rb.get());
    // Colliders with an object of their own are not in the compound, so they have to be moved
    // along separately.
    for (ColliderId c : b->colliders)
        if (ColliderRec* r = _impl->C(c); r && r->objectInWorld) _impl->PlaceOwnObject(*r);
}

void PhysicsWorld::MoveBody(BodyId id, const Pose& pose) {
    BodyRec* b = _impl->Body(id, "MoveBody");
    if (!b) return;
    if (!b->kinematic) {
        SetBodyPose(id, pose);
        return;
    }
    _impl->CatchUp(*b);
    // The interpolation transform keeps the old place on purpose: a move of 0.1 within a step of
    // 0.02 gives a velocity of 5.
    b->rb->setWorldTransform(b->BulletFrom(pose)); // the step derives its velocity from the move
    if (b->inWorld) _impl->world.updateSingleAabb(b->rb.get());
}

// Read from the record, since Bullet holds zero for a kinematic body.
float PhysicsWorld::GetMass(BodyId id) const {
    BodyRec* b = _impl->Body(id, "GetMass");
    return b ? b->mass : 0.0f;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    BodyRec* b = _impl->Body(id, "SetMass");
    if (!b) return;
    // NaN and infinity become 1, while zero and negative values become kMinMass, as a zero mass
    // would make the body immovable in Bullet.
    b->mass = std::max(kMinMass, std::isfinite(mass) ? mass : 1.0f);
    _impl->ApplyMass(*b);
}

Vector3 PhysicsWorld::GetCenterOfMass(BodyId id) const {
    BodyRec* b = _impl->Body(id, "GetCenterOfMass");
    return b ? b->centerOfMass : Vector3(0.0f);
}

void PhysicsWorld::SetCenterOfMass(BodyId id, const Vector3& local) {
    BodyRec* b = _impl->Body(id, "SetCenterOfMass");
    if (!b || b->centerOfMass == local) return;
    // The pose has to be read with the old centre and turned back with the new one, so the object
    // stays where it is while Bullet's origin shifts. An unrotated object at the origin with its
    // centre set to (0, 1, 0) has its rigid body at (0, 1, 0).
    Pose pose = b->ObjectPose();
    b->centerOfMass = local;
    btTransform t = b->BulletFrom(pose);
    b->rb->setWorldTransform(t);
    b->rb->setInterpolationWorldTransform(t);
    // The compound's children are placed relative to the centre of mass, so they are laid out
    // again.
    _impl->RebuildBody(*b);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
    BodyRec* b = _impl->Body(id, "IsKinematic");
    return b && b->kinematic;
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    BodyRec* b = _impl->Body(id, "SetKinematic");
    if (!b || b->kinematic == kinematic) return;
    // Set before the rebuild, because ApplyMass and Dormant read it there.
    b->kinematic = kinematic;
    // Re-adding refreshes the broadphase and the pairs of the switched body.
    _impl->RebuildBody(*b);
    // A body jointed to this one may leave dormancy or enter it.
    for (JointId joint : b->joints)
        if (BodyRec* other = _impl->OtherBody(*_impl->jointIndex.at(joint), id)) _impl->PlaceBody(*other);
}

bool PhysicsWorld::UsesGravity(BodyId id) const {
    BodyRec* b = _impl->Body(id, "UsesGravity");
    return b && b->gravity;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool on) {
    BodyRec* b = _impl->Body(id, "SetUseGravity");
    if (!b) return;
    b->gravity = on;
    _impl->ApplyGravityFlag(*b);
    // A sleeping body would otherwise hang where it is until something else woke it.
    b->rb->activate(true);
}

bool PhysicsWorld::DetectsCollisions(BodyId id) const {
    BodyRec* b = _impl->Body(id, "DetectsCollisions");
    return b && b->detect;
}

void PhysicsWorld::SetDetectCollisions(BodyId id, bool on) {
    BodyRec* b = _impl->Body(id, "SetDetectCollisions");
    if (!b || b->detect == on) return;
    // Changed first, since the filter and the dormancy check below read it. Jointed bodies need no
    // new placing, as Dormant asks only whether the other body is kinematic.
    b->detect = on;
    for (ColliderId c : b->colliders) {
        _impl->ForgetPairs(c);
        _impl->RefreshOwnObject(*_impl->C(c));
    }
    _impl->RebuildBody(*b);
}

bool PhysicsWorld::InStep(BodyId id) const {
    BodyRec* b = _impl->Body(id, "InStep");
    return b && b->inWorld;
}

// Replaces the former listener; an empty function turns it off. Bodies that are already dormant
// are not reported, only later changes.
void PhysicsWorld::SetDormancyListener(std::function<void(BodyId, bool)> listener) {
    _impl->dormancyListener = std::move(listener);
}

Vector3 PhysicsWorld::GetVelocity(BodyId id) const {
    BodyRec* b = _impl->Body(id, "GetVelocity");
    if (!b) return Vector3(0.0f);
    // A dormant body's velocity is worked out only when asked for, so the result may depend on
    // steps that have passed since its last move.
    _impl->CatchUp(*b);
    return FromBt(b->rb->getLinearVelocity());
}

void PhysicsWorld::SetVelocity(BodyId id, const Vector3& v) {
    BodyRec* b = _impl->Body(id, "SetVelocity");
    // A kinematic body's velocity follows from its moves, so setting one is ignored.
    if (!b || b->kinematic) return;
    // The factor keeps frozen axes at zero, since setting a velocity directly bypasses it.
    b->rb->setLinearVelocity(ToBt(v) * b->rb->getLinearFactor());
    b->rb->activate(true);
}

Vector3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
    BodyRec* b = _impl->Body(id, "GetAngularVelocity");
    if (!b) return Vector3(0.0f);
    _impl->CatchUp(*b);
    return FromBt(b->rb->getAngularVelocity());
}

void PhysicsWorld::SetAngularVelocity(BodyId id, const Vector3& w) {
    BodyRec* b = _impl->Body(id, "SetAngularVelocity");
    if (!b || b->kinematic) return;
    b->rb->setAngularVelocity(ToBt(w) * b->rb->getAngularFactor());
    b->rb->activate(true);
}

float PhysicsWorld::GetDrag(BodyId id) const {
    BodyRec* b = _impl->Body(id, "GetDrag");
    return b ? b->drag : 0.0f;
}

void PhysicsWorld::SetDrag(BodyId id, float drag) {
    BodyRec* b = _impl->Body(id, "SetDrag");
    if (!b) return;
    // A negative drag would speed the body up, so it counts as none.
    b->drag = std::max(0.0f, drag);
    _impl->ApplyDamping(*b);
}

float PhysicsWorld::GetAngularDrag(BodyId id) const {
    BodyRec* b = _impl->Body(id, "GetAngularDrag");
    return b ? b->angularDrag : 0.0f;
}

void PhysicsWorld::SetAngularDrag(BodyId id, float drag) {
    BodyRec* b = _impl->Body(id, "SetAngularDrag");
    if (!b) return;
    b->angularDrag = std::max(0.0f, drag);
    _impl->ApplyDamping(*b);
}

RigidbodyConstraints PhysicsWorld::GetConstraints(BodyId id) const {
    BodyRec* b = _impl->Body(id, "GetConstraints");
    return b ? b->constraints : RigidbodyConstraints::None;
}

void PhysicsWorld::SetConstraints(BodyId id, RigidbodyConstraints constraints) {
    BodyRec* b = _impl->Body(id, "SetConstraints");
    if (!b) return;
    b->constraints = constraints;
    _impl->ApplyConstraints(*b);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    BodyRec* b = _impl->Body(id, "IsSleeping");
    // A body that is merely about to fall asleep still counts as awake, and a kinematic one never
    // gets into this state.
    return b && b->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::Sleep(BodyId id) {
    BodyRec* b = _impl->Body(id, "Sleep");
    if (!b || b->kinematic) return;
    // Cleared first, or the body would carry on with its old speed when woken.
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
    b->rb->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::WakeUp(BodyId id) {
    if (BodyRec* b = _impl->Body(id, "WakeUp"); b && !b->kinematic) b->rb->activate(true);
}

// Forces gather until the next step and act over its length, while impulses change the velocity at
// once. Bullet divides both by the mass, so the two modes that ignore mass multiply by it first:
// with mass 4, an acceleration of 2 is applied as a force of 8.
void PhysicsWorld::AddForce(BodyId id, const Vector3& force, ForceMode mode) {
    BodyRec* b = _impl->Body(id, "AddForce");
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
    BodyRec* b = _impl->Body(id, "AddForceAtPosition");
    if (!b || b->kinematic) return;
    btRigidBody& rb = *b->rb;
    rb.activate(true);
    // Bullet wants the lever arm from the centre of mass in world axes, not the position itself; a
    // force through the centre gives no turn.
    btVector3 rel = ToBt(position) - rb.getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force:
        rb.applyForce(ToBt(force), rel);
        break;
    // Scaling by the mass makes only the linear part independent of it; the turn still depends on
    // the inertia.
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
    BodyRec* b = _impl->Body(id, "AddTorque");
    if (!b || b->kinematic) return;
    btRigidBody& rb = *b->rb;
    rb.activate(true);
    // Acceleration and velocity change ignore the inertia: scale by the
    // world inertia tensor so Bullet's I^-1 gives back the asked rate.
    btMatrix3x3 inertia = rb.getInvInertiaTensorWorld();
    // The inverse tensor cannot be inverted when an axis has zero inverse inertia; the torque is
    // then passed on unscaled.
    bool hasInertia = inertia.determinant() != 0.0f;
    btMatrix3x3 worldInertia = hasInertia ? inertia.inverse() : btMatrix3x3::getIdentity();
    btVector3 t = ToBt(torque);
    switch (mode) {
    case ForceMode::Force:
        rb.applyTorque(t);
        break;
    case ForceMode::Acceleration:
        // With an inertia of 2 about the axis and 3 asked for, a torque of 6 is applied, and
        // Bullet's division by 2 gives 3 again.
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
    BodyRec* b = _impl->Body(id, "AddExplosionForce");
    if (!b || b->kinematic) return;
    // Measured from the point of the body's solid colliders nearest the
    // centre, and pushed there: a long fragment beside the blast is reached
    // by its near end, and turns.
    Vector3 at = FromBt(b->rb->getCenterOfMassPosition());
    // Negative means no collider has been measured yet. If none qualifies, the centre of mass
    // stays the point of attack and the body is pushed without being turned.
    float nearest = -1.0f;
    for (ColliderId c : b->colliders) {
        const ColliderRec* rec = _impl->Collider(c, "AddExplosionForce");
        // Triggers, disabled and empty colliders have no surface for the blast to push on.
        if (!rec || rec->trigger || !rec->enabled || !rec->shape) continue;
        const Vector3 p = ClosestPoint(c, centre);
        const float d = glm::length(p - centre);
        // On a tie the earlier collider wins. A centre inside a collider gives the distance 0,
        // because the closest point is then the centre itself.
        if (nearest < 0.0f || d < nearest) {
            nearest = d;
            at = p;
        }
    }
    // An empty result means there is no force to apply, and the body is left as it is, asleep if
    // it was.
    if (auto f = ExplosionForceAt(at, explosionForce, centre, radius, upwardsModifier))
        AddForceAtPosition(id, *f, at, mode);
}

} // namespace Host
