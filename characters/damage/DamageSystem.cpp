/*
 * Applies the frame's trigger contacts as damage. Run first lets Scale adjust new damage records,
 * then filters the contacts and passes the valid ones to Hit, which changes armor and health and
 * leaves requests and events for other systems. Scaling has to come first, because Hit uses the
 * damage value as it stands. The DestroyComp that Hit puts on a spent record is what Run checks to
 * refuse its later contacts in the same loop.
 */
#include "characters/damage/DamageSystem.h"

#include "characters/damage/DamageComps.h"
#include "characters/health/HealthComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerService.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/physics/PhysicsEventComps.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/audio/AudioReferences.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void DamageSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _disabled = &systems.GetFilter<Inc<DisableDamageSystemsComp>>();
    _unscaled = &systems.GetFilter<Inc<DamageComp>, Exc<DamageScaledComp>>();
    _contacts = &systems.GetFilter<Inc<OnTriggerEnterEvent>>();
    _players = &systems.GetFilter<Inc<PlayerComp>>();
    _seatedPlayers = &systems.GetFilter<Inc<PlayerComp, InCarComp>>();
    _config = &systems.Get<GameConfig>();
    _bus = &systems.Get<EventBus>();
    _player = systems.TryGet<PlayerService>();
}

// Multiplies the damage of records whose dealer is not a player by the level's npcDamageMult, once
// for each record. DamageScaledComp takes a record out of the filter: a damage of 10 with a
// multiplier of 1.5 becomes 15, and without the mark it would grow again next frame. Records of
// players get the mark too, with their damage unchanged. Without a PlayerService level 0 is used.
void DamageSystem::Scale() {
    auto& damages = _world->GetPool<DamageComp>();
    auto& scaled = _world->GetPool<DamageScaledComp>();
    auto& players = _world->GetPool<PlayerComp>();
    const int level = _player ? _player->PlayerSaveData.Data().level : 0;
    for (Entity e : *_unscaled) {
        DamageComp& damage = damages.Get(e);
        Entity dealer = 0;
        // Run needs the same dealer to resolve before it calls Hit, so a record left unscaled here
        // does not hit with its raw damage.
        if (!_world->Unpack(damage.dealerEntity, dealer)) continue; // tried again next frame
        if (!players.Has(dealer)) damage.damage *= _levels.At(_config->playerConfig, level).npcDamageMult;
        scaled.Add(e);
    }
}

void DamageSystem::Run(Host::Ecs::Systems&) {
    // This also puts off scaling; records made meanwhile are still unmarked and get scaled once
    // the block is gone.
    if (_disabled->GetEntitiesCount() > 0) return;
    Scale();
    auto& contacts = _world->GetPool<OnTriggerEnterEvent>();
    auto& damages = _world->GetPool<DamageComp>();
    auto& health = _world->GetPool<HealthComp>();
    auto& destroys = _world->GetPool<DestroyComp>();
    auto& seated = _world->GetPool<InCarComp>();
    auto& players = _world->GetPool<PlayerComp>();
    auto& cars = _world->GetPool<CarComp>();
    for (Entity c : *_contacts) {
        const OnTriggerEnterEvent& contact = contacts.Get(c);
        const MonoEntity* senderLink = contact.SenderMonoEntity.Get();
        const MonoEntity* takerLink = contact.ColliderMonoEntity.Get();
        // Either link may be missing or may outlive its entity, so both are checked before their
        // entity ids are used on the pools.
        if (!senderLink || !takerLink || !senderLink->Alive() || !takerLink->Alive()) continue;
        const Entity sender = senderLink->Entity();
        const Entity taker = takerLink->Entity();
        // The roles are fixed: the sender has to carry the damage and the collider the health. A
        // contact reported the other way round does nothing.
        if (!damages.Has(sender) || !health.Has(taker)) continue;
        const DamageComp& damage = damages.Get(sender);
        // A record that ends at its first hit has had it.
        if (damage.removeOnDamage && destroys.Has(sender)) continue;
        Entity dealer = 0;
        // Drops hits whose dealer no longer exists, hits on the dealer himself and hits on anybody
        // seated in a car.
        if (!_world->Unpack(damage.dealerEntity, dealer) || dealer == taker || seated.Has(taker)) continue;
        // While targetHuman is set, the player's hits leave cars unharmed.
        if (_player && _player->targetHuman && players.Has(dealer) && cars.Has(taker)) continue;
        Hit(sender, taker, dealer, *takerLink);
    }
}

// Asks for the health bar, or sets ShowTime of a request already there back to 0, so that repeated
// hits share one component.
void DamageSystem::ShowBar(Entity e) {
    auto& updates = _world->GetPool<HpBarUpdateComp>();
    if (updates.Has(e))
        updates.Get(e).ShowTime = 0;
    else
        updates.Add(e);
}

