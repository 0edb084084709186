/*
 * Starts, refreshes and times out panics. Requests are handled before the countdown, so a panic
 * with 0.01 seconds left gets its new time before the frame's time comes off and does not end.
 * Starting and ending both mark an agent with NeedsClosestWayPoint, which puts it back on the
 * waypoints at its new speed.
 */
#include "characters/panic/PanicSystem.h"

#include "characters/movement/MovementComps.h"
#include "characters/panic/PanicComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/random/IRandom.h"
#include "host/time/Time.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void PanicSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _requests = &systems.GetFilter<Inc<AddPanicComp>>();
    _running = &systems.GetFilter<Inc<PanicComp, AgentComp, GameObjectComp>>();
    _random = &systems.Get<Host::IRandom>();
    _time = &systems.Get<Host::Time>();
}

void PanicSystem::Run(Host::Ecs::Systems&) {
    for (Entity e : *_requests) Request(e);

    const float dt = _time->DeltaTime();
    auto& panics = _world->GetPool<PanicComp>();
    auto& agents = _world->GetPool<AgentComp>();
    auto& closest = _world->GetPool<NeedsClosestWayPoint>();
    for (Entity e : *_running) {
        PanicComp& panic = panics.Get(e);
        // Panics of other types are not timed here.
        if (panic.PanicType != PanicComp::Type::RunAway) continue;
        panic.Time -= dt;
        if (panic.Time > 0) continue;
        // The panic reference must not be used after this.
        panics.Del(e);
        AgentComp& agent = agents.Get(e);
        agent.speed = agent.originalSpeed;
        if (!closest.Has(e)) closest.Add(e);
    }
}

void PanicSystem::Request(Entity e) {
    auto& requests = _world->GetPool<AddPanicComp>();
    auto& humans = _world->GetPool<HumanComp>();
    float time = kDefaultTime;
    if (humans.Has(e)) {
        const HumanComp& human = humans.Get(e);
        const float roll = _random->Value();
        time = human.panicTime;
        // With a panicProbability of 0.3 a roll of 0.2 passes and 0.5 is refused, unless the
        // request is forced. Entities without HumanComp skip the roll and get kDefaultTime.
        if (roll >= human.panicProbability && !requests.Get(e).Forced) {
            requests.Del(e);
            return;
        }
    }
    auto& panics = _world->GetPool<PanicComp>();
    if (!panics.Has(e)) {
        // Relies on the mark of an earlier start having been cleared by now.
        _world->GetPool<PanicActivatedComp>().Add(e);
        panics.Add(e);
        ++_activated;
        auto& agents = _world->GetPool<AgentComp>();
        if (agents.Has(e)) {
            agents.Get(e).speed = kRunSpeed;
            auto& closest = _world->GetPool<NeedsClosestWayPoint>();
            if (!closest.Has(e)) closest.Add(e);
        }
    }
    // For a panic already running this is the only change: speed, target and the activation count
    // stay as they are.
    panics.Get(e).Time = time;
    requests.Del(e);
}

} // namespace Kestrine
