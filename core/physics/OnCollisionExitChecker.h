// Put on an object with a collider: forwards the host's OnCollisionExit reports to the
// game world on behalf of `monoEntity`. The other collider must carry a
// ColliderMonoEntity, or the report is dropped.
#pragma once

#include "core/physics/PhysicsChecker.h"

namespace Kestrine {

class OnCollisionExitChecker : public PhysicsChecker {
public:
    void OnCollisionExit(const Host::Collision& collision) override {
        ForwardCollision(collision, &EcsPhysicsEvents::RegisterCollisionExitEvent);
    }
};

} // namespace Kestrine
