/*
 * Each run first settles which gun holders may look for targets, switching their attack rings and
 * detection spheres to match, then walks the trigger contacts once and passes the eligible ones to
 * Examine. The target lists live in components and carry over between frames, while _examining and
 * _listedTargets are rebuilt every run to gate contacts and keep duplicates out. Entity look-ups
 * and candidate facts are cached for one walk, since the same behaviour can appear in many
 * contacts. BlockMovement comes last because it reads the lists the walk has just changed. Init
 * must come before the first Run, as it sets the pointers everything else uses.
 */
#include "characters/targets/AttackTargetDetectSystem.h"

#include "characters/health/HealthComps.h"
#include "characters/movement/MovementComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "characters/targets/TargetHelpers.h"
#include "core/behaviours/RadiusRenderer.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/physics/PhysicsEventComps.h"
#include "core/spawn/SpawnComps.h"
#include "host/camera/Camera.h"
#include "host/kit/OmbrixGameConfig.h"
#include "host/physics/SphereCollider.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

#include <limits>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void AttackTargetDetectSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _holders = &systems.GetFilter<Inc<GunHolderComp, FractionComp>>();
    _stays = &systems.GetFilter<Inc<OnTriggerStayEvent>>();
    _listed = &systems.GetFilter<Inc<AttackTargetsComp>>();
    _blocks = &systems.GetFilter<Inc<BlockMovementComp>>();
    _config = &systems.Get<GameConfig>();
    // The remote config and the camera may be absent: without the first no car is ignored, and
    // without the second everything counts as on screen.
    _remote = systems.TryGet<Host::OmbrixGameConfig>();
    _camera = systems.TryGet<Host::Camera>();
    _time = &systems.Get<Host::Time>();
    _holderPool = &_world->GetPool<GunHolderComp>();
    _players = &_world->GetPool<PlayerComp>();
    _lists = &_world->GetPool<AttackTargetsComp>();
    _forced = &_world->GetPool<ForceAttackComp>();
    _barUpdates = &_world->GetPool<HpBarUpdateComp>();
}

// With a camera present, an entity that has no scene object counts as off screen. The viewport
// edges are inclusive: x = 1.0 is still on screen, x = 1.01 is not.
bool AttackTargetDetectSystem::OnScreen(Entity e) const {
    if (!_camera) return true; // nothing to be off the screen of
    auto& objects = _world->GetPool<GameObjectComp>();
    if (!objects.Has(e)) return false;
    const Host::SceneObject* object = objects.Get(e).Transform.Get();
    if (!object) return false;
    const Host::Vector3 at = _camera->WorldToViewportPoint(object->GetTransform().Position());
    return at.x >= 0 && at.x <= 1 && at.y >= 0 && at.y <= 1;
}

void AttackTargetDetectSystem::Run(Host::Ecs::Systems&) {
    auto& holders = _world->GetPool<GunHolderComp>();
    auto& targets = _world->GetPool<AttackTargetsComp>();
    auto& battles = _world->GetPool<BattleModeComp>();
    auto& players = _world->GetPool<PlayerComp>();
    auto& sleeps = _world->GetPool<SleepComp>();
    auto& seated = _world->GetPool<InCarComp>();
    // Emptying the vector makes the later resize fill it with zeros, so a holder not marked again
    // this frame examines nothing.
    _examining.clear();
    _listedTargets.Clear();
    for (Entity e : *_holders) {
        GunHolderComp& holder = holders.Get(e);
        const bool isPlayer = players.Has(e);
        const bool onScreen = OnScreen(e);
        bool active = false, bareHanded = false;
        // An off-screen holder loses its whole list but keeps the component. It also stays
        // inactive, so its sphere is switched off below.
        if (!onScreen) {
            if (targets.Has(e)) targets.Get(e).Targets.clear();
        } else {
            active = battles.Has(e);
            // The player may detect targets without battle mode when the config allows bare hands;
            // bareHanded is kept apart so that the ring stays hidden in that case.
            if (!active && isPlayer && _config->playerConfig.bareHandsBattleMode) active = bareHanded = true;
        }
        const bool asleep = sleeps.Has(e), inCar = seated.Has(e);
        if (RadiusRenderer* ring = holder.radiusRenderer.Get()) {
            const bool shown = isPlayer && !inCar && !asleep && active && !bareHanded && _config->showAttackRadius;
            if (ring->Object().ActiveSelf() != shown) ring->Object().SetActive(shown);
        }
        // Being in a car does not switch the sphere off, only sleep or inactivity does; a seated
        // holder's contacts are ignored because it is not marked in _examining.
        if (Host::SphereCollider* sphere = holder.sphereCollider.Get()) {
            const bool enabled = active && !asleep;
            if (sphere->Enabled() != enabled) sphere->SetEnabled(enabled);
        }
        if (active && !asleep && !inCar) {
            if (_examining.size() <= static_cast<size_t>(e)) _examining.resize(static_cast<size_t>(e) + 1, 0);
            _examining[static_cast<size_t>(e)] = kExamining;
        }
    }

    // One walk over the contacts; each holder sees its own in their order.
    auto& stays = _world->GetPool<OnTriggerStayEvent>();
    // Pointers from the previous run are dropped here, and holder -1 makes the first eligible
    // contact look its holder up afresh.
    _current = Examining{};
    if (++_walk == 0) { // wrapped: old stamps could read as current
        _resolved.assign(_resolved.size(), Resolved{});
        // Zero is reserved for slots never filled, so numbering restarts at 1.
        _walk = 1;
    }
    for (Entity c : *_stays) {
        const OnTriggerStayEvent& stay = stays.Get(c);
        const Resolved* sender = ContactEntity(stay.SenderMonoEntity);
        if (!sender) continue;
        // The id is copied out because the next ContactEntity call may grow _resolved and leave
        // sender dangling.
        const Entity holder = sender->entity;
        if (static_cast<size_t>(holder) >= _examining.size() || !_examining[static_cast<size_t>(holder)]) continue;
        Resolved* other = ContactEntity(stay.ColliderMonoEntity);
        if (!other) continue;
        if (!other->described) {
            other->candidate = Describe(other->entity);
            other->described = true;
        }
        if (!other->candidate.eligible) continue;
        if (holder != _current.holder) {
            // A sphere's contacts come together: its holder's facts are looked up once a run of them.
            _current = Examining{holder, _players->Has(holder), &_holderPool->Get(holder), nullptr};
        }
        Examine(holder, other->entity, other->candidate);
    }

    BlockMovement();
}

