// The composition of the game's frame: the one table of the frame order, the
// objects each group is offered, and the registration of every subsystem's
// systems.
#pragma once

#include "core/runner/EcsFrameOrder.h"
#include "core/runner/EcsSystemsRegistry.h"

namespace Kestrine {

// 144 gameplay systems with their inline cleaners, then dispatch, deletion
// and the end cleaners; the physics-step group; the offered objects.
const EcsFrameOrder& GameFrameOrder();

// Every subsystem's systems, from its Register<Subsystem>.cpp.
void RegisterGameSystems(EcsSystemsRegistry& registry);

} // namespace Kestrine
