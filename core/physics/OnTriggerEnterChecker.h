// Put on an object with a collider: forwards the host's OnTriggerEnter reports to the
// game world on behalf of `monoEntity`. The other collider must carry a
// ColliderMonoEntity, or the report is dropped.
#pragma once

#include "core/physics/PhysicsChecker.h"

namespace Kestrine {

class OnTriggerEnterChecker : public PhysicsChecker {
public:
    void OnTriggerEnter(Host::ColliderId other) override {
        ForwardTrigger(other, &EcsPhysicsEvents::RegisterTriggerEnterEvent);
    }
};

} // namespace Kestrine
