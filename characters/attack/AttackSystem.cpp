/*
 * Turns the ready mark left by AimSystem into an attack, by bullet or by melee weapon, and then
 * sets the delay that keeps the holder out of the next frames. Ranged decides between firing,
 * reloading and falling back to the default gun, and Shoot builds the bullet as a set of
 * components on a new entity. Delay, reload and retreat marks act as gates purely through the
 * _ready filter, so this code adds the first two but does not count them down. The player's rounds
 * are also copied to PlayerService when that service exists.
 */
#include "characters/attack/AttackSystem.h"

#include "characters/attack/AttackComps.h"
#include "characters/attack/AttackRolls.h"
#include "characters/damage/DamageComps.h"
#include "characters/guns/Gun.h"
#include "characters/guns/GunComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerService.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/content/Resources.h"
#include "host/log/Log.h"
#include "host/random/IRandom.h"
#include "host/scene/SceneObject.h"

#include <cmath>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void AttackSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _disabled = &systems.GetFilter<Inc<DisableAttackSystemComp>>();
    _ready = &systems.GetFilter<Inc<GunHolderComp, CanAttackComp>, Exc<GunDelayComp, GunReloadComp, RetreatingComp>>();
    _config = &systems.Get<GameConfig>();
    _player = systems.TryGet<PlayerService>();
    _bus = &systems.Get<EventBus>();
    _random = &systems.Get<Host::IRandom>();
    _resources = systems.TryGet<Host::Resources>();
}

// A zero, negative or non-finite multiplier would break the delay division in Run, so 1 stands in
// for it. The error is logged once per bad spell: a usable value clears the flag, and the next bad
// one is reported again.
float AttackSystem::WeaponSpeed() {
    const float mult = _player ? _player->playerWeaponSpeedMult : 1.0f;
    if (std::isfinite(mult) && mult > 0) {
        _warnedSpeed = false;
        return mult;
    }
    if (!_warnedSpeed)
        Host::Log::Error("AttackSystem: weapon speed multiplier " + std::to_string(mult) + " is not usable; 1 applies");
    _warnedSpeed = true;
    return 1.0f;
}

// Loads on first use and again if the cached handle has died. The result may still be a dead
// handle, which Shoot checks for.
Host::ObjectHandle AttackSystem::BulletTemplate() {
    if (!_bullet.IsAlive() && _resources && _config->bulletPrefab.IsSet())
        _bullet = _resources->LoadTemplate(_config->bulletPrefab.path);
    return _bullet;
}

void AttackSystem::Run(Host::Ecs::Systems&) {
    _bus->DestroyEventSingleton<NoAmmoEvent>(); // lived on from the frame before
    if (_disabled->GetEntitiesCount() > 0) return;
    auto& holders = _world->GetPool<GunHolderComp>();
    auto& players = _world->GetPool<PlayerComp>();
    auto& delays = _world->GetPool<GunDelayComp>();
    auto& attacks = _world->GetPool<AttackComp>();
    for (Entity e : *_ready) {
        const bool isPlayer = players.Has(e);
        const GunConfig& gun = HeldGun(holders.Get(e));
        if (gun.rangeWeapon)
            Ranged(e, isPlayer);
        else
            Melee(e);
        // A higher speed shortens the wait: a bulletDelay of 0.5 at speed 2 gives 0.25. The delay
        // is set even when Ranged has just started a reload, and both components must be gone
        // before the holder fires again.
        const float delay = gun.bulletDelay / WeaponSpeed();
        (delays.Has(e) ? delays.Get(e) : delays.Add(e)).Time = delay;
        if (isPlayer)
            if (const Gun* model = holders.Get(e).gun.Get())
                if (Host::ImpulseSource* impulse = model->impulseSource.Get()) impulse->GenerateImpulse();
        if (!attacks.Has(e)) attacks.Add(e);
        // Every attack scares the bystanders around the attacker.
        auto& objects = _world->GetPool<GameObjectComp>();
        if (const Host::SceneObject* object = objects.Has(e) ? objects.Get(e).Transform.Get() : nullptr) {
            // The scare is a request on an entity of its own, so several attackers in one frame
            // each leave one.
            PanicCommandComp& scare = _world->GetPool<PanicCommandComp>().Add(_world->NewEntity());
            scare.Position = object->GetTransform().Position();
            scare.Radius = _config->playerConfig.actRadius;
        }
    }
}

void AttackSystem::Ranged(Entity e, bool isPlayer) {
    GunHolderComp& holder = _world->GetPool<GunHolderComp>().Get(e);
    const GunConfig& gun = HeldGun(holder);
    // Firing the last round falls through to the reload in the same call. A clip that is empty on
    // entry goes straight to the reload without a shot.
    if (holder.inClip > 0) {
        Shoot(e, isPlayer);
        if (holder.inClip > 0) return;
    }
    if (holder.inAmmo > 0 || gun.gunAmmoSize == 0) {
        // With a clip size of 10, 25 spare rounds give 10 and 4 spare rounds give 4. A gunAmmoSize
        // of 0 gives a full clip whatever the spare count is.
        const int take = holder.inAmmo < gun.gunClipSize && gun.gunAmmoSize > 0 ? holder.inAmmo : gun.gunClipSize;
        // The rounds enter the clip now; it is GunReloadComp, excluded by _ready, that makes the
        // holder wait for them.
        holder.inClip += take;
        holder.inAmmo -= take;
        auto& reloads = _world->GetPool<GunReloadComp>();
        (reloads.Has(e) ? reloads.Get(e) : reloads.Add(e)).Time = gun.reloadTime;
    }
    if (!isPlayer) return;
    // Checked after the refill, so it holds only when no spare rounds were left to load. Guns with
    // a gunAmmoSize of 0 never get here.
    if (holder.inClip <= 0 && holder.inAmmo <= 0 && gun.gunAmmoSize >= 1) {
        _bus->NewEventSingleton<NoAmmoEvent>();
        auto& selects = _world->GetPool<SelectGunComp>();
        (selects.Has(e) ? selects.Get(e) : selects.Add(e)).GunConfig = _config->playerConfig.defaultGunConfig;
    }
    // Sent after the refill, so listeners that read the holder see the new counts.
    _bus->NewEventSingleton<GunDataUpdatedEvent>().GunConfig = holder.gunConfig;
}

