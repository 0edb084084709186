// The start-up of the whole game: the one table of services in their
// registration order (which is also their initialisation order), and the
// steps that subsystems above the core bring (windows, camera rig, runner).
#pragma once

#include "core/startup/StartupSequence.h"

namespace Host {
class Engine;
class IRandom;
class Resources;
} // namespace Host

namespace Kestrine {

class EcsSystemsRegistry;

// The services, in order; later subsystems add theirs at their places.
std::vector<StartupService> StartupServices();

// The saved-record classes, in the order they are created and loaded.
void RegisterPlayerDataClasses();

// `random` is the run's one random source, offered to the frame group.
StartupSequence MakeStartupSequence(Host::Engine& engine, Host::Resources& resources,
                                    const EcsSystemsRegistry& systemsRegistry, Host::IRandom& random);

} // namespace Kestrine
