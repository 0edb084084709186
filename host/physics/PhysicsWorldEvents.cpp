// PhysicsWorld: the step's events, from the touching pairs of this step
// against those of the step before.
#include "host/physics/detail/ObjectLookup.h"
#include "host/physics/detail/PhysicsWorldImpl.h"

namespace Host {

void PhysicsWorld::Impl::ForgetPairs(ColliderId id) {
    for (auto it = pairs.begin(); it != pairs.end();)
        it = (it->first.first == id || it->first.second == id) ? pairs.erase(it) : std::next(it);
}

void PhysicsWorld::Impl::CollectEvents(std::vector<PhysicsEvent>& out) {
    PairMap now;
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
            Vector3 n = FromBt(pt.m_normalWorldOnB); // from side 1 towards side 0
            if (!aIsLo) n = -n;
            ContactPoint cp;
            cp.point = (FromBt(pt.m_positionWorldOnA) + FromBt(pt.m_positionWorldOnB)) * 0.5f;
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

void PhysicsWorld::Impl::OrientTrigger(PhysicsEvent& e, ColliderId lo, ColliderId hi) const {
    const ColliderRec* l = C(lo);
    bool loIsTrigger = l && l->trigger;
    e.a = loIsTrigger ? lo : hi;
    e.b = loIsTrigger ? hi : lo;
}

Vector3 PhysicsWorld::Impl::VelocityOf(ColliderId id) const {
    const ColliderRec* c = C(id);
    if (!c || c->body == kNoId) return Vector3(0.0f);
    return B(c->body)->stepVelocity;
}

PhysicsEvent PhysicsWorld::Impl::MakeCollisionEvent(PhysicsEventKind kind, const PairState& s) const {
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

} // namespace Host
