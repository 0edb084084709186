/*
 * Turns each holder's list of candidates into one chosen target, kept in the list itself as
 * HasTarget and Entity. Run drops empty lists and calls Select for the others; Select calls Chase
 * when nothing was in reach and the holder uses its detect radius, and Mark when the holder is the
 * player. Mark must come after the choice, since it reads HasTarget and Entity. Chase does not
 * choose a target: it only fills an AgentFollowComp, and a later Run may choose the candidate once
 * it is within the gun's radius.
 */
#include "characters/targets/AttackTargetSelectSystem.h"

#include "characters/attack/AttackComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "characters/targets/TargetComps.h"
#include "characters/targets/TargetHelpers.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void AttackTargetSelectSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _disabled = &systems.GetFilter<Inc<DisableAttackSystemComp>>();
    _lists = &systems.GetFilter<Inc<AttackTargetsComp>>();
    _holders = &systems.GetFilter<Inc<AttackTargetsComp, GunHolderComp>>();
    _config = &systems.Get<GameConfig>();
}

void AttackTargetSelectSystem::Run(Host::Ecs::Systems&) {
    auto& lists = _world->GetPool<AttackTargetsComp>();
    // One entity with DisableAttackSystemComp stops selection for every holder. The candidates
    // stay listed, so choosing resumes from the same lists once no such entity is left.
    if (_disabled->GetEntitiesCount() > 0) {
        for (Entity e : *_lists) lists.Get(e).HasTarget = false;
        return;
    }
    for (Entity e : *_holders) {
        if (lists.Get(e).Targets.empty()) {
            // HasTarget and Entity go with the component, so a holder without candidates cannot
            // keep an old choice.
            lists.Del(e);
            continue;
        }
        Select(e);
    }
}

namespace {

const Host::SceneObject* ObjectOf(Host::Ecs::World& world, Entity e) {
    auto& objects = world.GetPool<GameObjectComp>();
    return objects.Has(e) ? objects.Get(e).Transform.Get() : nullptr;
}

} // namespace

void AttackTargetSelectSystem::Select(Entity e) {
    AttackTargetsComp& list = _world->GetPool<AttackTargetsComp>().Get(e);
    const GunHolderComp& holder = _world->GetPool<GunHolderComp>().Get(e);
    auto& priorities = _world->GetPool<AttackPriorityComp>();
    const Host::SceneObject* self = ObjectOf(*_world, e);
    const float radius = HeldGun(holder).attackRadius;
    list.HasTarget = false;
    // Starting at -1 lets the default priority 0 be chosen while a negative one never passes the
    // test below.
    int best = -1;
    for (const Host::Ecs::PackedEntity& packed : list.Targets) {
        Entity candidate = 0;
        if (!_world->Unpack(packed, candidate)) continue;
        const int priority = priorities.Has(candidate) ? priorities.Get(candidate).priority : 0;
        // Equal priorities fail too, so the first listed wins: with 0, 2, 2 all in reach, the
        // first 2 replaces the 0 and the second 2 is skipped.
        if (priority <= best) continue;
        const Host::SceneObject* other = ObjectOf(*_world, candidate);
        // The distance is tested before best is raised, so a priority 5 candidate out of reach
        // does not block a priority 1 candidate within it.
        if (!self || !other ||
            GroundDistance(self->GetTransform().Position(), other->GetTransform().Position()) > radius)
            continue;
        list.Entity = packed;
        list.HasTarget = true;
        auto& inBattle = _world->GetPool<InBattleComp>();
        if (!inBattle.Has(e)) inBattle.Add(e);
        best = priority;
    }
    if (holder.useDetectRadius && !list.HasTarget) Chase(e);
    if (_world->GetPool<PlayerComp>().Has(e)) {
        // This does not depend on HasTarget: a nonempty list is enough for the bare-handed player
        // to request the default gun, even with every candidate out of reach.
        if (_config->playerConfig.bareHandsBattleMode && HeldGun(holder).category == GunCategory::None) {
            auto& selects = _world->GetPool<SelectGunComp>();
            (selects.Has(e) ? selects.Get(e) : selects.Add(e)).GunConfig = _config->playerConfig.defaultGunConfig;
        }
        Mark(e);
    }
}

void AttackTargetSelectSystem::Chase(Entity e) {
    const AttackTargetsComp& list = _world->GetPool<AttackTargetsComp>().Get(e);
    const GunHolderComp& holder = _world->GetPool<GunHolderComp>().Get(e);
    const Host::SceneObject* self = ObjectOf(*_world, e);
    if (!self) return;
    Entity nearest = 0;
    bool found = false;
    // The detect radius is the starting bound, so a candidate beyond it is never followed: with a
    // radius of 10, distances 12, 7, 7 skip the first and end on the third.
    float nearestDistance = holder.detectRadius;
    for (const Host::Ecs::PackedEntity& packed : list.Targets) {
        Entity candidate = 0;
        if (!_world->Unpack(packed, candidate)) continue;
        const Host::SceneObject* other = ObjectOf(*_world, candidate);
        if (!other) continue;
        const float distance = GroundDistance(self->GetTransform().Position(), other->GetTransform().Position());
        if (distance > nearestDistance) continue; // a later one at the same distance wins
        nearest = candidate;
        nearestDistance = distance;
        found = true;
    }
    if (!found) return;
    auto& follows = _world->GetPool<AgentFollowComp>();
    // A follow already present is reused and all the fields set below are overwritten, so the
    // chase replaces whatever the holder was following.
    AgentFollowComp& follow = follows.Has(e) ? follows.Get(e) : follows.Add(e);
    follow.FollowEntity = _world->PackEntity(nearest);
    follow.LockInCar = false;
    follow.FollowSpeed = 5;
    follow.StopDistance = 1;
    follow.FollowDistance = 50;
    follow.StuckTimer = 3;
}

void AttackTargetSelectSystem::Mark(Entity e) {
    const AttackTargetsComp& list = _world->GetPool<AttackTargetsComp>().Get(e);
    auto& marks = _world->GetPool<TargetMarkComp>();
    for (const Host::Ecs::PackedEntity& packed : list.Targets) {
        Entity candidate = 0;
        if (!_world->Unpack(packed, candidate) || !marks.Has(candidate)) continue;
        const TargetMarkComp& mark = marks.Get(candidate);
        // HasTarget is checked as well because Entity keeps its previous value when a selection
        // finds nothing; without it the old target would stay marked.
        const bool chosen = list.HasTarget && packed == list.Entity;
        Host::SceneObject* markObject = mark.markObject.Get();
        if (chosen) {
            if (mark.hasPossibleMark)
                if (Host::SceneObject* possible = mark.possibleMarkObject.Get()) possible->SetActive(false);
            // The messages go out only while the mark is still inactive, so they are sent when a
            // candidate becomes the chosen one and not again on each run. They must precede the
            // SetActive below, which ends that state.
            if (markObject && !markObject->ActiveSelf())
                for (const Host::MessageBinding& call : mark.activateMark)
                    if (Host::SceneObject* target = call.target.Get()) target->SendMessage(call.message);
        }
        // The state is read again because a message may already have switched the mark on;
        // candidates that were not chosen are switched off here.
        if (markObject && markObject->ActiveSelf() != chosen) markObject->SetActive(chosen);
    }
}

} // namespace Kestrine