// The result points into _resolved and holds only until a later call grows the vector. Failed
// look-ups are cached too, with alive false, so a dead handle is resolved once a walk.
AttackTargetDetectSystem::Resolved*
AttackTargetDetectSystem::ContactEntity(const Host::ComponentHandle<MonoEntity>& handle) {
    // Nothing the walk does removes a behaviour or an entity, so one look-up a walk holds for all its contacts.
    const size_t slot = handle.Index();
    if (slot >= _resolved.size()) _resolved.resize(slot + 1);
    Resolved& resolved = _resolved[slot];
    // A slot index alone does not identify a behaviour: the generation tells a reused slot apart,
    // and the scene tells apart handles with the same index. Any mismatch overwrites the entry and
    // clears its description.
    if (resolved.walk != _walk || resolved.generation != handle.Generation() || resolved.scene != handle.GetScene()) {
        const MonoEntity* mono = handle.Get();
        resolved = Resolved{};
        resolved.walk = _walk;
        resolved.generation = handle.Generation();
        resolved.scene = handle.GetScene();
        resolved.alive = mono && mono->Alive();
        if (resolved.alive) resolved.entity = mono->Entity();
    }
    return resolved.alive ? &resolved : nullptr;
}

// Holds only facts that are the same for all holders. Forced status is left out because Examine
// can remove it during the walk.
AttackTargetDetectSystem::Candidate AttackTargetDetectSystem::Describe(Entity candidate) const {
    Candidate described;
    auto& fractions = _world->GetPool<FractionComp>();
    described.eligible = _world->GetPool<AttackableComp>().Has(candidate) && fractions.Has(candidate) &&
                         !_world->GetPool<DeadComp>().Has(candidate) && !_world->GetPool<CarFireComp>().Has(candidate);
    if (!described.eligible) return described;
    described.fraction = fractions.Get(candidate).fraction;
    described.car = _world->GetPool<CarComp>().Has(candidate);
    described.showsBar = _world->GetPool<HpBarComp>().Has(candidate) && !_players->Has(candidate) && !described.car;
    return described;
}

