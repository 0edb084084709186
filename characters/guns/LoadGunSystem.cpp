/*
 * Puts weapons into the hands of gun holders and keeps their ammunition. Run first builds missing
 * hostility sets, then serves the player's selections and the template loads, both through
 * LoadGun, and finally a refill. LoadGun replaces the model, config and handles on GunHolderComp.
 * For the player it also stores the old weapon's rounds in PlayerService::GunDatas and takes back
 * those of the new one, so the order of its steps matters. Other systems learn of the changes
 * through singleton events on the bus.
 */
#include "characters/guns/LoadGunSystem.h"

#include "characters/damage/DamageComps.h"
#include "characters/guns/Gun.h"
#include "characters/guns/GunComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/analytics/AnalyticsComps.h"
#include "core/behaviours/RadiusRenderer.h"
#include "core/bridge/MonoEntity.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerService.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "host/content/Resources.h"
#include "host/physics/SphereCollider.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

#include <cmath>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

std::shared_ptr<const GunConfig> LoadGunConfig(Host::Resources* resources, const Host::ResourceRef<GunConfig>& ref) {
    if (!resources || !ref.IsSet()) return nullptr;
    return resources->LoadConfig<GunConfig>(ref.path);
}

void LoadGunSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _holders = &systems.GetFilter<Inc<GunHolderComp>>();
    _selects = &systems.GetFilter<Inc<PlayerComp, SelectGunComp>, Exc<InCarComp>>();
    _playerHolders = &systems.GetFilter<Inc<PlayerComp, GunHolderComp>>();
    _loads = &systems.GetFilter<Inc<LoadGunComp, GunHolderComp>>();
    _config = &systems.Get<GameConfig>();
    _player = systems.TryGet<PlayerService>();
    _bus = &systems.Get<EventBus>();
    _resources = systems.TryGet<Host::Resources>();
}

void LoadGunSystem::Run(Host::Ecs::Systems&) {
    auto& holders = _world->GetPool<GunHolderComp>();
    for (Entity e : *_holders) {
        GunHolderComp& holder = holders.Get(e);
        // The optional doubles as a built-once flag: when it holds a value, even an empty set, the
        // holder is skipped. Later edits to alwaysAttack have no effect unless it is reset.
        if (holder.autoAttackFractions) continue;
        holder.autoAttackFractions.emplace();
        holder.alwaysAttackSet.clear();
        for (Fraction f : holder.alwaysAttack) {
            Insert(*holder.autoAttackFractions, f);
            Insert(holder.alwaysAttackSet, f);
        }
    }

    auto& selects = _world->GetPool<SelectGunComp>();
    for (Entity e : *_selects) {
        const Host::ResourceRef<GunConfig> requested = selects.Get(e).GunConfig;
        for (Entity p : *_playerHolders) LoadGun(p, requested);
        const auto gun = LoadGunConfig(_resources, requested);
        // Battle mode follows the requested config, not the one finally held: a null config counts
        // as empty hands, although LoadGun equips the default gun for an unset reference.
        if (gun && gun->animationType != GunAnimationType::EmptyHands)
            _bus->NewEventSingleton<ActivateBattleModeEvent>();
        else
            _bus->NewEventSingleton<DeactivateBattleModeEvent>();
        selects.Del(e);
    }

    auto& loads = _world->GetPool<LoadGunComp>();
    for (Entity e : *_loads) {
        const Host::ResourceRef<GunConfig> requested = loads.Get(e).gunConfig;
        LoadGun(e, requested);
        loads.Del(e);
    }

    // The refill comes after the equips, so it fills the weapon taken up in this same run.
    if (_bus->HasEventSingleton<RefillAmmoEvent>()) Refill();
}

