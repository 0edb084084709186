// Lines of the end-of-run summary about the windows: the game-over screens
// shown and how the player left the last one, and the windows showing at
// the end, e.g.
//   Game over: 1 (wasted 1) at 31.4 s, Continue at 34.0 s
//   Windows: GamePlayUIWindow showing
#pragma once

namespace Host {
class Engine;
}

namespace Kestrine {

void AddWindowsSummary(Host::Engine& engine);

} // namespace Kestrine
