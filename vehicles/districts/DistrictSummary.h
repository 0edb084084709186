// The end-of-run line of the player's districts for headless runs: the
// first district found, then each change with its time. Watched once a frame.
#pragma once

namespace Host {
class Engine;
}

namespace Kestrine {

void AddDistrictSummary(Host::Engine& engine);

} // namespace Kestrine
