// Private to host/physics: which pairs Bullet's narrow phase looks at.
#pragma once

#include "host/physics/detail/ObjectLookup.h"

#include <btBulletCollisionCommon.h>

namespace Host {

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

} // namespace Host
