/*
 * Turns an ImpactComp into a single AddForce call on the entity's body, in a fixed mode rather
 * than one chosen by the request.
 */
#include "core/systems/ImpactSystem.h"

#include "core/bridge/EntityObjectComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

void ImpactSystem::Init(Host::Ecs::Systems& systems) {
    _filter = &systems.GetFilter<Host::Ecs::Inc<ImpactComp, GameObjectComp>>();
}

void ImpactSystem::Run(Host::Ecs::Systems& systems) {
    auto& requests = systems.GetPool<ImpactComp>();
    auto& objects = systems.GetPool<GameObjectComp>();
    for (Host::Ecs::Entity entity : *_filter) {
        Host::SceneObject* object = objects.Get(entity).GameObject.Get();
        if (Host::Rigidbody* body = object ? object->GetBehaviour<Host::Rigidbody>() : nullptr)
            body->AddForce(requests.Get(entity).Force, Host::ForceMode::Force);
        // Reached without a body too, so unlike in AddForceSystem the impact is lost, not kept; a
        // lasting push needs a new request for each run.
        requests.Del(entity);
    }
}

} // namespace Kestrine
