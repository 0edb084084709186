// Common part of the trigger and collision checkers: the designer field
// `monoEntity` and the forwarding of one report. Each checker forwards only
// the reports of its own kind.
#pragma once

#include "core/bridge/MonoEntity.h"
#include "core/physics/EcsPhysicsEvents.h"
#include "host/physics/PhysicsTypes.h"
#include "host/scene/Behaviour.h"

namespace Kestrine {

class PhysicsChecker : public Host::Behaviour {
public:
    Host::ComponentHandle<MonoEntity> monoEntity;

    template <class V>
    void Fields(V& v) {
        v("monoEntity", monoEntity);
    }

protected:
    using TriggerRegister = void (*)(EcsPhysicsEvents::MonoRef, EcsPhysicsEvents::MonoRef, Host::ObjectHandle,
                                     EcsPhysicsEvents::ColliderRef);
    using CollisionRegister = void (*)(EcsPhysicsEvents::MonoRef, EcsPhysicsEvents::MonoRef, Host::ObjectHandle,
                                       const Host::Collision&);
    void ForwardTrigger(Host::ColliderId other, TriggerRegister report);
    void ForwardCollision(const Host::Collision& collision, CollisionRegister report);
};

} // namespace Kestrine
