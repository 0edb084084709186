/*
 * Switches the physics of destructible props on the events that say they entered or left view.
 * Visible props are handled before invisible ones, so a prop with both events in one run ends up
 * frozen. Nothing is rechecked between events: a prop already in view when the player gets into a
 * car is not woken here until its next visible event.
 */
#include "vehicles/optimization/VisibilitySystem.h"

#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/data/DestructibleComp.h"
#include "core/data/PlayerComp.h"
#include "core/physics/PhysicsEventComps.h"
#include "host/physics/Collider.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

namespace {

// Touches just the colliders whose state differs, so a repeated event switches nothing.
void EnableColliders(Host::SceneObject& object, bool on) {
    for (Host::Collider* collider : object.GetBehavioursInChildren<Host::Collider>())
        if (collider->Enabled() != on) collider->SetEnabled(on);
}

} // namespace

void VisibilitySystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _visible = &systems.GetFilter<Inc<BecameVisibleEvent, GameObjectComp, DestructibleComp>>();
    _invisible = &systems.GetFilter<Inc<BecameInvisibleEvent, GameObjectComp, DestructibleComp>>();
    _playersInCars = &systems.GetFilter<Inc<PlayerComp, InCarComp>>();
}

void VisibilitySystem::Run(Host::Ecs::Systems&) {
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& destructibles = _world->GetPool<DestructibleComp>();
    const bool driving = _playersInCars->GetEntitiesCount() > 0;
    for (Entity e : *_visible) {
        Host::SceneObject* object = objects.Get(e).GameObject.Get();
        Host::Rigidbody* body = object ? object->GetBehaviour<Host::Rigidbody>() : nullptr;
        // A prop without a Rigidbody is skipped whole, so its colliders stay as they are too.
        if (!body) continue;
        if (driving || destructibles.Get(e).playerInteractable) {
            if (body->IsKinematic()) body->SetKinematic(false);
            // Replaces the FreezeAll set on leaving view; the prop can now be pushed but not
            // turned.
            body->SetConstraints(Host::RigidbodyConstraints::FreezeRotation);
            // Asleep, it stays put until something disturbs it.
            body->Sleep();
        }
        EnableColliders(*object, true);
    }
    for (Entity e : *_invisible) {
        Host::SceneObject* object = objects.Get(e).GameObject.Get();
        Host::Rigidbody* body = object ? object->GetBehaviour<Host::Rigidbody>() : nullptr;
        if (!body) continue;
        if (!body->IsKinematic()) body->SetKinematic(true);
        body->SetConstraints(Host::RigidbodyConstraints::FreezeAll);
        body->Sleep();
        EnableColliders(*object, false);
    }
}

} // namespace Kestrine
