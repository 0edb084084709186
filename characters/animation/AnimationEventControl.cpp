/*
 * Bridges animation events to the entity world. Awake starts a routine that polls the service
 * locator; after it succeeds, each request goes through Target, which finds the live entity, and
 * is left there as a component for other systems to act on.
 */
#include "characters/animation/AnimationEventControl.h"

#include "characters/guns/WeaponVfxSystem.h"
#include "characters/shared/CharacterComps.h"
#include "core/runner/ServiceLocator.h"

namespace Kestrine {

void AnimationEventControl::Awake() { StartRoutine(WaitForWorld()); }

Host::Routine AnimationEventControl::WaitForWorld() {
    Host::Ecs::World* world = nullptr;
    while (!ServiceLocator::TryGet(world)) {
        co_await Host::NextFrame{};
        // A component destroyed during the wait ends the routine without storing a world.
        if (_destroyed) co_return;
    }
    _world = world;
    _worldAlive = world->GetAliveToken();
}

// The world can be destroyed before this component, leaving the stored pointer non-null, so the
// token decides.
bool AnimationEventControl::Ready() const {
    auto alive = _worldAlive.lock();
    return _world != nullptr && alive && *alive;
}

// An entity from another world is refused. On false `world` is untouched, but `entity` may have
// changed.
bool AnimationEventControl::Target(Host::Ecs::World*& world, Host::Ecs::Entity& entity) const {
    if (!Ready()) return false;
    const MonoEntity* mono = monoEntity.Get();
    if (!mono || !mono->Alive()) return false;
    Host::Ecs::World* own = nullptr;
    if (!mono->PackedEntity().Unpack(own, entity) || own != _world) return false;
    world = own;
    return true;
}

void AnimationEventControl::SpawnWeaponVfx() {
    Host::Ecs::World* world = nullptr;
    Host::Ecs::Entity entity = 0;
    if (!Target(world, entity)) return;
    auto& requests = world->GetPool<WeaponVfxComp>();
    if (!requests.Has(entity)) requests.Add(entity);
}

void AnimationEventControl::ActivateRagDoll() {
    Host::Ecs::World* world = nullptr;
    Host::Ecs::Entity entity = 0;
    if (!Target(world, entity)) return;
    auto& requests = world->GetPool<ActiveRagDollComp>();
    // A repeated event neither adds a second request nor resets the Time of one still pending.
    if (!requests.Has(entity)) requests.Add(entity).Time = 2;
}

bool AnimationEventControl::OnMessage(std::string_view name, const std::any&) {
    if (name == "SpawnWeaponVfx")
        SpawnWeaponVfx();
    else if (name == "ActivateRagDoll")
        ActivateRagDoll();
    else if (name == "EnableCollider")
        EnableCollider();
    else if (name == "DesableCollider")
        DesableCollider();
    else
        return false;
    return true;
}

} // namespace Kestrine
