// The player's way into a car: the intention before a break-in and the
// block after leaving one.
#pragma once

#include "host/ecs/Entity.h"

namespace Kestrine {

// The player pushes towards a car; the break-in starts when Time runs out.
struct CarTheftIntention {
    float Time = 0;
    Host::Ecs::PackedEntity CarEntity;
};
// While present the player cannot start a theft.
struct BlockCarTheft {
    float Time = 0;
};

} // namespace Kestrine
