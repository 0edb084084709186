// The end-of-run line on cars, for headless runs: the thefts (which car,
// rolled or not), how far and how fast the player drove, the collisions of
// his car, its health from the first seat to the end, other cars damaged,
// people knocked down, props hit, and how a wrecked car put him out.
#pragma once

namespace Host {
class Engine;
}

namespace Kestrine {

void AddCarsSummary(Host::Engine& engine);

} // namespace Kestrine
