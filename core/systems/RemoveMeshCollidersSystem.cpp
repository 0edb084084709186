/*
 * Strips mesh colliders from objects whose entities carry a RemoveMeshCollidersComp, destroying
 * them through the object's scene.
 */
#include "core/systems/RemoveMeshCollidersSystem.h"

#include "core/bridge/EntityObjectComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/physics/MeshCollider.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

void RemoveMeshCollidersSystem::Init(Host::Ecs::Systems& systems) {
    _filter = &systems.GetFilter<Host::Ecs::Inc<RemoveMeshCollidersComp, GameObjectComp>>();
}

void RemoveMeshCollidersSystem::Run(Host::Ecs::Systems& systems) {
    auto& requests = systems.GetPool<RemoveMeshCollidersComp>();
    auto& objects = systems.GetPool<GameObjectComp>();
    for (Host::Ecs::Entity entity : *_filter) {
        Host::SceneObject* object = objects.Get(entity).GameObject.Get();
        if (object)
            for (Host::MeshCollider* collider : object->GetBehavioursInChildren<Host::MeshCollider>())
                object->GetScene().Destroy(*collider);
        // The component works as a one-time request: it goes even when the object is missing or
        // had no such collider, and colliders added later stay until a new request.
        requests.Del(entity);
    }
}

} // namespace Kestrine
