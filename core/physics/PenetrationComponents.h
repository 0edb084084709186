// Components of penetration handling: designers mark colliders that a fast
// body may push through and the bodies that may; the bakes turn them into
// flat records the contact hook reads.
#pragma once

#include "host/math/Math.h"
#include "host/physics/Collider.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/ObjectHandle.h"

#include <cstdint>

namespace Kestrine {

struct PenetrationColliderComp {
    Host::ComponentHandle<Host::Collider> collider;
    bool overrideGlobal = false; // else DestructiblesConfig's values
    float maxImpulse = 0;
    float friction = 0;
    float speedThreshold = 0; // world units per second

    template <class V>
    void Fields(V& v) {
        v("collider", collider);
        v("overrideGlobal", overrideGlobal);
        v("maxImpulse", maxImpulse);
        v("friction", friction);
        v("speedThreshold", speedThreshold);
    }
};

struct PenetrationColliderModificatorComp {
    int32_t instanceId = 0;
    float speedThreshold = 0;
    float maxImpulse = 0;
    float friction = 0;
};

struct PenetrationRigidbodyComp {
    Host::ComponentHandle<Host::Rigidbody> rigidbody;

    template <class V>
    void Fields(V& v) {
        v("rigidbody", rigidbody);
    }
};

struct PenetrationRigidbodyModificatorComp {
    int32_t instanceId = 0;
    Host::Vector3 velocity{0.0f}; // as of the latest bake
    float penetrationTimer = 0;   // softening while above 0; never clamped
};

} // namespace Kestrine
