// A one-frame explosion request at a point, on its own entity.
#pragma once

#include "host/math/Math.h"

namespace Kestrine {

struct ExplosionComp {
    Host::Vector3 Position{0.0f};
    float Radius = 0;
    float Impulse = 0; // ragdoll push and car explosion force
    float Damage = 0;
};

} // namespace Kestrine
