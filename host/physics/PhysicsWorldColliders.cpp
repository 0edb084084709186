// PhysicsWorld: colliders, their Bullet shapes and their own objects (static
// colliders and triggers).
#include "host/physics/PhysicsWorld.h"

#include "host/physics/detail/BulletShapes.h"
#include "host/physics/detail/ObjectLookup.h"
#include "host/physics/detail/PhysicsWorldImpl.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>

namespace Host {

// Turns collider descriptions into Bullet shapes and keeps each collider in the form its state
// calls for: a collision object of its own when it has no body or is a trigger, or a part of its
// body when it is attached and solid. The setters change the collider's record and then go through
// Refresh, which remakes the own object and has the body rebuilt. Records refer to each other by
// id, while Bullet objects hold raw pointers to shapes and records, so a collider leaves the world
// before its shape or record goes. Queries work from the record's pose and shape, whether or not
// the collider is in the world.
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

// --- shapes and own objects --------------------------------------------------

void PhysicsWorld::Impl::BuildShape(ColliderRec& c) {
    // The old shape is freed here, so nothing in the world may still point to it. The shape stays
    // null for a missing or empty mesh, and the collider then gets neither an own object nor a
    // body part.
    c.shape.reset();
    const ShapeDesc& d = c.desc;
    Vector3 s = glm::abs(c.scale);
    // The centre keeps the sign of the scale while sizes use its magnitude: centre x 1 with scale
    // -2 lands at -2, but a width of 3 still becomes 6.
    c.centerOffset = btTransform(btQuaternion::getIdentity(), ToBt(d.center * c.scale));
    switch (d.type) {
    case ColliderShape::Box: {
        // Bullet takes half extents, so size 2 at scale 3 gives 3. The lower bound keeps a flat
        // box from having zero thickness.
        Vector3 half = glm::max(glm::abs(d.size * s) * 0.5f, Vector3(1e-4f));
        c.shape = std::make_unique<btBoxShape>(ToBt(half));
        break;
    }
    case ColliderShape::Sphere:
        c.shape = std::make_unique<btSphereShape>(std::max(1e-4f, std::abs(d.radius) * std::max({s.x, s.y, s.z})));
        break;
    case ColliderShape::Capsule: {
        int axis = std::clamp(d.direction, 0, 2);
        // The radius grows with the larger of the two scales across the axis, the length with the
        // scale along it. For direction 1, radius 0.5, height 2 and scale (1, 2, 3), r is 1.5 and
        // the cylinder is 2 * 2 - 3 = 1.
        float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        float r = std::max(1e-4f, std::abs(d.radius) * across);
        // The described height includes both round caps, whereas Bullet wants only the part
        // between them. A height below two radii gives 0, which leaves a sphere.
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
            // The stride is that of btVector3, which carries a fourth padding float after x, y and
            // z.
            auto hull = std::make_unique<btConvexHullShape>(&m.hullPoints[0].x(), static_cast<int>(m.hullPoints.size()),
                                                            sizeof(btVector3));
            hull->setMargin(0.01f);
            hull->setLocalScaling(ToBt(s));
            c.shape = std::move(hull);
        } else {
            // The scaled wrapper only borrows the triangle tree, so colliders of different scale
            // can share one mesh. The shared pointer in the desc keeps the tree alive while the
            // shape uses it.
            c.shape = std::make_unique<btScaledBvhTriangleMeshShape>(m.bvh.get(), ToBt(s));
        }
        break;
    }
    }
}

int PhysicsWorld::Impl::GroupOf(int layer) const { return static_cast<int>(1u << layer); }
int PhysicsWorld::Impl::MaskOf(int layer) const { return static_cast<int>(owner._layers.CollisionMask(layer)); }

// For an attached collider the pose is relative to the body; otherwise it is already in world
// space. The centre offset is applied last, in the collider's own frame, and is already scaled.
btTransform PhysicsWorld::Impl::OwnTransform(const ColliderRec& c) const {
    Pose world = c.pose;
    if (c.body != kNoId) world = Mul(B(c.body)->ObjectPose(), c.pose);
    return ToBt(world) * c.centerOffset;
}

// Moves the object without adding it again. RefreshOwnObject also calls this before the object is
// added, when there is no broadphase entry to update, hence the early return.
void PhysicsWorld::Impl::PlaceOwnObject(ColliderRec& c) {
    btTransform t = OwnTransform(c);
    c.object->setWorldTransform(t);
    c.object->setInterpolationWorldTransform(t);
    if (!c.objectInWorld) return;
    world.updateSingleAabb(c.object.get());
    if (c.body == kNoId) WakeStatic(c);
}

