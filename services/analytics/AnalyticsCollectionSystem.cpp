/*
 * Init caches the world, the tracker and one filter per kind of mark; Run then goes through the
 * kinds in turn, reads what a mark carries and deletes it. Marks are deleted even when there is no
 * tracker, so they do not pile up. Destroyed cars and kills count only if Dealer resolves the
 * victim's last damage to the player entity that Run looked up at its start.
 */
#include "services/analytics/AnalyticsCollectionSystem.h"

#include "characters/damage/DamageComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/analytics/AnalyticsComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/data/PlayerComp.h"
#include "host/ecs/World.h"
#include "host/scene/SceneObject.h"
#include "services/AnalyticsTracker.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

namespace {
constexpr Entity kNone = -1;
}

void AnalyticsCollectionSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _tracker = systems.TryGet<AnalyticsTracker>();
    _players = &systems.GetFilter<Inc<PlayerComp>>();
    _robs = &systems.GetFilter<Inc<RobAnalyticsComp>>();
    _weapons = &systems.GetFilter<Inc<WeaponSelectionAnalyticsComp>>();
    _carDestructions = &systems.GetFilter<Inc<CarDestructionAnalyticsComp>>();
    _thefts = &systems.GetFilter<Inc<TheftAnalyticsComp>>();
    _killed = &systems.GetFilter<Inc<DeadComp, LastDamageComp, DeathAnalyticsComp, GameObjectComp>>();
}

// Gives -1 both when the victim has no recorded damage and when the stored reference no longer
// unpacks to an entity, so callers can't tell the two apart.
Entity AnalyticsCollectionSystem::Dealer(Entity victim) const {
    auto& last = _world->GetPool<LastDamageComp>();
    if (!last.Has(victim)) return kNone;
    Entity dealer = kNone;
    return _world->Unpack(last.Get(victim).DealerEntity, dealer) ? dealer : kNone;
}

void AnalyticsCollectionSystem::Run(Host::Ecs::Systems&) {
    // With no player nothing counts as the player's doing (not entity 0).
    const Entity player = _players->GetEntitiesCount() > 0 ? *_players->begin() : kNone;

    auto& weapons = _world->GetPool<WeaponSelectionAnalyticsComp>();
    for (Entity e : *_weapons) {
        if (_tracker) _tracker->TrackWeapon(weapons.Get(e).Name.c_str());
        weapons.Del(e);
    }
    auto& thefts = _world->GetPool<TheftAnalyticsComp>();
    for (Entity e : *_thefts) {
        if (_tracker) _tracker->TrackCarTheft();
        thefts.Del(e);
    }
    auto& robs = _world->GetPool<RobAnalyticsComp>();
    for (Entity e : *_robs) {
        if (_tracker) _tracker->TrackObjectRob();
        robs.Del(e);
    }
    auto& destructions = _world->GetPool<CarDestructionAnalyticsComp>();
    for (Entity e : *_carDestructions) {
        // The test against kNone matters: with no player and no known dealer both sides would be
        // -1, and the destruction would count as the player's.
        if (_tracker && player != kNone && Dealer(e) == player) _tracker->TrackCarDestruction();
        destructions.Del(e);
    }

    auto& deaths = _world->GetPool<DeathAnalyticsComp>();
    auto& last = _world->GetPool<LastDamageComp>();
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& police = _world->GetPool<PoliceUnitComp>();
    // The filter requires the damage and object components too, so the Get calls below need no Has
    // check.
    for (Entity e : *_killed) {
        const Entity dealer = Dealer(e);
        // Tested before the kill branch, so a player who dealt the last damage to himself counts
        // as a death and not as a kill.
        if (e == player) {
            EDamageReasonType reason = last.Get(e).Reason;
            // Only weapon damage becomes Police; a police unit that kills in another way keeps the
            // recorded reason. The change is made to a local copy, not to the component.
            if (reason == EDamageReasonType::Weapon && dealer != kNone && police.Has(dealer))
                reason = EDamageReasonType::Police;
            Host::Vector3 position{0.0f};
            // If the object is already gone, the death is still reported, at the initial zero
            // position.
            if (Host::SceneObject* object = objects.Get(e).Transform.Get())
                position = object->GetTransform().Position();
            if (_tracker) _tracker->TrackPlayerDeath(position.x, position.z, static_cast<int>(reason));
        } else if (_tracker && player != kNone && dealer == player) {
            _tracker->TrackKill();
        }
        deaths.Del(e);
    }
}

} // namespace Kestrine