void LoadGunSystem::LoadGun(Entity e, const Host::ResourceRef<GunConfig>& requested) {
    const bool isPlayer = _world->GetPool<PlayerComp>().Has(e);
    GunHolderComp& holder = _world->GetPool<GunHolderComp>().Get(e);

    if (!isPlayer && holder.useDetectRadius)
        if (Host::SphereCollider* sphere = holder.sphereCollider.Get();
            sphere && std::fabs(sphere->Radius() - holder.detectRadius) > 0.001f)
            sphere->SetRadius(holder.detectRadius);

    if (Host::SceneObject* parent = holder.gunParent.Get())
        for (int i = parent->ChildCount() - 1; i >= 0; --i)
            if (Host::SceneObject* child = parent->Child(i)) child->GetScene().Destroy(*child);

    // The old weapon's rounds must be saved before gunConfig is replaced below, since that pointer
    // is the key. Finding them again relies on the same weapon loading as the same config object.
    if (isPlayer && _player && holder.gunConfig) {
        GunData& data = _player->GunDatas[holder.gunConfig.get()];
        data.inClip = holder.inClip;
        data.inAmmo = holder.inAmmo;
    }

    // Only an unset reference falls back to the default. One that is set but cannot be loaded
    // leaves gunConfig null, and the later steps take their values from what HeldGun returns.
    const Host::ResourceRef<GunConfig> ref = requested.IsSet() ? requested : _config->defaulNpcGunConfig;
    holder.gunConfigPath = ref;
    holder.gunConfig = LoadGunConfig(_resources, ref);
    const GunConfig& gun = HeldGun(holder);

    if (isPlayer) {
        auto& marks = _world->GetPool<WeaponSelectionAnalyticsComp>();
        (marks.Has(e) ? marks.Get(e) : marks.Add(e)).Name = Host::Resources::AssetName(ref.path);
    }

    // Cleared first, because the old model has just been destroyed: when there is no prefab or no
    // parent, the handles stay empty and do not point at it.
    holder.gun = {};
    holder.gunObject = {};
    holder.gunMonoEntity = {};
    holder.bulletSpawnPoint = {};
    Host::SceneObject* parent = holder.gunParent.Get();
    const Host::ObjectHandle prefab =
        _resources && gun.gunPrefab.IsSet() ? _resources->LoadTemplate(gun.gunPrefab.path) : Host::ObjectHandle{};
    if (const Host::SceneObject* original = prefab.Get(); original && parent) {
        Host::SceneObject& model = parent->GetScene().Instantiate(*original, parent);
        holder.gunObject = model.Handle();
        if (Gun* behaviour = model.GetBehaviour<Gun>()) {
            holder.gun = HandleOf(*behaviour);
            holder.bulletSpawnPoint = behaviour->bulletSpawnPoint;
        }
        if (MonoEntity* mono = model.GetBehaviour<MonoEntity>()) {
            holder.gunMonoEntity = HandleOf(*mono);
            // Bound now only when the model's entity already exists; else
            // by the first swing.
            auto& damages = _world->GetPool<DamageComp>();
            if (mono->Alive() && damages.Has(mono->Entity())) {
                DamageComp& damage = damages.Get(mono->Entity());
                damage.gunConfig = ref;
                damage.dealerEntity = _world->PackEntity(e);
            }
        }
    }

    // Full amounts come first and stored ones replace them for the player. With a clip of 30 and
    // 90 in reserve, a gun put away at 12 and 60 comes back at 12 and 60; one never held before
    // starts at 30 and 90. Other holders get full amounts with every load.
    holder.inClip = gun.gunClipSize;
    holder.inAmmo = gun.gunAmmoSize;
    if (isPlayer) {
        if (_player && holder.gunConfig)
            if (auto it = _player->GunDatas.find(holder.gunConfig.get()); it != _player->GunDatas.end()) {
                holder.inClip = it->second.inClip;
                holder.inAmmo = it->second.inAmmo;
            }
        _bus->NewEventSingleton<GunDataUpdatedEvent>().GunConfig = holder.gunConfig;
    }

    if (RadiusRenderer* ring = holder.radiusRenderer.Get()) ring->SetRadius(gun.attackRadius);
}

// With RefillAll every stored weapon is filled; otherwise only the one in hand. A weapon without
// an entry needs none, since LoadGun gives it full amounts anyway.
void LoadGunSystem::Refill() {
    const bool all = _bus->GetEventBodySingleton<RefillAmmoEvent>().RefillAll;
    if (all && _player)
        for (auto& [config, data] : _player->GunDatas) {
            data.inClip = config->gunClipSize;
            data.inAmmo = config->gunAmmoSize;
        }
    auto& holders = _world->GetPool<GunHolderComp>();
    for (Entity p : *_playerHolders) {
        GunHolderComp& holder = holders.Get(p);
        const GunConfig& gun = HeldGun(holder);
        holder.inClip = gun.gunClipSize;
        holder.inAmmo = gun.gunAmmoSize;
        // The stored entry is brought in line with the holder here; with RefillAll the loop above
        // has already done so.
        if (!all && _player && holder.gunConfig)
            if (auto it = _player->GunDatas.find(holder.gunConfig.get()); it != _player->GunDatas.end())
                it->second = {holder.inClip, holder.inAmmo};
        _bus->NewEventSingleton<GunDataUpdatedEvent>().GunConfig = holder.gunConfig;
        break; // the first player only
    }
}

} // namespace Kestrine
