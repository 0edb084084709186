// The end-of-run line on street life for headless runs, from the counters of
// the frame's systems:  Street life: S spawned, X despawned, P panics, C chases
#pragma once

#include "host/ecs/Systems.h"

#include <string>
#include <vector>

namespace Kestrine {

void SummariseStreetLife(const Host::Ecs::Systems& systems, std::vector<std::string>& lines);

} // namespace Kestrine
