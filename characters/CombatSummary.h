// End-of-run lines on fighting and falling, for headless runs: player
// respawns by request type, deaths (the player's among them), and ragdoll
// episodes switched to physics and stood up from. Watched once a frame.
#pragma once

namespace Host {
class Engine;
}

namespace Kestrine {

void AddCombatSummary(Host::Engine& engine);

} // namespace Kestrine
