// Private to host/physics: the broadphase's test of whether two objects may
// become a pair at all. Besides the layer matrix (group and mask), two static
// colliders never pair: neither moves, so there is nothing to simulate and no
// event to report, and a large floor would otherwise be tested against every
// static mesh of the city on every step.
#pragma once

#include <btBulletCollisionCommon.h>

namespace Host {

class PairFilter : public btOverlapFilterCallback {
public:
    // On: static pairs are tested too (only for measuring what the filter saves).
    bool staticPairs = false;

    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
            !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        if (staticPairs) return true;
        return !(IsStatic(a) && IsStatic(b));
    }

private:
    // Bullet flags kinematic bodies (mass 0) as static too: those do pair.
    static bool IsStatic(const btBroadphaseProxy* p) {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        return o && o->isStaticObject() && !o->isKinematicObject();
    }
};

} // namespace Host
