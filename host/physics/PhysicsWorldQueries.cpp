// PhysicsWorld: ray, overlap and sweep queries, all through one collector.
#include "host/physics/detail/ObjectLookup.h"
#include "host/physics/detail/PhysicsWorldImpl.h"
#include "host/physics/detail/QueryCollector.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

namespace Host {

// The layer picks one bit of the mask, so it must lie in 0 to 31. With mask 5 (binary 101), layer
// 2 passes and layer 1 does not. Triggers then need the query's consent, or the world's setting
// under UseGlobal.
bool PhysicsWorld::Impl::PassesFilter(const ColliderRec& c, uint32_t mask, QueryTriggerInteraction triggers) const {
    if (!c.enabled || !((mask >> c.layer) & 1u)) return false;
    if (!c.trigger) return true;
    if (triggers == QueryTriggerInteraction::UseGlobal) return owner.QueriesHitTriggers();
    return triggers == QueryTriggerInteraction::Collide;
}

// A coarse test on a whole Bullet object. One passing part lets a body through, so parts that fail
// the filter can still be reported and Accept has to check them one by one. Objects with neither a
// collider nor a body record are refused.
bool PhysicsWorld::Impl::ObjectMayPass(const btCollisionObject* o, uint32_t mask,
                                       QueryTriggerInteraction triggers) const {
    if (const ColliderRec* c = ColliderOf(o)) return PassesFilter(*c, mask, triggers);
    if (const BodyRec* b = BodyOf(o)) {
        for (ColliderId id : b->parts)
            if (PassesFilter(*C(id), mask, triggers)) return true;
    }
    return false;
}

// --- the collector ------------------------------------------------------------

bool QueryCollector::Skipped(ColliderId collider, BodyId body) const {
    // Empty ids in the list are ignored. This matters because MayPass passes kNoId as the
    // collider, which an empty entry would otherwise match and so drop the body.
    for (ColliderId id : _skip)
        if (id != kNoId && (id == collider || id == body)) return true;
    return false;
}

bool QueryCollector::MayPass(const btBroadphaseProxy* proxy) const {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // A skipped body (or a skipped collider's own object) is not even cast
    // against: none of what it holds could become a hit.
    if (!_skip.empty()) {
        // Only the body's own id rules out the whole body. If one of its colliders is skipped, the
        // others may still be hit, and Accept drops the skipped one.
        if (const BodyRec* b = BodyOf(object); b && Skipped(kNoId, b->id)) return false;
        if (const ColliderRec* c = ColliderOf(object); c && Skipped(c->id, c->body)) return false;
    }
    return _impl.ObjectMayPass(object, _mask, _triggers);
}

// Turns a Bullet object and part index into a collider record, or null when there is none, it is
// skipped, or it fails the filter. This is the exact check behind MayPass's coarse one.
const ColliderRec* QueryCollector::Accept(const btCollisionObject* object, int part) const {
    const ColliderRec* c = _impl.C(ResolveCollider(object, part));
    if (!c || Skipped(c->id, c->body)) return nullptr;
    return _impl.PassesFilter(*c, _mask, _triggers) ? c : nullptr;
}

void QueryCollector::AddHit(const ColliderRec& c, const btVector3& point, const btVector3& normal, float distance) {
    RaycastHit hit;
    hit.collider = c.id;
    hit.body = c.body;
    hit.isTrigger = c.trigger;
    hit.point = FromBt(point);
    hit.normal = FromBt(normal);
    hit.distance = distance;
    // Keeps one hit per collider, the nearest. If a mesh reports triangles at 5 and then 3, the
    // entry at 3 replaces the other; on a tie the first stays.
    for (RaycastHit& h : _hits) {
        if (h.collider == hit.collider) {
            if (hit.distance < h.distance) h = hit;
            return;
        }
    }
    _hits.push_back(hit);
}

// Bullet reports contact points, and one collider may have several, so repeats are dropped.
void QueryCollector::AddOverlap(const ColliderRec& c) {
    if (std::find(_overlaps.begin(), _overlaps.end(), c.id) == _overlaps.end()) _overlaps.push_back(c.id);
}

// Sorts before cutting to the caller's room, so the nearest hits survive: five hits into a span of
// three write the closest three and return 3. Equal distances are ordered by collider id, which
// keeps the result independent of Bullet's reporting order.
int QueryCollector::WriteHits(std::span<RaycastHit> out) {
    std::sort(_hits.begin(), _hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.collider < b.collider;
    });
    size_t n = std::min(_hits.size(), out.size());
    std::copy_n(_hits.begin(), n, out.begin());
    return static_cast<int>(n);
}

// Ordered by id, so when the span is too short the lowest ids are kept.
int QueryCollector::WriteOverlaps(std::span<ColliderId> out) {
    std::sort(_overlaps.begin(), _overlaps.end());
    size_t n = std::min(_overlaps.size(), out.size());
    std::copy_n(_overlaps.begin(), n, out.begin());
    return static_cast<int>(n);
}

// --- the queries ----------------------------------------------------------------

