// End-of-run lines on animation, for headless runs: how many seconds each
// of the loaded clips played on some character ("Animation:"), and how
// many shots showed their gun's muzzle effects ("Muzzle effects:").
// Watched once a frame.
#pragma once

namespace Host {
class Engine;
}

namespace Kestrine {

void AddAnimationSummary(Host::Engine& engine);

} // namespace Kestrine
