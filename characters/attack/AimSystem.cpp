/*
 * Moves each holder's raise value between 0 and 1 and adds the ready mark that AttackSystem waits
 * for. Run first raises holders with a usable target, then lowers raised guns whose holder has
 * none, then lowers the guns of retreating holders. The value lives in GunStateComp, so a
 * half-raised gun carries on from where it stopped.
 */
#include "characters/attack/AimSystem.h"

#include "characters/attack/AttackComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/spawn/SpawnComps.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

#include <algorithm>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void AimSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _disabled = &systems.GetFilter<Inc<DisableAttackSystemComp>>();
    _aiming = &systems.GetFilter<Inc<GunHolderComp, BattleModeComp, AttackTargetsComp>,
                                 Exc<SleepComp, DeadComp, RetreatingComp>>();
    _raised = &systems.GetFilter<Inc<GunHolderComp, GunStateComp>, Exc<SleepComp, DeadComp>>();
    _retreating = &systems.GetFilter<Inc<GunHolderComp, GunStateComp, RetreatingComp>, Exc<SleepComp, DeadComp>>();
    _time = &systems.Get<Host::Time>();
}

void AimSystem::Run(Host::Ecs::Systems&) {
    if (_disabled->GetEntitiesCount() > 0) return;
    const float dt = _time->DeltaTime();
    auto& holders = _world->GetPool<GunHolderComp>();
    auto& lists = _world->GetPool<AttackTargetsComp>();
    auto& states = _world->GetPool<GunStateComp>();
    auto& ready = _world->GetPool<CanAttackComp>();
    auto& attackables = _world->GetPool<AttackableComp>();
    auto& objects = _world->GetPool<GameObjectComp>();
    for (Entity e : *_aiming) {
        const AttackTargetsComp& list = lists.Get(e);
        Entity target = 0;
        if (!list.HasTarget || !_world->Unpack(list.Entity, target) || !attackables.Has(target)) continue;
        const GunHolderComp& holder = holders.Get(e);
        const GunConfig& gun = HeldGun(holder);
        // The first aimed frame adds the state, which also brings the holder into the lowering
        // filters later.
        float& value = (states.Has(e) ? states.Get(e) : states.Add(e)).Value;
        // With upTime 0.5 and dt 0.125 each frame adds 0.25, so the gun is up after four frames.
        // An upTime of 0 or less skips the division and raises it at once.
        value = gun.upTime > 0 ? std::min(value + dt / gun.upTime, 1.0f) : 1.0f;
        if (Host::SceneObject* model = holder.gunObject.Get(); model && gun.rangeWeapon && objects.Has(target))
            if (const Host::SceneObject* aimed = objects.Get(target).Transform.Get()) {
                Host::Transform& transform = model->GetTransform();
                transform.LookAt(aimed->GetTransform().Position() + attackables.Get(target).attackOffset);
                // Must follow LookAt, which sets the whole rotation. The extra turn brings the
                // model's -right axis onto the target, and AttackSystem::Shoot takes that axis as
                // the firing direction.
                transform.Rotate(Host::Vector3(90.0f, 90.0f, 0.0f), Host::Space::Self);
            }
        if (value >= 1 && !ready.Has(e)) ready.Add(e);
    }
    for (Entity e : *_raised) {
        if (lists.Has(e) && lists.Get(e).HasTarget) continue;
        Lower(e, dt);
    }
    for (Entity e : *_retreating) Lower(e, dt);
}

void AimSystem::Lower(Entity e, float dt) {
    const GunHolderComp& holder = _world->GetPool<GunHolderComp>().Get(e);
    const GunConfig& gun = HeldGun(holder);
    float& value = _world->GetPool<GunStateComp>().Get(e).Value;
    // The mirror of the raise: a downTime of 0 or less drops the gun at once.
    value = gun.downTime > 0 ? std::max(value - dt / gun.downTime, 0.0f) : 0.0f;
    // Clears the turn LookAt left, so the model follows its parent again.
    if (Host::SceneObject* model = holder.gunObject.Get())
        model->GetTransform().SetLocalRotation(Host::IdentityQuaternion());
}

} // namespace Kestrine
