/*
 * Queues two requests on new entities at start and creates no player itself; with a Delay of 0 the
 * respawn is due at once.
 */
#include "characters/player/CreatePlayerSystem.h"

#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"

namespace Kestrine {

void CreatePlayerSystem::Init(Host::Ecs::Systems& systems) {
    auto& world = systems.GetWorld();
    auto& request = systems.GetPool<RespawnPlayerComp>().Add(world.NewEntity());
    request.RespawnType = RespawnType::Resurrect;
    request.Delay = 0;
    systems.GetPool<UpdateItemsNewStateComp>().Add(world.NewEntity()).All = true;
}

} // namespace Kestrine
