// PhysicsWorld: the step's events, from the touching pairs of this step
// against those of the step before.
#include "host/physics/detail/ObjectLookup.h"
#include "host/physics/detail/PhysicsWorldImpl.h"

#include <algorithm>

namespace Host {

// The collider leaves its pairs now (it goes, or stops being what they
// were made of); each reported pair ends with an exit, made while both
// records still stand and handed out with the next step's events.
void PhysicsWorld::Impl::ForgetPairs(ColliderId id) {
    pairs.EraseIf([&](PairState& s) {
        if (s.lo != id && s.hi != id) return false;
        if (s.trigger) {
            PhysicsEvent& e = leavingExits.emplace_back();
            e.kind = PhysicsEventKind::TriggerExit;
            OrientTrigger(e, s.lo, s.hi);
        } else {
            s.contactsLo.clear();
            s.impulseLo = Vector3(0.0f);
            leavingExits.push_back(MakeCollisionEvent(PhysicsEventKind::CollisionExit, s));
        }
        return true;
    });
}

void PhysicsWorld::Impl::CollectEvents(std::vector<PhysicsEvent>& out) {
    stepContacts.clear();
    int count = dispatcher.getNumManifolds();
    // Room for every point of the step, with as much again to spare, so a
    // busier moment (a falling building's pieces) grows the list once rather
    // than in the settled frames that follow.
    size_t points = 0;
    for (int i = 0; i < count; ++i)
        points += static_cast<size_t>(dispatcher.getManifoldByIndexInternal(i)->getNumContacts());
    if (stepContacts.capacity() < points) stepContacts.reserve(std::max<size_t>(2 * points, 1024));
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
            PairContact& c = stepContacts.emplace_back();
            c.key = aIsLo ? std::make_pair(ca, cb) : std::make_pair(cb, ca);
            c.order = static_cast<uint32_t>(stepContacts.size());
            c.trigger = trigger;
            if (trigger) continue;
            Vector3 n = FromBt(pt.m_normalWorldOnB); // from side 1 towards side 0
            if (!aIsLo) n = -n;
            c.point.point = (FromBt(pt.m_positionWorldOnA) + FromBt(pt.m_positionWorldOnB)) * 0.5f;
            c.point.normal = n;
            c.point.separation = pt.getDistance();
            c.impulse = n * pt.getAppliedImpulse();
        }
    }
    std::sort(stepContacts.begin(), stepContacts.end(), [](const PairContact& a, const PairContact& b) {
        return a.key != b.key ? a.key < b.key : a.order < b.order;
    });
    nowPairs.Clear();
    for (size_t i = 0; i < stepContacts.size();) {
        PairState& s = nowPairs.Push();
        s.lo = stepContacts[i].key.first;
        s.hi = stepContacts[i].key.second;
        for (; i < stepContacts.size() && stepContacts[i].key == PairKey(s.lo, s.hi); ++i) {
            const PairContact& c = stepContacts[i];
            s.trigger = c.trigger; // the last point found decides, as for any pair
            if (c.trigger) continue;
            s.contactsLo.push_back(c.point);
            s.impulseLo += c.impulse;
        }
    }
    // Both lists are sorted: one walk finds the new, the staying and the gone pairs.
    const auto before = [](const PairState& a, const PairState& b) { return a.lo != b.lo ? a.lo < b.lo : a.hi < b.hi; };
    const PairState* old = pairs.begin();
    for (const PairState& s : nowPairs) {
        while (old != pairs.end() && before(*old, s)) ++old;
        bool existed = old != pairs.end() && !before(s, *old);
        if (s.trigger) {
            PhysicsEvent& e = out.emplace_back();
            e.kind = existed ? PhysicsEventKind::TriggerStay : PhysicsEventKind::TriggerEnter;
            OrientTrigger(e, s.lo, s.hi);
        } else if (!existed) {
            out.push_back(MakeCollisionEvent(PhysicsEventKind::CollisionEnter, s));
        }
    }
    const PairState* now = nowPairs.begin();
    for (PairState& s : pairs) {
        while (now != nowPairs.end() && before(*now, s)) ++now;
        if (now != nowPairs.end() && !before(s, *now)) continue;
        if (s.trigger) {
            PhysicsEvent& e = out.emplace_back();
            e.kind = PhysicsEventKind::TriggerExit;
            OrientTrigger(e, s.lo, s.hi);
        } else {
            s.contactsLo.clear();
            s.impulseLo = Vector3(0.0f);
            out.push_back(MakeCollisionEvent(PhysicsEventKind::CollisionExit, s));
        }
    }
    pairs.Swap(nowPairs);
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
    a.contacts.assign(s.contactsLo.begin(), s.contactsLo.end());
    a.relativeVelocity = vHi - vLo;
    a.impulse = s.impulseLo;
    Collision& b = e.collisionB;
    b.thisCollider = s.hi;
    b.collider = s.lo;
    b.body = C(s.lo) ? C(s.lo)->body : kNoId;
    b.contacts.assign(s.contactsLo.begin(), s.contactsLo.end());
    for (ContactPoint& cp : b.contacts) cp.normal = -cp.normal;
    b.relativeVelocity = vLo - vHi;
    b.impulse = -s.impulseLo;
    return e;
}

void PhysicsWorld::Impl::Recycle(std::vector<PhysicsEvent>& events) {
    events.clear();
    // This list and the leaving exits trade places every step; both keep room.
    if (events.capacity() < PairList::kReservedPairs) events.reserve(PairList::kReservedPairs);
}

} // namespace Host
