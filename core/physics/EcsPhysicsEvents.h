// Turns physics and visibility reports into components of the game world.
// EcsWorld is set by the systems runner at the start of its start-up and
// cleared at teardown; while it is unset every report is dropped.
#pragma once

#include "core/bridge/MonoEntity.h"
#include "host/ecs/World.h"
#include "host/physics/Collider.h"
#include "host/physics/PhysicsTypes.h"
#include "host/scene/ObjectHandle.h"

namespace Kestrine {

class EcsPhysicsEvents {
public:
    static Host::Ecs::World* EcsWorld;

    using MonoRef = Host::ComponentHandle<MonoEntity>;
    using ColliderRef = Host::ComponentHandle<Host::Collider>;

    static void RegisterTriggerEnterEvent(MonoRef sender, MonoRef colliderMonoEntity,
                                          Host::ObjectHandle senderGameObject, ColliderRef collider);
    static void RegisterTriggerStayEvent(MonoRef sender, MonoRef colliderMonoEntity,
                                         Host::ObjectHandle senderGameObject, ColliderRef collider);
    static void RegisterTriggerExitEvent(MonoRef sender, MonoRef colliderMonoEntity,
                                         Host::ObjectHandle senderGameObject, ColliderRef collider);
    static void RegisterCollisionEnterEvent(MonoRef sender, MonoRef colliderMonoEntity,
                                            Host::ObjectHandle senderGameObject, const Host::Collision& collision);
    static void RegisterCollisionExitEvent(MonoRef sender, MonoRef colliderMonoEntity,
                                           Host::ObjectHandle senderGameObject, const Host::Collision& collision);
    // Tags on the sender's own entity, at most one of each, only while it is alive.
    static void RegisterBecameVisibleEvent(MonoRef sender);
    static void RegisterBecameInvisibleEvent(MonoRef sender);
};

} // namespace Kestrine