// Bullet skips a pair when both of its objects are inactive, so a static that was added or moved
// has to be active for a sleeping neighbour to notice it. The id is listed so that SettleStatics
// can put it back to sleep.
void PhysicsWorld::Impl::WakeStatic(ColliderRec& c) {
    if (c.object->getActivationState() == ACTIVE_TAG) return;
    c.object->forceActivationState(ACTIVE_TAG);
    wokenStatics.push_back(c.id);
}

// Ids are looked up again because a listed collider may since have been destroyed, disabled or
// attached to a body. With staticPairs on, statics stay active so that pairs between them keep
// being tested.
void PhysicsWorld::Impl::SettleStatics() {
    for (ColliderId id : wokenStatics)
        if (ColliderRec* c = C(id); c && c->objectInWorld && c->body == kNoId && !pairFilter.staticPairs)
            c->object->forceActivationState(ISLAND_SLEEPING);
    wokenStatics.clear();
}

// This and WantsPart exclude each other: an attached trigger needs its own object, while an
// attached solid collider is part of the body's shape. Disabled or shapeless colliders satisfy
// neither.
bool PhysicsWorld::Impl::WantsOwnObject(const ColliderRec& c) const {
    return c.enabled && c.shape && (c.body == kNoId || c.trigger);
}
bool PhysicsWorld::Impl::WantsPart(const ColliderRec& c) const {
    return c.enabled && c.shape && c.body != kNoId && !c.trigger;
}

namespace {
bool ById(const ColliderRec* a, const ColliderRec* b) { return a->id < b->id; }
} // namespace

// Safe to call when the object is not in the world. The object itself is kept for reuse, and the
// binary search relies on carriedObjects staying sorted by id.
void PhysicsWorld::Impl::RemoveOwnObject(ColliderRec& c) {
    if (c.objectInWorld) {
        world.removeCollisionObject(c.object.get());
        auto at = std::lower_bound(carriedObjects.begin(), carriedObjects.end(), &c, ById);
        if (at != carriedObjects.end() && *at == &c) carriedObjects.erase(at);
    }
    c.objectInWorld = false;
}

// Takes the object out and adds it again because Bullet fixes the group and mask in the broadphase
// entry when the object is added.
void PhysicsWorld::Impl::RefreshOwnObject(ColliderRec& c) {
    RemoveOwnObject(c);
    if (!WantsOwnObject(c)) return;
    if (!c.object) c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.shape.get());
    o.setUserIndex(kTagCollider);
    // The record lives on the heap and stays at one address until it is destroyed, so Bullet can
    // hold this pointer.
    o.setUserPointer(&c);
    int flags = 0;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= c.body != kNoId ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    o.setCollisionFlags(flags);
    o.setFriction(c.material.friction);
    o.setRestitution(c.material.bounciness);
    // The forced form is needed because setActivationState does not leave DISABLE_DEACTIVATION,
    // which a trigger keeps from its time on a body.
    o.forceActivationState(c.body != kNoId          ? DISABLE_DEACTIVATION
                           : pairFilter.staticPairs ? ACTIVE_TAG
                                                    : ISLAND_SLEEPING);
    PlaceOwnObject(c);
    int mask = MaskOf(c.layer);
    // A zero mask shares no bit with any group, so a trigger on a body with detect off asks for no
    // partners.
    if (c.body != kNoId && !B(c.body)->detect) mask = 0;
    world.addCollisionObject(&o, GroupOf(c.layer), mask);
    c.objectInWorld = true;
    if (c.body == kNoId)
        WakeStatic(c);
    else
        carriedObjects.insert(std::lower_bound(carriedObjects.begin(), carriedObjects.end(), &c, ById), &c);
}

// Both sides are refreshed because a change such as SetTrigger can move an attached collider from
// body part to own object or back.
void PhysicsWorld::Impl::Refresh(ColliderRec& c) {
    RefreshOwnObject(c);
    if (c.body != kNoId) RebuildBody(*B(c.body));
}

// --- the collider calls --------------------------------------------------------

ColliderId PhysicsWorld::CreateCollider(const ShapeDesc& shape, const Pose& pose, int layer, ColliderId id) {
    auto rec = std::make_unique<ColliderRec>();
    rec->id = _impl->TakeId(id);
    rec->desc = shape;
    rec->pose = pose;
    // An invalid layer falls back to 0 here, whereas SetLayer ignores one and keeps the old layer.
    rec->layer = PhysicsLayers::IsValid(layer) ? layer : 0;
    _impl->BuildShape(*rec);
    // Taken before the move; the unique_ptr changes hands but the record stays where it is. The
    // map owns it and the index holds a plain pointer.
    ColliderRec& c = *rec;
    _impl->colliders[c.id] = std::move(rec);
    _impl->colliderIndex[c.id] = &c;
    _impl->RefreshOwnObject(c);
    return c.id;
}

