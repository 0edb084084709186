// End-of-run lines on combat feedback, for headless runs: damage numbers
// shown and those still in the world, hit flashes started, and the bodies
// the water holds up. Watched once a frame.
#pragma once

namespace Host {
class Engine;
}

namespace Kestrine {

void AddFeedbackSummary(Host::Engine& engine);

} // namespace Kestrine
