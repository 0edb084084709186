/*
 * Sets up and tears down the Bullet world behind PhysicsWorld, turns ids into records and drives
 * the fixed step. Settings live in the public object and are pushed into Bullet when they change,
 * so a setter has to reach the existing bodies as well as the world. During a step Bullet calls
 * PreTick before it moves anything, and the contact hooks run before it solves; Step then advances
 * the step count, which dormant bodies use to catch up, and gathers the events.
 */
#include "host/physics/PhysicsWorld.h"

#include "host/log/Log.h"
#include "host/physics/detail/PhysicsWorldImpl.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace Host {

namespace {
constexpr size_t kQueryRoom = 256;
} // namespace

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
    world.setGravity(ToBt(o._gravity));
    world.getPairCache()->setOverlapFilterCallback(&pairFilter);
    world.setForceUpdateAllAabbs(false); // what sleeps keeps its bounds; moves update them
    // `true` asks for the call before the step instead of after it; `this` becomes the user info
    // that PreTick casts back.
    world.setInternalTickCallback(&Impl::PreTick, this, true);
    world.beforeSolve = [this] { RunContactHooks(); };
    solver.overrides = &overrides;
    // Room for a long ray's hits through a city of voxel colliders from the
    // first query on: growing it later would allocate in a settled frame.
    queryHits.reserve(kQueryRoom);
    queryOverlaps.reserve(kQueryRoom);
}

// Constraints go first because they refer to the rigid bodies, and everything leaves the world
// before the records that own it are freed.
PhysicsWorld::Impl::~Impl() {
    for (auto& [id, j] : joints)
        if (j->inWorld) world.removeConstraint(j->constraint.get());
    for (auto& [id, b] : bodies)
        if (b->inWorld) world.removeRigidBody(b->rb.get());
    for (auto& [id, c] : colliders)
        if (c->objectInWorld) world.removeCollisionObject(c->object.get());
}

// Colliders and bodies share one id range, so both maps are searched. With nextId at 5 and ids 5
// and 6 taken by callers, kNoId yields 7 and leaves nextId at 8.
int32_t PhysicsWorld::Impl::TakeId(int32_t wanted) {
    bool used = wanted != kNoId && (colliders.count(wanted) || bodies.count(wanted));
    if (used || wanted < 0)
        throw std::invalid_argument("Physics: instance id " + std::to_string(wanted) + " is in use or invalid");
    if (wanted != kNoId) return wanted;
    while (colliders.count(nextId) || bodies.count(nextId)) ++nextId;
    return nextId++;
}

ColliderRec* PhysicsWorld::Impl::C(ColliderId id) const {
    auto it = colliderIndex.find(id);
    return it == colliderIndex.end() ? nullptr : it->second;
}

BodyRec* PhysicsWorld::Impl::B(BodyId id) const {
    auto it = bodyIndex.find(id);
    return it == bodyIndex.end() ? nullptr : it->second;
}

ColliderRec* PhysicsWorld::Impl::Collider(ColliderId id, const char* op) const {
    ColliderRec* c = C(id);
    if (!c) ReportUnknown("collider", id, op);
    return c;
}

BodyRec* PhysicsWorld::Impl::Body(BodyId id, const char* op) const {
    BodyRec* b = B(id);
    if (!b) ReportUnknown("body", id, op);
    return b;
}

// A caller holding a dead id has lost track of its object: loud in debug
// builds, once per id in release ones.
void PhysicsWorld::Impl::ReportUnknown(const char* what, int32_t id, const char* op) const {
    std::string message =
        std::string("Physics: ") + op + " was given the unknown " + what + " id " + std::to_string(id);
#ifndef NDEBUG
    Log::Error(message);
    throw std::invalid_argument(message);
#else
    // The set is keyed by the id alone, so a second report of the same id stays silent even from
    // another call.
    if (reportedUnknown.insert(id).second) Log::Error(message);
#endif
}

void PhysicsWorld::Impl::PreTick(btDynamicsWorld* w, btScalar) {
    auto* self = static_cast<Impl*>(w->getWorldUserInfo());
    // Taken before the solver runs, so this is the speed a body had going into its contacts.
    for (BodyRec* b : self->steppedBodies) b->stepVelocity = FromBt(b->rb->getLinearVelocity());
    for (ColliderRec* c : self->carriedObjects) self->PlaceOwnObject(*c);
}

// ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::RefreshLayerFilters() {
    for (auto& [id, c] : _impl->colliders) _impl->RefreshOwnObject(*c);
    for (auto& [id, b] : _impl->bodies) _impl->RebuildBody(*b);
}

void PhysicsWorld::SetStaticPairsTested(bool on) {
    if (_impl->pairFilter.staticPairs == on) return;
    _impl->pairFilter.staticPairs = on;
    _impl->world.setForceUpdateAllAabbs(on);
    RefreshLayerFilters();
}

bool PhysicsWorld::StaticPairsTested() const { return _impl->pairFilter.staticPairs; }

// Bullet's world setter passes over sleeping bodies and those outside the world, so each body is
// given the new value here too.
void PhysicsWorld::SetGravity(const Vector3& gravity) {
    _gravity = gravity;
    _impl->world.setGravity(ToBt(gravity));
    for (auto& [id, b] : _impl->bodies) _impl->ApplyGravityFlag(*b);
}

void PhysicsWorld::SetFixedDeltaTime(float seconds) {
    // Written as a negated comparison so that NaN is refused as well.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        Log::Warning("Physics: refusing fixed step length " + std::to_string(seconds) + "; keeping " +
                     std::to_string(_fixedDeltaTime));
        return;
    }
    _fixedDeltaTime = seconds;
    // Bullet's damping is worked out from the step length, so the same drag needs a new value.
    for (auto& [id, b] : _impl->bodies) _impl->ApplyDamping(*b);
}

void PhysicsWorld::Step() {
    // With zero substeps Bullet takes one step of exactly this length instead of splitting or
    // saving up time.
    _impl->world.stepSimulation(_fixedDeltaTime, 0);
    _impl->SettleStatics();
    ++_stepCount;
    _impl->Recycle(_events);
    _events.swap(_impl->leavingExits); // those come first
    _impl->CollectEvents(_events);
}

} // namespace Host
