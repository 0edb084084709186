// End-of-run lines on battle mode, explosions and street life for headless
// runs, read from the counters of the frame's systems:
//   Battle: B entered, R retreats, T taps, I interactions
//   Explosions: E (K knocked down, D destructibles)
//   Street life: S spawned, X despawned, P panics, C chases
#pragma once

#include "host/ecs/Systems.h"

#include <string>
#include <vector>

namespace Kestrine {

void SummariseBattle(const Host::Ecs::Systems& systems, std::vector<std::string>& lines);

} // namespace Kestrine
