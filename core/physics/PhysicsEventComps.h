// Physics and visibility reports as components of the game world. Trigger
// and collision reports are entities of their own carrying one of these;
// the visibility tags sit on the reporting object's entity. Cleaners in the
// two system groups remove them (trigger stay in the physics-step group).
#pragma once

#include "core/bridge/MonoEntity.h"
#include "host/physics/Collider.h"
#include "host/physics/PhysicsTypes.h"
#include "host/scene/ObjectHandle.h"

namespace Kestrine {

struct OnTriggerEnterEvent {
    Host::ComponentHandle<MonoEntity> SenderMonoEntity;
    Host::ComponentHandle<MonoEntity> ColliderMonoEntity; // may be unset
    Host::ObjectHandle SenderGameObject;
    Host::ComponentHandle<Host::Collider> Collider; // the other collider
};
struct OnTriggerStayEvent {
    Host::ComponentHandle<MonoEntity> SenderMonoEntity;
    Host::ComponentHandle<MonoEntity> ColliderMonoEntity;
    Host::ObjectHandle SenderGameObject;
    Host::ComponentHandle<Host::Collider> Collider;
};
struct OnTriggerExitEvent {
    Host::ComponentHandle<MonoEntity> SenderMonoEntity;
    Host::ComponentHandle<MonoEntity> ColliderMonoEntity;
    Host::ObjectHandle SenderGameObject;
    Host::ComponentHandle<Host::Collider> Collider;
};

// Collision: the sender's own copy of the record (other collider by id,
// contacts with normals towards the sender, relative velocity = other's
// minus the sender's). Resolve the other collider with PhysicsScene.
struct OnCollisionEnterEvent {
    Host::ComponentHandle<MonoEntity> SenderMonoEntity;
    Host::ComponentHandle<MonoEntity> ColliderMonoEntity;
    Host::ObjectHandle SenderGameObject;
    Host::Collision Collision;
};
struct OnCollisionExitEvent {
    Host::ComponentHandle<MonoEntity> SenderMonoEntity;
    Host::ComponentHandle<MonoEntity> ColliderMonoEntity;
    Host::ObjectHandle SenderGameObject;
    Host::Collision Collision;
};

struct BecameVisibleEvent {};
struct BecameInvisibleEvent {};

} // namespace Kestrine
