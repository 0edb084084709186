// Turns a character's animation events into requests on its entity: the
// muzzle effects of a shot ("SpawnWeaponVfx") and the ragdoll
// ("ActivateRagDoll"). It waits, a frame at a time, for the entity world
// to be registered; an event that comes before does nothing.
#pragma once

#include "core/bridge/MonoEntity.h"
#include "host/scene/Behaviour.h"
#include "host/tasks/Routine.h"

#include <memory>

namespace Kestrine {

class AnimationEventControl : public Host::Behaviour {
public:
    Host::ComponentHandle<MonoEntity> monoEntity;
    template <class V>
    void Fields(V& v) {
        v("monoEntity", monoEntity);
    }

    void Awake() override;
    void OnDestroy() override { _destroyed = true; }
    bool OnMessage(std::string_view name, const std::any& argument) override;

    // The entity world found: events reach the entity from now on.
    bool Ready() const;

    void SpawnWeaponVfx();
    void ActivateRagDoll();
    void EnableCollider() {}
    void DesableCollider() {}

private:
    Host::Routine WaitForWorld();
    // The entity the events are for, in the world found; false for none.
    bool Target(Host::Ecs::World*& world, Host::Ecs::Entity& entity) const;

    Host::Ecs::World* _world = nullptr;
    std::weak_ptr<const bool> _worldAlive;
    bool _destroyed = false;
};

} // namespace Kestrine