void AttackTargetDetectSystem::Examine(Entity e, Entity candidate, const Candidate& described) {
    const bool isPlayer = _current.isPlayer;
    const bool ignoreCars = _remote && _remote->ignoreCarAttack == 1;
    if (isPlayer && ignoreCars && described.car) return;

    const GunHolderComp& holder = *_current.gun;
    // Until autoAttackFractions has been built, no side is hostile by itself.
    bool hostile = holder.autoAttackFractions && Contains(*holder.autoAttackFractions, described.fraction);
    auto& forced = *_forced;
    if (isPlayer) {
        // The player's limits are checked before hostility, so marks are hidden on neutral
        // candidates as well. Going off screen leaves ForceAttackComp in place, unlike going out
        // of range.
        if (!OnScreen(candidate)) {
            Drop(e, candidate, true);
            return;
        }
        auto& objects = _world->GetPool<GameObjectComp>();
        const Host::SceneObject* self = objects.Has(e) ? objects.Get(e).Transform.Get() : nullptr;
        const Host::SceneObject* other = objects.Has(candidate) ? objects.Get(candidate).Transform.Get() : nullptr;
        // The limit itself is in range: with an attackRadius of 8, a distance of 8 stays and 8.1
        // is dropped. If either object is missing, the distance is not checked.
        if (self && other &&
            GroundDistance(self->GetTransform().Position(), other->GetTransform().Position()) >
                HeldGun(holder).attackRadius) {
            auto& follows = _world->GetPool<AgentFollowComp>();
            Entity followed = 0;
            // Whoever the player is following is exempt from the range limit. Unpacking the entity
            // keeps a recycled id from passing as the one followed.
            const bool following =
                follows.Has(e) && _world->Unpack(follows.Get(e).FollowEntity, followed) && followed == candidate;
            if (!following) {
                Drop(e, candidate, true);
                if (forced.Has(candidate)) forced.Del(candidate);
                return;
            }
        }
        // This precedes the hostility test so that neutral candidates, which a tap could force,
        // get the mark too.
        auto& marks = _world->GetPool<TargetMarkComp>();
        if (marks.Has(candidate) && !_world->GetPool<AttackableComp>().Get(candidate).disableForceAttack) {
            const TargetMarkComp& mark = marks.Get(candidate);
            if (Host::SceneObject* possible = mark.possibleMarkObject.Get();
                possible && mark.hasPossibleMark && !possible->ActiveSelf())
                possible->SetActive(true);
        }
        hostile = hostile || forced.Has(candidate);
    }
    if (!hostile) return;

    if (described.showsBar) {
        auto& updates = *_barUpdates;
        if (updates.Has(candidate))
            updates.Get(candidate).ShowTime = 0;
        else
            updates.Add(candidate);
    }
    // The component is added only at the first hostile candidate, so a holder that never meets one
    // gets no list here.
    if (!_current.list) _current.list = _lists->Has(e) ? &_lists->Get(e) : &_lists->Add(e);
    AttackTargetsComp& list = *_current.list;
    uint8_t& state = _examining[static_cast<size_t>(e)];
    // The index is seeded once per holder and frame, even if its contacts come in several separate
    // runs.
    if (state != kIndexed) {
        // What the list held before this walk; stale entries never match a living candidate.
        for (const Host::Ecs::PackedEntity& listed : list.Targets)
            if (Entity held = 0; _world->Unpack(listed, held)) _listedTargets.Insert(e, held);
        state = kIndexed;
    }
    // Insert refuses a pair already indexed, which covers both earlier frames and a candidate
    // touching with several colliders. With 7 and 9 listed, contacts 9, 12, 12 give 7, 9, 12.
    if (_listedTargets.Insert(e, candidate)) list.Targets.push_back(_world->PackEntity(candidate));
}

void AttackTargetDetectSystem::Drop(Entity e, Entity candidate, bool hideBar) {
    auto& lists = _world->GetPool<AttackTargetsComp>();
    if (lists.Has(e)) RemoveTarget(*_world, lists.Get(e), candidate);
    // The index must follow the list, or a later contact this frame would be refused as already
    // listed. Before indexing there is nothing to erase, since seeding will read the shortened
    // list.
    if (_examining[static_cast<size_t>(e)] == kIndexed) _listedTargets.Erase(e, candidate);
    HideMarks(*_world, candidate, true);
    if (hideBar) HideBar(*_world, candidate);
}

void AttackTargetDetectSystem::BlockMovement() {
    constexpr float kParked = std::numeric_limits<float>::max(); // a follower parked in a car keeps its block
    auto& lists = _world->GetPool<AttackTargetsComp>();
    auto& blocks = _world->GetPool<BlockMovementComp>();
    for (Entity e : *_listed) {
        const AttackTargetsComp& list = lists.Get(e);
        if (list.Targets.empty() || !list.HasTarget) {
            if (blocks.Has(e)) {
                BlockMovementComp& block = blocks.Get(e);
                // A block already marked is left alone, so its delay is not restarted every frame.
                if (!block.Delete && block.Delay != kParked) {
                    block.Delete = true;
                    block.Delay = 0.25f;
                }
            }
        } else if (!blocks.Has(e)) {
            blocks.Add(e);
        }
    }
    const float dt = _time->DeltaTime();
    // This covers every entity with a block, not just gun holders. A block marked above loses time
    // in the same run: at 0.1 s a frame, 0.25 goes to 0.15, 0.05, then below zero, and it is
    // removed on the third run.
    for (Entity e : *_blocks) {
        BlockMovementComp& block = blocks.Get(e);
        if (!block.Delete) continue;
        block.Delay -= dt;
        if (block.Delay <= 0) blocks.Del(e);
    }
}

} // namespace Kestrine