void AttackSystem::Shoot(Entity e, bool isPlayer) {
    GunHolderComp& holder = _world->GetPool<GunHolderComp>().Get(e);
    const GunConfig& gun = HeldGun(holder);
    auto& objects = _world->GetPool<GameObjectComp>();
    const Host::SceneObject* self = objects.Has(e) ? objects.Get(e).Transform.Get() : nullptr;
    const Host::SceneObject* model = holder.gunObject.Get();
    const Host::SceneObject* muzzle = holder.bulletSpawnPoint.Get();
    // Falls back from the spawn point to the gun model and then to the holder, so a gun without a
    // spawn point still fires from a sensible place.
    if (!muzzle) muzzle = model ? model : self;
    // After aiming, the model's -right axis points at the aimed point.
    const Host::Vector3 forward =
        model ? -model->GetTransform().Right() : (self ? self->GetTransform().Forward() : Host::VectorForward());
    const float accuracy = isPlayer ? _config->playerAccuracy : _config->enemyAccuracy;
    const Host::Vector3 direction = SpreadDirection(forward, accuracy, gun.bulletSpread, *_random);

    // The bullet's force, damage and lifetime are set before it has a scene object. The spawn
    // request below sits on a second entity and names this one with ReuseEntity, so that the
    // spawned object joins these components.
    const Entity bullet = _world->NewEntity();
    auto& force = _world->GetPool<AddForceComp>().Add(bullet);
    force.Force = direction * gun.bulletImpulse;
    force.Mode = Host::ForceMode::Impulse;
    auto& damage = _world->GetPool<DamageComp>().Add(bullet);
    damage.damage = static_cast<float>(
        RollDamage(gun.bulletDamageMin, gun.bulletDamageMax, _config->gunDamageDistribution, *_random));
    // Packed, because the bullet can outlive its shooter; whoever reads it can unpack it to learn
    // whether the shooter still exists.
    damage.dealerEntity = _world->PackEntity(e);
    damage.gunConfig = holder.gunConfigPath;
    damage.removeOnDamage = true;
    _world->GetPool<LifetimeComp>().Add(bullet).lifetime = gun.bulletLifetime;
    if (const Host::ObjectHandle prefab = BulletTemplate(); prefab.IsAlive()) {
        auto& spawn = _world->GetPool<SpawnPrefabComp>().Add(_world->NewEntity());
        spawn.Prefab = prefab;
        if (muzzle) {
            spawn.Position = muzzle->GetTransform().Position();
            spawn.Rotation = muzzle->GetTransform().Rotation();
        }
        spawn.Entity = bullet;
        spawn.ReuseEntity = true;
        spawn.UsePooling = false;
    } else if (!_warnedBullet) {
        // The shot still counts; its bullet entity ends with its lifetime.
        Host::Log::Error("AttackSystem: no bullet template (bulletPrefab \"" + _config->bulletPrefab.path +
                         "\"); shots fly unseen");
        _warnedBullet = true;
    }

    // Ranged calls this only with a round in the clip, and its check right after the call relies
    // on this decrement.
    holder.inClip -= 1;
    if (isPlayer && _player && holder.gunConfig) {
        GunData& data = _player->GunDatas[holder.gunConfig.get()];
        data.inClip = holder.inClip;
        data.inAmmo = holder.inAmmo;
    }
    if (Gun* view = holder.gun.Get()) view->PlayShotSound();
}

// Nothing is spawned: the weapon's own entity carries the damage, and each swing rolls it anew and
// names the current holder as dealer. If the weapon has no live entity or no DamageComp, only the
// sound plays.
void AttackSystem::Melee(Entity e) {
    const GunHolderComp& holder = _world->GetPool<GunHolderComp>().Get(e);
    const GunConfig& gun = HeldGun(holder);
    if (Gun* view = holder.gun.Get()) view->PlayShotSound();
    const MonoEntity* weapon = holder.gunMonoEntity.Get();
    auto& damages = _world->GetPool<DamageComp>();
    if (!weapon || !weapon->Alive() || !damages.Has(weapon->Entity())) return;
    DamageComp& damage = damages.Get(weapon->Entity());
    damage.damage = static_cast<float>(
        RollDamage(gun.bulletDamageMin, gun.bulletDamageMax, _config->gunDamageDistribution, *_random));
    damage.dealerEntity = _world->PackEntity(e);
    damage.gunConfig = holder.gunConfigPath;
}

} // namespace Kestrine
