/*
 * Applies ChangeTransformScaleComp requests to the scene objects of their entities, through the
 * filter that Init looks up and Run walks.
 */
#include "core/systems/ChangeTransformSystem.h"

#include "core/bridge/EntityObjectComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

void ChangeTransformSystem::Init(Host::Ecs::Systems& systems) {
    _filter = &systems.GetFilter<Host::Ecs::Inc<ChangeTransformScaleComp, GameObjectComp>>();
}

void ChangeTransformSystem::Run(Host::Ecs::Systems& systems) {
    auto& requests = systems.GetPool<ChangeTransformScaleComp>();
    auto& objects = systems.GetPool<GameObjectComp>();
    for (Host::Ecs::Entity entity : *_filter) {
        Host::SceneObject* object = objects.Get(entity).GameObject.Get();
        if (object) object->GetTransform().SetLocalScale(requests.Get(entity).Scale);
        // Dropped even when the object is gone, so a request does not wait for one to appear.
        requests.Del(entity);
    }
}

} // namespace Kestrine