namespace {

// The negated test also turns NaN into 0, which the callers take as no query. Infinity comes out
// as kMaxQueryDistance, keeping the end point finite.
float QueryLength(float maxDistance) {
    if (!(maxDistance > 0.0f)) return 0.0f;
    return std::min(maxDistance, PhysicsWorld::kMaxQueryDistance);
}

// Bullet may hand over the normal in the object's frame; then only the rotation is applied, as a
// direction has no position.
btVector3 WorldNormal(const btCollisionObject* o, const btVector3& normal, bool inWorldSpace) {
    return (inWorldSpace ? normal : o->getWorldTransform().getBasis() * normal).normalized();
}

// Collects every hit along the ray. Bullet clips the rest of the cast to the fraction
// addSingleResult returns, so returning m_closestHitFraction unchanged keeps farther objects in
// play.
struct RayCallback : FilteredCallback<btCollisionWorld::RayResultCallback> {
    btVector3 from, to;
    float length = 0.0f;
    RayCallback(QueryCollector& c, const btVector3& f, const btVector3& t, float len)
        : FilteredCallback(c), from(f), to(t), length(len) {}
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* o = r.m_collisionObject;
        // Without shape info the part is -1. For a convex child of a compound, Bullet puts the
        // child's index in m_triangleIndex.
        const ColliderRec* c = collector.Accept(o, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        float distance = r.m_hitFraction * length;
        // Not this collider if the ray starts inside it; keep going either
        // way: every hit is wanted.
        if (!c || distance <= kInsideDistance) return m_closestHitFraction;
        m_collisionObject = o;
        collector.AddHit(*c, from.lerp(to, r.m_hitFraction), WorldNormal(o, r.m_hitNormalLocal, normalInWorldSpace),
                         distance);
        return m_closestHitFraction;
    }
};

struct OverlapCallback : FilteredCallback<btCollisionWorld::ContactResultCallback> {
    const btCollisionObject* probe;
    OverlapCallback(QueryCollector& c, const btCollisionObject* p) : FilteredCallback(c), probe(p) {}
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet may pass the pair in either order, so the probe is told by its address, and the
        // part index is taken from the other side.
        bool firstIsProbe = w0->getCollisionObject() == probe;
        const btCollisionObject* other = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
        if (const ColliderRec* c = collector.Accept(other, firstIsProbe ? index1 : index0)) collector.AddOverlap(*c);
        return 0;
    }
};

// Collects hits as RayCallback does, but without the kInsideDistance cut, so a hit at distance 0
// is kept.
struct SweepCallback : FilteredCallback<btCollisionWorld::ConvexResultCallback> {
    float length = 0.0f;
    SweepCallback(QueryCollector& c, float len) : FilteredCallback(c), length(len) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* o = r.m_hitCollisionObject;
        const ColliderRec* c = collector.Accept(o, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        // Despite its name, m_hitPointLocal is in world space for a convex sweep, so it goes in
        // unconverted. The distance is how far the sphere's centre travels: a fraction of 0.5 on a
        // length of 10 gives 5.
        if (c)
            collector.AddHit(*c, r.m_hitPointLocal, WorldNormal(o, r.m_hitNormalLocal, normalInWorldSpace),
                             r.m_hitFraction * length);
        return m_closestHitFraction;
    }
};

} // namespace

int PhysicsWorld::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, std::span<RaycastHit> results,
                                  float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers,
                                  std::span<const ColliderId> skip) const {
    float len = QueryLength(maxDistance);
    float dirLen = glm::length(direction);
    if (len <= 0.0f || dirLen <= 1e-8f || results.empty()) return 0;
    // Unit length makes distances world units whatever the direction's size: (0,0,2) with a
    // maximum of 10 ends 10 away, not 20.
    Vector3 dir = direction / dirLen;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
    QueryCollector collector(*_impl, layerMask, triggers, skip);
    RayCallback cb(collector, from, to, len);
    // The GJK cast: the default sub-simplex one lands up to a centimetre off
    // on large boxes, which a wheel resting on its ray would feel.
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    _impl->world.rayTest(from, to, cb);
    return collector.WriteHits(results);
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, QueryTriggerInteraction triggers,
                           std::span<const ColliderId> skip) const {
    // All hits, then the nearest: a nearer one may come later from Bullet.
    std::vector<RaycastHit> all(64);
    // More than 64 hits do no harm here, as WriteHits sorts before it cuts and the nearest is
    // still first. On a miss the caller's hit is left untouched.
    int n = RaycastNonAlloc(origin, direction, all, maxDistance, layerMask, triggers, skip);
    if (n == 0) return false;
    hit = all[0];
    return true;
}

int PhysicsWorld::OverlapSphereNonAlloc(const Vector3& centre, float radius, std::span<ColliderId> results,
                                        uint32_t layerMask, QueryTriggerInteraction triggers) const {
    // Written so that NaN is refused along with negative radii. Zero is allowed and becomes a tiny
    // sphere below, in effect a point test.
    if (results.empty() || !(radius >= 0.0f)) return 0;
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe is never added to the world; it lives on the stack just for this test.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
    QueryCollector collector(*_impl, layerMask, triggers);
    OverlapCallback cb(collector, &probe);
    _impl->world.contactTest(&probe, cb);
    return collector.WriteOverlaps(results);
}

int PhysicsWorld::SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction,
                                     std::span<RaycastHit> results, float maxDistance, uint32_t layerMask,
                                     QueryTriggerInteraction triggers) const {
    float len = QueryLength(maxDistance);
    float dirLen = glm::length(direction);
    // Unlike the overlap, a sweep refuses a zero radius.
    if (len <= 0.0f || dirLen <= 1e-8f || results.empty() || !(radius > 0.0f)) return 0;
    Vector3 dir = direction / dirLen;
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    // Both transforms place the sphere's centre, so its surface reaches one radius beyond the end
    // point.
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * len));
    QueryCollector collector(*_impl, layerMask, triggers);
    SweepCallback cb(collector, len);
    _impl->world.convexSweepTest(&sphere, from, to, cb, 0.0f);
    return collector.WriteHits(results);
}

} // namespace Host
