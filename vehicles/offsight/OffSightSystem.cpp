/*
 * Puts UnloadComp on entities by two separate routes, neither of which adds it twice. Trigger
 * exits are handled first and need no camera; the view test follows and is skipped while there is
 * none. The component is only a request, which UnloadSystem serves.
 */
#include "vehicles/offsight/OffSightSystem.h"

#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/camera/CameraRig.h"
#include "core/physics/PhysicsEventComps.h"
#include "core/runner/ServiceLocator.h"
#include "host/camera/Camera.h"
#include "host/scene/SceneObject.h"
#include "vehicles/offsight/OffSightComps.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

bool OutOfSight(const Host::Vector3& viewport) {
    // The margin spares things at the screen's edge: x 1.05 is still in sight, 1.15 is not.
    return viewport.y > 1.1f || viewport.y < -0.1f || viewport.x < -0.1f || viewport.x > 1.1f;
}

void OffSightSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _exits = &systems.GetFilter<Inc<OnTriggerExitEvent>>();
    // Leaving out UnloadComp lets Run add it to these entities without asking first.
    _marked = &systems.GetFilter<Inc<UnloadOffSightComp, GameObjectComp>, Exc<UnloadComp>>();
}

void OffSightSystem::Run(Host::Ecs::Systems&) {
    auto& exits = _world->GetPool<OnTriggerExitEvent>();
    auto& triggers = _world->GetPool<OffSightTriggerComp>();
    auto& dropped = _world->GetPool<DroppedCarComp>();
    auto& kept = _world->GetPool<KeepLoadedComp>();
    auto& unload = _world->GetPool<UnloadComp>();
    for (Entity e : *_exits) {
        const OnTriggerExitEvent& exit = exits.Get(e);
        if (!MonoEntityExtensions::IsValid(exit.SenderMonoEntity) ||
            !MonoEntityExtensions::IsValid(exit.ColliderMonoEntity))
            continue;
        const Entity sender = exit.SenderMonoEntity.Get()->Entity();
        const Entity leaving = exit.ColliderMonoEntity.Get()->Entity();
        if (!triggers.Has(sender)) continue;
        // Asked anew for each event, since one car may have more than one exit event in the same
        // run.
        if (dropped.Has(leaving) && !kept.Has(leaving) && !unload.Has(leaving)) unload.Add(leaving);
    }

    CameraRig* rig = nullptr;
    const Host::Camera* camera = ServiceLocator::TryGet(rig) && rig ? rig->Camera.Get() : nullptr;
    if (!camera) return;
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& marks = _world->GetPool<UnloadOffSightComp>();
    for (Entity e : *_marked) {
        const Host::SceneObject* object = objects.Get(e).GameObject.Get();
        if (!object || !OutOfSight(camera->WorldToViewportPoint(object->GetTransform().Position()))) continue;
        unload.Add(e);
        // Left on, the mark would bring the entity back into this loop once UnloadComp is gone.
        marks.Del(e);
    }
}

} // namespace Kestrine