void PhysicsWorld::DestroyCollider(ColliderId id) {
    ColliderRec* c = _impl->Collider(id, "DestroyCollider");
    if (!c) return;
    // Detaching rebuilds the body without this collider but also gives the collider a static
    // object of its own, which the next call removes.
    if (c->body != kNoId) DetachCollider(id);
    _impl->RemoveOwnObject(*c);
    // Must come before the erase, since the exit events read the collider's record.
    _impl->ForgetPairs(id);
    _impl->colliders.erase(id);
    _impl->colliderIndex.erase(id);
}

bool PhysicsWorld::ColliderExists(ColliderId id) const { return _impl->C(id) != nullptr; }

// The pointer leads into the record: SetShape changes what it shows, and DestroyCollider ends its
// life.
const ShapeDesc* PhysicsWorld::GetShape(ColliderId id) const {
    ColliderRec* c = _impl->Collider(id, "GetShape");
    return c ? &c->desc : nullptr;
}

void PhysicsWorld::SetShape(ColliderId id, const ShapeDesc& shape) {
    ColliderRec* c = _impl->Collider(id, "SetShape");
    if (!c) return;
    // Take the collider out before its old shape goes.
    _impl->RemoveOwnObject(*c);
    if (c->body != kNoId) {
        BodyRec& b = *_impl->B(c->body);
        bool wasEnabled = c->enabled;
        // With enabled off, WantsPart is false, so this rebuild leaves the collider out and the
        // body lets go of the old shape before BuildShape frees it. Refresh then rebuilds the body
        // again with the new one.
        c->enabled = false;
        _impl->RebuildBody(b);
        c->enabled = wasEnabled;
    }
    c->desc = shape;
    _impl->BuildShape(*c);
    _impl->Refresh(*c);
}

void PhysicsWorld::SetColliderScale(ColliderId id, const Vector3& scale) {
    ColliderRec* c = _impl->Collider(id, "SetColliderScale");
    if (!c || c->scale == scale) return;
    c->scale = scale;
    // Passes a copy, because SetShape writes to the same desc that its argument would otherwise
    // refer to.
    SetShape(id, ShapeDesc(c->desc));
}

void PhysicsWorld::SetColliderPose(ColliderId id, const Pose& pose) {
    ColliderRec* c = _impl->Collider(id, "SetColliderPose");
    if (!c) return;
    c->pose = pose;
    // A body part is baked into the body's shape, so moving it takes a rebuild; an own object only
    // needs placing. For a disabled collider the pose is just stored until it is enabled.
    if (c->body != kNoId && _impl->WantsPart(*c)) {
        _impl->RebuildBody(*_impl->B(c->body));
    } else if (c->objectInWorld) {
        _impl->PlaceOwnObject(*c);
    }
}

// Gives the collider's frame, without the shape's centre offset; GetBounds and ClosestPoint add
// that themselves.
Pose PhysicsWorld::GetColliderWorldPose(ColliderId id) const {
    ColliderRec* c = _impl->Collider(id, "GetColliderWorldPose");
    if (!c) return {};
    if (c->body == kNoId) return c->pose;
    return Mul(_impl->B(c->body)->ObjectPose(), c->pose);
}

void PhysicsWorld::SetEnabled(ColliderId id, bool enabled) {
    ColliderRec* c = _impl->Collider(id, "SetEnabled");
    if (!c || c->enabled == enabled) return;
    c->enabled = enabled;
    // Runs before Refresh so that touching pairs end with an exit while the record still describes
    // them.
    if (!enabled) _impl->ForgetPairs(id);
    _impl->Refresh(*c);
}

bool PhysicsWorld::IsEnabled(ColliderId id) const {
    ColliderRec* c = _impl->Collider(id, "IsEnabled");
    return c && c->enabled;
}

void PhysicsWorld::SetTrigger(ColliderId id, bool trigger) {
    ColliderRec* c = _impl->Collider(id, "SetTrigger");
    if (!c || c->trigger == trigger) return;
    _impl->ForgetPairs(id); // while the exits can still tell the trigger side
    c->trigger = trigger;
    _impl->Refresh(*c);
}

bool PhysicsWorld::IsTrigger(ColliderId id) const {
    ColliderRec* c = _impl->Collider(id, "IsTrigger");
    return c && c->trigger;
}

void PhysicsWorld::SetLayer(ColliderId id, int layer) {
    ColliderRec* c = _impl->Collider(id, "SetLayer");
    if (!c || !PhysicsLayers::IsValid(layer) || c->layer == layer) return;
    c->layer = layer;
    _impl->Refresh(*c);
}

int PhysicsWorld::GetLayer(ColliderId id) const {
    ColliderRec* c = _impl->Collider(id, "GetLayer");
    return c ? c->layer : 0;
}

