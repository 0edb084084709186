// Put on an object with a renderer: tags `monoEntity`'s entity when the
// object becomes visible to a camera, or no longer visible to any.
#pragma once

#include "core/physics/EcsPhysicsEvents.h"
#include "host/scene/Behaviour.h"

namespace Kestrine {

class VisibleChecker : public Host::Behaviour {
public:
    Host::ComponentHandle<MonoEntity> monoEntity;

    template <class V>
    void Fields(V& v) {
        v("monoEntity", monoEntity);
    }

    void OnBecameVisible() override { EcsPhysicsEvents::RegisterBecameVisibleEvent(monoEntity); }
    void OnBecameInvisible() override { EcsPhysicsEvents::RegisterBecameInvisibleEvent(monoEntity); }
};

} // namespace Kestrine
