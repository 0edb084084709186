// A start-up check of the spawn path: once the systems run, one spawn
// request for "Templates/Core/SpawnProbe" (a template with a short lifetime);
// the spawn, lifetime and destroy systems take it from request to end, and
// the run's summary says in which frames it was spawned and destroyed.
#pragma once

#include "core/runner/EcsFrameOrder.h"

namespace Host {
class Engine;
class Resources;
} // namespace Host

namespace Kestrine {

inline constexpr const char* kSpawnProbeTemplate = "Templates/Core/SpawnProbe";

void InstallSpawnProbe(Host::Engine& engine, Host::Resources& resources, EcsFrameOrder& order);

} // namespace Kestrine
