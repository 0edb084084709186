/*
 * Turns damage events into panic or hostility, then counts down the hostility that earlier hits
 * left. Run hands living dealer and taker pairs to Answer, which either adds a panic request and
 * stops, or calls AddHostility for the victim and, on a rallying side, for its gun holders.
 * Hostility is kept in two places that must agree: the holder's autoAttackFractions and the sides
 * listed in ResetAgroComp, which tell Run what to take out again.
 */
#include "characters/damage/DamageAgroSystem.h"

#include "characters/damage/DamageComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerService.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/random/IRandom.h"
#include "host/time/Time.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void DamageAgroSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _resets = &systems.GetFilter<Inc<GunHolderComp, ResetAgroComp>>();
    _members = &systems.GetFilter<Inc<GunHolderComp, FractionComp>>();
    _config = &systems.Get<GameConfig>();
    _bus = &systems.Get<EventBus>();
    _player = systems.TryGet<PlayerService>();
    _random = &systems.Get<Host::IRandom>();
    _time = &systems.Get<Host::Time>();
}

void DamageAgroSystem::Run(Host::Ecs::Systems&) {
    Host::Ecs::Pool<DamageEvent>* events = nullptr;
    for (Entity e : _bus->GetEventBodies(events)) {
        const DamageEvent& event = events->Get(e);
        if (_world->IsEntityAlive(event.dealerId) && _world->IsEntityAlive(event.takerId))
            Answer(event.dealerId, event.takerId);
    }

    // The hits are answered first, so one that lands in the frame a hostility would run out renews
    // its time before this countdown.
    const float dt = _time->DeltaTime();
    auto& holders = _world->GetPool<GunHolderComp>();
    auto& resets = _world->GetPool<ResetAgroComp>();
    for (Entity e : *_resets) {
        ResetAgroComp& reset = resets.Get(e);
        reset.Time -= dt;
        if (reset.Time > 0) continue;
        GunHolderComp& holder = holders.Get(e);
        // Sides in alwaysAttackSet stay, as they are not hostile merely because of a hit. The list
        // has to be read before Del drops the record.
        if (holder.autoAttackFractions)
            for (Fraction f : reset.Fractions)
                if (!Contains(holder.alwaysAttackSet, f)) Erase(*holder.autoAttackFractions, f);
        resets.Del(e);
    }
}

void DamageAgroSystem::Answer(Entity dealer, Entity taker) {
    auto& fractions = _world->GetPool<FractionComp>();
    if (!fractions.Has(dealer) || !fractions.Has(taker)) return;
    const Fraction dealerSide = fractions.Get(dealer).fraction;
    const Fraction takerSide = fractions.Get(taker).fraction;
    if (dealerSide == takerSide) return;

    auto& players = _world->GetPool<PlayerComp>();
    auto& humans = _world->GetPool<HumanComp>();
    const bool byPlayer = players.Has(dealer);
    float chance = 0;
    if (byPlayer && humans.Has(taker)) {
        const int level = _player ? _player->PlayerSaveData.Data().level : 0;
        // With a stun probability of 0.3 and a stamina of 0.1 the chance is about 0.2; a stamina
        // above the probability makes it negative.
        chance = _levels.At(_config->playerConfig, level).stunProbability - humans.Get(taker).stamina;
    }
    if (!_world->GetPool<GunHolderComp>().Has(taker)) chance = 1;
    if (_random->Value() < chance) {
        // Panic replaces the fight: the return below skips the hostility, the rally and the chase.
        auto& panics = _world->GetPool<AddPanicComp>();
        AddPanicComp& panic = panics.Has(taker) ? panics.Get(taker) : panics.Add(taker);
        panic.ForceRunAway = true;
        panic.Forced = true;
        return;
    }

    AddHostility(taker, dealerSide);
    // The mask 0x438 has bits 3, 4, 5 and 10 set, so sides with those enum values rally.
    if (Rallies(takerSide))
        for (Entity member : *_members)
            if (member != taker && fractions.Get(member).fraction == takerSide) AddHostility(member, dealerSide);

    auto& follows = _world->GetPool<AgentFollowComp>();
    // A chase already under way keeps its target and settings.
    if (!byPlayer || players.Has(taker) || follows.Has(taker)) return;
    AgentFollowComp& follow = follows.Add(taker);
    follow.FollowEntity = _world->PackEntity(dealer);
    follow.LockInCar = false;
    follow.FollowDistance = 15;
    follow.FollowSpeed = 5;
    follow.StopDistance = 1;
    follow.StuckTimer = 3;
    auto& timers = _world->GetPool<FollowTimerComp>();
    if (!timers.Has(taker)) timers.Add(taker).Time = 3;
}

void DamageAgroSystem::AddHostility(Entity e, Fraction f) {
    auto& holders = _world->GetPool<GunHolderComp>();
    if (holders.Has(e))
        if (auto& set = holders.Get(e).autoAttackFractions) Insert(*set, f);
    auto& resets = _world->GetPool<ResetAgroComp>();
    ResetAgroComp& reset = resets.Has(e) ? resets.Get(e) : resets.Add(e);
    // One timer serves all the listed sides, so a hit by a second side also prolongs the hostility
    // to the first.
    reset.Time = _config->resetAgroTime;
    Insert(reset.Fractions, f);
}

} // namespace Kestrine
