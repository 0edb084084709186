// Marks of the police units, the player's arrest and the cone views' ties.
#pragma once

#include "host/ecs/Entity.h"

namespace Kestrine {

// On a police car: when it is reset for reuse its PoliceUnitComp comes back.
struct AddPoliceUnitOnRespawnComp {};

// A chasing car close enough to the player: brake and let the crew out.
struct StopAndGoOutComp {};

// On the player while an arrest runs: its full and remaining seconds.
struct PoliceArrestComp {
    float MaxTime = 0;
    float Time = 0;
};

// On the player once arrested; a busted player counts as not wanted.
struct BustedComp {};

// On every officer while permanent investigation is on: he reports the
// player also without a noise.
struct PermInvestigationComp {};

// On a unit whose cone view has been made.
struct VisorHasViewComp {
    Host::Ecs::PackedEntity ViewEntity;
};

} // namespace Kestrine