void PhysicsWorld::SetMaterial(ColliderId id, const PhysicsMaterial& material) {
    ColliderRec* c = _impl->Collider(id, "SetMaterial");
    if (!c) return;
    c->material = material;
    if (c->object) {
        c->object->setFriction(material.friction);
        c->object->setRestitution(material.bounciness);
    }
    if (c->body != kNoId) {
        BodyRec& b = *_impl->B(c->body);
        // A rigid body has one friction and one restitution, so only its first part passes its
        // values on here. For other parts the material is just stored.
        if (!b.parts.empty() && b.parts[0] == id) {
            b.rb->setFriction(material.friction);
            b.rb->setRestitution(material.bounciness);
        }
    }
}

PhysicsMaterial PhysicsWorld::GetMaterial(ColliderId id) const {
    ColliderRec* c = _impl->Collider(id, "GetMaterial");
    return c ? c->material : PhysicsMaterial{};
}

void PhysicsWorld::SetModifiableContacts(ColliderId id, bool on) {
    if (ColliderRec* c = _impl->Collider(id, "SetModifiableContacts")) c->modifiable = on;
}

bool PhysicsWorld::HasModifiableContacts(ColliderId id) const {
    ColliderRec* c = _impl->Collider(id, "HasModifiableContacts");
    return c && c->modifiable;
}

Bounds PhysicsWorld::GetBounds(ColliderId id) const {
    ColliderRec* c = _impl->Collider(id, "GetBounds");
    if (!c || !c->shape) return {};
    btTransform t = ToBt(GetColliderWorldPose(id)) * c->centerOffset;
    btVector3 lo, hi;
    c->shape->getAabb(t, lo, hi);
    Bounds b;
    // Converts corners to centre and half size: lo 1 and hi 4 give centre 2.5 and extent 1.5.
    b.center = FromBt((lo + hi) * 0.5f);
    b.extents = FromBt((hi - lo) * 0.5f);
    return b;
}

Vector3 PhysicsWorld::ClosestPointOnBounds(ColliderId id, const Vector3& point) const {
    Bounds b = GetBounds(id);
    return glm::clamp(point, b.Min(), b.Max());
}

Vector3 PhysicsWorld::ClosestPoint(ColliderId id, const Vector3& point) const {
    ColliderRec* c = _impl->Collider(id, "ClosestPoint");
    if (!c || !c->shape) return point;
    btTransform t = ToBt(GetColliderWorldPose(id)) * c->centerOffset;
    Pose shapePose = FromBt(t);
    // Working in the shape's frame makes a rotated box or capsule axis aligned. A point already
    // inside comes back as it is.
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
        // A point at the centre has length 0 and takes the first branch, so there is no division
        // by zero. With radius 2 and length 8 the offset shrinks to a quarter.
        return len <= r ? point : toWorld(local * (r / len));
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        auto* cap = static_cast<btCapsuleShape*>(c->shape.get());
        int axis = cap->getUpAxis();
        float r = cap->getRadius(), half = cap->getHalfHeight();
        Vector3 onAxis(0.0f);
        // Finds the nearest point on the segment between the cap centres; from there the sphere
        // rule applies. The X and Z capsules derive from btCapsuleShape, so the cast holds for
        // them too.
        onAxis[axis] = std::clamp(local[axis], -half, half);
        Vector3 d = local - onAxis;
        float len = glm::length(d);
        return len <= r ? point : toWorld(onAxis + d * (r / len));
    }
    case CONVEX_HULL_SHAPE_PROXYTYPE: {
        // A sphere of radius zero stands for the point, which lets GJK measure its distance to the
        // hull.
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
        // Bullet reports the point on the probe with a normal towards the hull, so stepping along
        // it by the distance reaches the hull's surface.
        return FromBt(out.m_pointInWorld + out.m_normalOnBInWorld * out.m_distance);
    }
    default:
        // Triangle meshes end up here and get the nearest point of their bounding box, not of
        // their surface.
        return ClosestPointOnBounds(id, point);
    }
}

// Both ids are checked before anything changes. A collider that already has a body is detached
// first, so it sits in one body's list at a time.
void PhysicsWorld::AttachCollider(ColliderId id, BodyId body, const Pose& localPose) {
    ColliderRec* c = _impl->Collider(id, "AttachCollider");
    BodyRec* b = _impl->Body(body, "AttachCollider");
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
    ColliderRec* c = _impl->Collider(id, "DetachCollider");
    if (!c || c->body == kNoId) return;
    // Read while the body is still set, since the stored pose is relative to it. Storing the
    // result as the new pose leaves the collider where it was.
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
    ColliderRec* c = _impl->Collider(id, "GetAttachedBody");
    return c ? c->body : kNoId;
}

} // namespace Host
