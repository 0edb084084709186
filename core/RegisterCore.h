// Everything the game core contributes to the frame: its systems by name.
#pragma once

#include "core/runner/EcsSystemsRegistry.h"

namespace Host {
class BehaviourRegistry;
}

namespace Kestrine {

void RegisterCoreSystems(EcsSystemsRegistry& registry);
// The core's behaviours for content, by type name.
void RegisterCoreBehaviours(Host::BehaviourRegistry& registry);

} // namespace Kestrine
