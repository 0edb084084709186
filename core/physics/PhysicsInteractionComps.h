// The trigger-zone mark, the count of zones a destructible prop is inside,
// and an entity's main collider.
#pragma once

#include "host/physics/Collider.h"
#include "host/scene/ObjectHandle.h"

#include <cstdint>

namespace Kestrine {

struct PhysicsTriggerComp {
    template <class V>
    void Fields(V&) {}
};

struct PhysicsCounterComp {
    int32_t Count = 0;
};

struct ColliderComp {
    Host::ComponentHandle<Host::Collider> Collider;
    template <class V>
    void Fields(V& v) {
        v("Collider", Collider);
    }
};

} // namespace Kestrine
