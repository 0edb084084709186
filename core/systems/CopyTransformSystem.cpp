/*
 * Makes objects follow other objects: in each run, an entity with a CopyTransformComp takes over
 * the chosen parts of the followed object's transform, and the request stays for the next run.
 */
#include "core/systems/CopyTransformSystem.h"

#include "core/bridge/EntityObjectComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

void CopyTransformSystem::Init(Host::Ecs::Systems& systems) {
    _filter = &systems.GetFilter<Host::Ecs::Inc<CopyTransformComp, GameObjectComp>>();
}

void CopyTransformSystem::Run(Host::Ecs::Systems& systems) {
    auto& requests = systems.GetPool<CopyTransformComp>();
    auto& objects = systems.GetPool<GameObjectComp>();
    for (Host::Ecs::Entity entity : *_filter) {
        Host::SceneObject* object = objects.Get(entity).GameObject.Get();
        CopyTransformComp& request = requests.Get(entity);
        Host::SceneObject* followed = request.Transform.Get();
        // Tested before the entity's own object, so a request with nothing left to follow is
        // removed even when that object is missing too.
        if (!followed) {
            requests.Del(entity);
            continue;
        }
        if (!object) continue;
        if (request.CopyPosition) object->GetTransform().SetPosition(followed->GetTransform().Position());
        if (request.CopyRotation) object->GetTransform().SetRotation(followed->GetTransform().Rotation());
    }
}

} // namespace Kestrine
