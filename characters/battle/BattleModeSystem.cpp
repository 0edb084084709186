#include "characters/battle/BattleModeSystem.h"

#include "characters/player/PlayerComps.h"
#include "characters/shared/CombatComps.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"

#include <algorithm>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void BattleModeSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _players = &systems.GetFilter<Inc<PlayerComp>>();
    _bus = &systems.Get<EventBus>();
}

void BattleModeSystem::Run(Host::Ecs::Systems&) {
    auto& battles = _world->GetPool<BattleModeComp>();
    if (_bus->HasEventSingleton<ActivateBattleModeEvent>())
        for (Entity e : *_players) {
            if (!battles.Has(e)) {
                battles.Add(e);
                _bus->NewEventSingleton<InBattleModeEvent>();
            }
            BattleModeComp& battle = battles.Get(e);
            battle.alwaysOn = true;
            battle.timeToReset = std::max(battle.timeToReset, 5.0f);
        }
    if (_bus->HasEventSingleton<DeactivateBattleModeEvent>())
        for (Entity e : *_players) {
            if (!battles.Has(e)) continue;
            battles.Del(e);
            _bus->NewEventSingleton<OutBattleModeEvent>();
        }
}

} // namespace Kestrine
