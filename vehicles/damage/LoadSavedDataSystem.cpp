/*
 * Init leaves one new entity holding just LoadStatesComp, a request for other code to serve.
 */
#include "vehicles/damage/LoadSavedDataSystem.h"

#include "core/data/LoadStatesComp.h"

namespace Kestrine {

void LoadSavedDataSystem::Init(Host::Ecs::Systems& systems) {
    Host::Ecs::World& world = systems.GetWorld();
    world.GetPool<LoadStatesComp>().Add(world.NewEntity());
}

} // namespace Kestrine
