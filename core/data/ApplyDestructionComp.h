// The one way the game asks for voxel damage: explosions, car crashes and
// collisions add it to the entity of the object that was hit; the voxel
// destruction systems apply it and remove it.
#pragma once

#include "host/math/Math.h"

namespace Kestrine {

struct ApplyDestructionComp {
    Host::Vector3 point{0.0f}; // world point of the hit
    float radius = 0;          // of the damage sphere, world units
    Host::Vector3 force{0.0f}; // the push given to fracture fragments
    bool skipVfx = false;      // no one-time spawn object for this hit
};

} // namespace Kestrine
