/*
 * Runs a countdown inside each ChangeLayerComp and, once it has run out, sets the layer of the
 * entity's object. Init fetches the filter and the clock that Run depends on.
 */
#include "core/systems/ChangeLayerSystem.h"

#include "core/bridge/EntityObjectComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/log/Log.h"
#include "host/physics/PhysicsLayers.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

namespace Kestrine {

void ChangeLayerSystem::Init(Host::Ecs::Systems& systems) {
    _filter = &systems.GetFilter<Host::Ecs::Inc<ChangeLayerComp, GameObjectComp>>();
    _time = systems.TryGet<Host::Time>();
    if (!_time) Host::Log::Warning("ChangeLayerSystem: no Host::Time offered; its timers stand still");
}

void ChangeLayerSystem::Run(Host::Ecs::Systems& systems) {
    auto& requests = systems.GetPool<ChangeLayerComp>();
    auto& objects = systems.GetPool<GameObjectComp>();
    if (!_time) return;
    for (Host::Ecs::Entity entity : *_filter) {
        Host::SceneObject* object = objects.Get(entity).GameObject.Get();
        ChangeLayerComp& request = requests.Get(entity);
        request.Time -= _time->DeltaTime();
        // With Time 0.05 and frames of 0.02 the value goes 0.03, 0.01, -0.01, so the third run
        // makes the change.
        if (request.Time > 0) continue;
        if (object) {
            if (Host::PhysicsLayers::IsValid(request.Layer))
                object->SetLayer(request.Layer);
            else
                Host::Log::Warning("ChangeLayerSystem: no layer " + std::to_string(request.Layer) + "; left as it was");
        }
        // Also reached for a gone object or an invalid layer, so the warning is logged once per
        // request.
        requests.Del(entity);
    }
}

} // namespace Kestrine
