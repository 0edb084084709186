/*
 * Turns host callbacks into data that systems read later: a trigger or collision report becomes a
 * fresh entity carrying one event component, while a visibility report marks the sender's existing
 * entity. Both paths go through the shared static EcsWorld and store nothing unless that world is
 * set and alive. The MonoEntity handles of trigger and collision reports are stored unchecked, so
 * readers must test them.
 */
#include "core/physics/EcsPhysicsEvents.h"

#include "core/physics/PhysicsEventComps.h"

namespace Kestrine {

Host::Ecs::World* EcsPhysicsEvents::EcsWorld = nullptr;

namespace {

template <class T, class Last>
void NewReport(EcsPhysicsEvents::MonoRef sender, EcsPhysicsEvents::MonoRef other, Host::ObjectHandle senderObject,
               const Last& last) {
    Host::Ecs::World* world = EcsPhysicsEvents::EcsWorld;
    if (!world || !world->IsAlive()) return;
    Host::Ecs::Entity e = world->NewEntity();
    // T is filled by position, so each event struct must keep the order sender, other, sender
    // object, then collider or collision.
    world->GetPool<T>().Add(e) = T{sender, other, senderObject, last};
}

template <class T>
void Tag(EcsPhysicsEvents::MonoRef sender) {
    Host::Ecs::World* world = EcsPhysicsEvents::EcsWorld;
    MonoEntity* mono = sender.Get();
    if (!world || !world->IsAlive() || !mono || !mono->Alive()) return;
    // The sender's entity must be alive in this world.
    Host::Ecs::World* owner = nullptr;
    Host::Ecs::Entity e = 0;
    // An entity number from another world could name an unrelated entity in this pool.
    if (!mono->PackedEntity().Unpack(owner, e) || owner != world) return;
    auto& pool = world->GetPool<T>();
    // A second report before the tag is removed adds nothing.
    if (!pool.Has(e)) pool.Add(e);
}

} // namespace

void EcsPhysicsEvents::RegisterTriggerEnterEvent(MonoRef s, MonoRef o, Host::ObjectHandle g, ColliderRef c) {
    NewReport<OnTriggerEnterEvent>(s, o, g, c);
}
void EcsPhysicsEvents::RegisterTriggerStayEvent(MonoRef s, MonoRef o, Host::ObjectHandle g, ColliderRef c) {
    NewReport<OnTriggerStayEvent>(s, o, g, c);
}
void EcsPhysicsEvents::RegisterTriggerExitEvent(MonoRef s, MonoRef o, Host::ObjectHandle g, ColliderRef c) {
    NewReport<OnTriggerExitEvent>(s, o, g, c);
}
void EcsPhysicsEvents::RegisterCollisionEnterEvent(MonoRef s, MonoRef o, Host::ObjectHandle g,
                                                   const Host::Collision& c) {
    NewReport<OnCollisionEnterEvent>(s, o, g, c);
}
void EcsPhysicsEvents::RegisterCollisionExitEvent(MonoRef s, MonoRef o, Host::ObjectHandle g,
                                                  const Host::Collision& c) {
    NewReport<OnCollisionExitEvent>(s, o, g, c);
}
void EcsPhysicsEvents::RegisterBecameVisibleEvent(MonoRef sender) { Tag<BecameVisibleEvent>(sender); }
void EcsPhysicsEvents::RegisterBecameInvisibleEvent(MonoRef sender) { Tag<BecameInvisibleEvent>(sender); }

} // namespace Kestrine