// Carries out one hit that Run has accepted. The request components are looked up before they are
// added because several contacts in one frame may strike the same victim.
void DamageSystem::Hit(Entity sender, Entity taker, Entity dealer, const MonoEntity& link) {
    const DamageComp& damage = _world->GetPool<DamageComp>().Get(sender);
    const float d = damage.damage;
    auto& armors = _world->GetPool<ArmorComp>();
    float healthPart = d;
    if (armors.Has(taker)) {
        ArmorComp& armor = armors.Get(taker);
        armor.value -= d;
        healthPart = armor.value >= 0 ? 0.0f : -armor.value;
    }
    auto& players = _world->GetPool<PlayerComp>();
    const bool takerIsPlayer = players.Has(taker);
    // A hit that armor takes in full leaves health and bar alone, yet the steps after this block
    // still run for it.
    if (healthPart > 0) {
        _world->GetPool<HealthComp>().Get(taker).health -= healthPart;
        if (_world->GetPool<HpBarComp>().Has(taker)) {
            if (_world->GetPool<CarComp>().Has(taker)) {
                auto& seats = _world->GetPool<InCarComp>();
                // A car's bar is requested only when a seated player's packed car resolves to this
                // very car; hits on other cars show none.
                for (Entity p : *_seatedPlayers) {
                    Entity car = 0;
                    if (_world->Unpack(seats.Get(p).PackedCarEntity, car) && car == taker) ShowBar(taker);
                }
            } else if (takerIsPlayer) {
                ShowBar(taker);
            }
        }
    }
    auto& lasts = _world->GetPool<LastDamageComp>();
    LastDamageComp& last = lasts.Has(taker) ? lasts.Get(taker) : lasts.Add(taker);

    Host::Vector3 direction(0.0f);
    auto& objects = _world->GetPool<GameObjectComp>();
    const Host::SceneObject* dealerObject = objects.Has(dealer) ? objects.Get(dealer).Transform.Get() : nullptr;
    // The hit record, DamageEvent, number and effect need a dealer with a GameObjectComp. The
    // regeneration pause, the impulse and the removal of the record further down do not.
    if (objects.Has(dealer)) {
        const Host::Vector3 at = link.GetTransform().Position();
        if (dealerObject) {
            const Host::Vector3 from = dealerObject->GetTransform().Position();
            const float distance = Host::Distance(from, at);
            // Skips the division when the two stand at practically the same point, leaving the
            // direction zero. With the dealer at the origin and the victim at (3, 0, 4) the
            // distance is 5 and the direction (0.6, 0, 0.8).
            if (distance > 0.00001f) direction = (at - from) / distance;
        }
        last.Damage = d;
        last.GunConfig = damage.gunConfig;
        last.Direction = direction;
        last.Reason = EDamageReasonType::Weapon;
        last.DealerEntity = _world->PackEntity(dealer);
        DamageEvent& event = _bus->NewEvent<DamageEvent>();
        event.dealerId = dealer;
        event.takerId = taker;
        event.damage = d;
        auto& numbers = _world->GetPool<DamageNumberSpawnComp>();
        // While a number request is pending, a further hit neither replaces it nor adds to it, so
        // the first hit's damage is shown.
        if (!numbers.Has(taker)) numbers.Add(taker).Damage = d;
        auto& effects = _world->GetPool<PlayDamageEffectComp>();
        if (!effects.Has(taker)) effects.Add(taker).point = at;
        // An NPC cries out; guns carry no gun-type switch yet, so none is set.
        if (!takerIsPlayer && _world->GetPool<HumanComp>().Has(taker))
            link.Object().SendMessage("PlayDamagedSound", Host::SwitchReference{});
    }
    if (takerIsPlayer) {
        _bus->NewEventSingleton<HealthChangeEvent>();
        // Outside battle mode a hit makes the player select the default gun, overwriting a
        // selection that is still pending.
        if (!_world->GetPool<BattleModeComp>().Has(taker)) {
            auto& select = _world->GetPool<SelectGunComp>();
            (select.Has(taker) ? select.Get(taker) : select.Add(taker)).GunConfig =
                _config->playerConfig.defaultGunConfig;
        }
    }
    auto& blocks = _world->GetPool<BlockHealthRegenComp>();
    (blocks.Has(taker) ? blocks.Get(taker) : blocks.Add(taker)).Time = _config->blockHealthRegenTime;
    // The latest hit replaces a pending impulse instead of adding to it. Height is dropped without
    // stretching the rest, so a steep shot pushes less: direction (0.6, 0, 0.8) with a force of 10
    // gives (6, 0, 8).
    auto& impacts = _world->GetPool<ImpactComp>();
    (impacts.Has(taker) ? impacts.Get(taker) : impacts.Add(taker)).Force =
        Host::Vector3(direction.x * _config->bulletImpactForce, 0.0f, direction.z * _config->bulletImpactForce);
    if (damage.removeOnDamage) {
        auto& destroys = _world->GetPool<DestroyComp>();
        if (!destroys.Has(sender)) destroys.Add(sender);
    }
}

} // namespace Kestrine
