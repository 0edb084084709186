/*
 * Compares the car of each seated player with the dead cars and raises LeaveCarEvent on a match.
 */
#include "characters/death/DeadSystem.h"

#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void DeadSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _deadCars = &systems.GetFilter<Inc<DeadComp, CarComp>>();
    _seatedPlayers = &systems.GetFilter<Inc<InCarComp, PlayerComp>>();
    _bus = &systems.Get<EventBus>();
}

void DeadSystem::Run(Host::Ecs::Systems&) {
    if (_deadCars->GetEntitiesCount() == 0) return;
    auto& seats = _world->GetPool<InCarComp>();
    for (Entity car : *_deadCars)
        for (Entity player : *_seatedPlayers) {
            Entity seat = 0;
            // The event carries no car or player and is a singleton, so repeated matches share
            // one. It is raised again each frame until the player is out.
            if (_world->Unpack(seats.Get(player).PackedCarEntity, seat) && seat == car)
                _bus->NewEventSingleton<LeaveCarEvent>();
        }
}

} // namespace Kestrine
