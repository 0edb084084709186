// Put on an object with a collider: forwards the host's OnTriggerExit reports to the
// game world on behalf of `monoEntity`. The other collider must carry a
// ColliderMonoEntity, or the report is dropped.
#pragma once

#include "core/physics/PhysicsChecker.h"

namespace Kestrine {

class OnTriggerExitChecker : public PhysicsChecker {
public:
    void OnTriggerExit(Host::ColliderId other) override {
        ForwardTrigger(other, &EcsPhysicsEvents::RegisterTriggerExitEvent);
    }
};

} // namespace Kestrine
