/*
 * Sends non-player fighters to a cover point while they reload, in two passes. The first picks the
 * point, hands it to AgentComp as a movement target and adds RetreatingComp; the second removes
 * both on arrival. While that mark is present, AimSystem lowers the gun and AttackSystem does not
 * fire.
 */
#include "characters/battle/RetreatSystem.h"

#include "characters/battle/BattleComps.h"
#include "characters/guns/GunComps.h"
#include "characters/movement/MovementComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/data/PlayerComp.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"

#include <string>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void RetreatSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _beginning = &systems.GetFilter<Inc<HumanComp, GameObjectComp, BattleModeComp, RetreatToComp, GunReloadComp>,
                                    Exc<PlayerComp, RetreatingComp>>();
    _retreating =
        &systems.GetFilter<Inc<HumanComp, GameObjectComp, RetreatToComp, RetreatingComp, AgentComp>, Exc<PlayerComp>>();
}

void RetreatSystem::Run(Host::Ecs::Systems&) {
    auto& retreats = _world->GetPool<RetreatToComp>();
    auto& agents = _world->GetPool<AgentComp>();
    auto& marks = _world->GetPool<RetreatingComp>();
    for (Entity e : *_beginning) {
        RetreatToComp& retreat = retreats.Get(e);
        if (retreat.nextPoints.empty()) {
            // Said once: without the component the character is not seen again.
            Host::Log::Error("RetreatToComp without nextPoints on entity " + std::to_string(e) + ": it never retreats");
            retreats.Del(e);
            continue;
        }
        // The index can be authored on the template, so a value outside the list restarts at the
        // first point.
        if (retreat.index < 0 || retreat.index >= static_cast<int>(retreat.nextPoints.size())) retreat.index = 0;
        const Host::SceneObject* point = retreat.nextPoints[static_cast<size_t>(retreat.index)].Get();
        // Three points give 0, 1, 2, 0. It advances before the null check, so a point whose object
        // is gone is passed over and the next one is tried on a later run.
        retreat.index = (retreat.index + 1) % static_cast<int>(retreat.nextPoints.size());
        if (!point) continue;
        AgentComp& agent = agents.Has(e) ? agents.Get(e) : agents.Add(e);
        // The mark takes the character out of _beginning, so the target is not chosen again on the
        // way.
        marks.Add(e);
        agent.hasTarget = true;
        agent.targetPoint = point->GetTransform().Position();
        agent.speed = kSpeed;
        ++_retreats;
    }

    auto& objects = _world->GetPool<GameObjectComp>();
    for (Entity e : *_retreating) {
        const Host::SceneObject* object = objects.Get(e).Transform.Get();
        if (!object) continue;
        const float threshold = retreats.Get(e).distanceThreshold;
        // Height counts in this distance, and standing exactly at the threshold is an arrival.
        if (Host::Distance(object->GetTransform().Position(), agents.Get(e).targetPoint) > threshold) continue;
        // Removing the agent drops the movement target along with the speed set for the retreat.
        agents.Del(e);
        marks.Del(e);
    }
}

} // namespace Kestrine
