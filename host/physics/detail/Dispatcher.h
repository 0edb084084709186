// Private to host/physics: which pairs Bullet's narrow phase looks at.
#pragma once

#include "host/physics/detail/ObjectLookup.h"

#include <btBulletCollisionCommon.h>

namespace Host {

class Dispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    // Triggers meet anything carried by a body (kinematic included), never
    // their own body. A kinematic body never collides with another one or
    // with a static collider: nothing is simulated that would push them
    // apart, so there is no collision to report (two culled cars passing
    // through each other). Everything else as Bullet decides.
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (a->hasContactResponse() && b->hasContactResponse())
            return !(a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject() &&
                     (a->isKinematicObject() || b->isKinematicObject())) &&
                   btCollisionDispatcher::needsCollision(a, b);
        BodyId ba = OwnerBodyId(a), bb = OwnerBodyId(b);
        if (ba == kNoId && bb == kNoId) return false;
        if (ba == bb) return false;
        if (!a->isActive() && !b->isActive()) return false;
        return a->checkCollideWith(b) && b->checkCollideWith(a);
    }
};

} // namespace Host
