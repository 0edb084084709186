/*
 * Fills in FollowEntity from a scene reference, retrying in each Run until the referenced object
 * has a valid entity, then removes the pending component.
 */
#include "characters/follow/AgentFollowTargetMonoEntitySystem.h"

#include "characters/follow/FollowComps.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void AgentFollowTargetMonoEntitySystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _pending = &systems.GetFilter<Inc<AgentFollowComp, AgentFollowTargetMonoEntityComp>>();
}

void AgentFollowTargetMonoEntitySystem::Run(Host::Ecs::Systems&) {
    auto& pending = _world->GetPool<AgentFollowTargetMonoEntityComp>();
    auto& follows = _world->GetPool<AgentFollowComp>();
    for (Entity e : *_pending) {
        const MonoEntity* target = pending.Get(e).MonoEntity.Get();
        if (!target) {
            pending.Del(e);
            continue;
        }
        // The object exists but has no valid entity yet, so the component stays for the next Run.
        if (!MonoEntityExtensions::IsValid(target)) continue;
        follows.Get(e).FollowEntity = _world->PackEntity(target->Entity());
        pending.Del(e);
    }
}

} // namespace Kestrine
