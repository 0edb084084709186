// The end-of-run line of the wanted level and the police for headless runs,
// read from the systems' own records once, at the end.
#pragma once

#include "host/ecs/Systems.h"

#include <string>
#include <vector>

namespace Kestrine {

void SummariseWanted(const Host::Ecs::Systems& systems, std::vector<std::string>& lines);

} // namespace Kestrine
