/*
 * Serves AddForceComp requests on entities that also have a GameObjectComp: Init looks up the
 * filter, and Run turns a match into one AddForce call with the requested force and mode.
 */
#include "core/systems/AddForceSystem.h"

#include "core/bridge/EntityObjectComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

void AddForceSystem::Init(Host::Ecs::Systems& systems) {
    _filter = &systems.GetFilter<Host::Ecs::Inc<AddForceComp, GameObjectComp>>();
}

void AddForceSystem::Run(Host::Ecs::Systems& systems) {
    auto& requests = systems.GetPool<AddForceComp>();
    auto& objects = systems.GetPool<GameObjectComp>();
    for (Host::Ecs::Entity entity : *_filter) {
        Host::SceneObject* object = objects.Get(entity).GameObject.Get();
        Host::Rigidbody* body = object ? object->GetBehaviour<Host::Rigidbody>() : nullptr;
        // The request is left in place here, so the entity matches again in the next run until a
        // body is found.
        if (!body) continue;
        const AddForceComp request = requests.Get(entity);
        body->AddForce(request.Force, request.Mode);
        requests.Del(entity);
    }
}

} // namespace Kestrine
