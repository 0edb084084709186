/*
 * Turns short touches into a choice of forced target. Run remembers when a touch began off the UI
 * and, if one ends off the UI soon enough, hands its position to Tap, which casts into the scene
 * through FindTarget and then moves, sets or removes ForceAttackComp. That component is the
 * selection itself: the target marker, the player's follow order and the targetHuman flag are set
 * alongside it. While a BlockForceAttackComp is still running, touches are not read at all.
 */
#include "characters/forceattack/ForceAttackSystem.h"

#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/ColliderMonoEntity.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerComp.h"
#include "core/data/PlayerService.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/camera/Camera.h"
#include "host/input/InputModule.h"
#include "host/kit/OmbrixGameConfig.h"
#include "host/physics/Collider.h"
#include "host/physics/PhysicsScene.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

#include <span>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void ForceAttackSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _blocks = &systems.GetFilter<Inc<BlockForceAttackComp>>();
    _players = &systems.GetFilter<Inc<PlayerComp>>();
    _forced = &systems.GetFilter<Inc<ForceAttackComp>>();
    _time = &systems.Get<Host::Time>();
    _input = systems.TryGet<Host::InputModule>();
    _camera = systems.TryGet<Host::Camera>();
    _physics = systems.TryGet<Host::PhysicsScene>();
    _remote = systems.TryGet<Host::OmbrixGameConfig>();
    _config = &systems.Get<GameConfig>();
    _playerService = systems.TryGet<PlayerService>();
    // The mask is resolved once here. Without a physics scene it stays 0, but FindTarget returns
    // before using it.
    if (_physics) _mask = _physics->World().Layers().GetMask({"NPC", "Traffic"});
}

void ForceAttackSystem::Run(Host::Ecs::Systems&) {
    // With no forced target left (released, killed, out of reach) the
    // player's bullets hurt cars again.
    if (_playerService && _forced->GetEntitiesCount() == 0) _playerService->targetHuman = false;
    // Blocked() must come first because the call also ages the blocks; after a failed input test
    // it would be skipped and they would never run out.
    if (Blocked() || !_input) return;

    const Host::Input& input = _input->Input();
    for (const Host::Touch& touch : input.Touches())
        if (touch.phase == Host::TouchPhase::Began && !input.IsPointerOverUI(touch.position)) {
            _pressed = true;
            _pressedAt = _time->TimeSinceStart();
        }
    if (!_pressed) return;
    // The limit is checked before the Ended touches, so a release that comes too late is dropped.
    // A touch that begins and ends within one frame still counts, since its age is zero.
    if (_time->TimeSinceStart() - _pressedAt > kTapTime) {
        _pressed = false;
        return;
    }
    for (const Host::Touch& touch : input.Touches())
        if (touch.phase == Host::TouchPhase::Ended && !input.IsPointerOverUI(touch.position)) {
            _pressed = false;
            Tap(touch.position);
        }
}

// The weapon window's blocks run out in real time, one after another.
bool ForceAttackSystem::Blocked() {
    auto& blocks = _world->GetPool<BlockForceAttackComp>();
    const float dt = _time->UnscaledDeltaTime();
    for (Entity e : *_blocks) {
        BlockForceAttackComp& block = blocks.Get(e);
        block.Time -= dt;
        // Returning at the first block with time left keeps the later ones from ageing in this
        // frame. Two blocks of 1 second thus hold for about 2 seconds, not 1.
        if (block.Time > 0) return true;
        blocks.Del(e);
    }
    return false;
}

void ForceAttackSystem::Tap(Host::Vector2 screen) {
    Entity player = 0;
    bool hasPlayer = false;
    for (Entity e : *_players) {
        player = e;
        hasPlayer = true;
        break;
    }
    // A player in a car or out of battle mode cannot pick targets. With no player entity at all
    // the tap goes on, only without the follow order.
    if (hasPlayer && (_world->GetPool<InCarComp>().Has(player) || !_world->GetPool<BattleModeComp>().Has(player)))
        return;
    Entity target = 0;
    // A tap that hits nothing suitable leaves the present target as it is.
    if (!FindTarget(screen, target)) return;
    ++_taps;
    auto& forced = _world->GetPool<ForceAttackComp>();
    if (forced.Has(target)) {
        Release(target);
        return;
    }
    // Clearing the others before the new one is added keeps at most one target forced by taps.
    for (Entity e : *_forced) Release(e);
    if (hasPlayer && _remote && _remote->goToAttackTargetEnabled == 1) {
        auto& follows = _world->GetPool<AgentFollowComp>();
        // An existing follow order is reused and overwritten, as the player may already be
        // following an earlier target.
        AgentFollowComp& follow = follows.Has(player) ? follows.Get(player) : follows.Add(player);
        follow.FollowEntity = _world->PackEntity(target);
        follow.LockInCar = false;
        follow.FollowSpeed = 5;
        follow.StopDistance = 3;
        follow.FollowDistance = 100;
        follow.StuckTimer = 3;
    }
    if (_playerService) _playerService->targetHuman = _world->GetPool<HumanComp>().Has(target);
    forced.Add(target);
    auto& marks = _world->GetPool<TargetMarkComp>();
    if (!marks.Has(target)) return;
    const TargetMarkComp& mark = marks.Get(target);
    if (Host::SceneObject* markObject = mark.markObject.Get()) {
        markObject->SetActive(true);
        for (const Host::MessageBinding& call : mark.activateMark)
            if (Host::SceneObject* receiver = call.target.Get()) receiver->SendMessage(call.message);
    }
}

// The first hit along the sweep, nearest first, that may be attacked.
bool ForceAttackSystem::FindTarget(Host::Vector2 screen, Entity& target) {
    if (!_camera || !_physics) return false;
    const Host::Ray ray = _camera->ScreenPointToRay(screen);
    // A sphere rather than a thin ray lets a tap slightly beside a target still count. The result
    // goes into the fixed _hits buffer, so no more than kMaxHits colliders are considered per tap.
    const int count = _physics->World().SphereCastNonAlloc(ray.origin, _config->targetClickRadius, ray.direction, _hits,
                                                           Host::PhysicsWorld::kInfinity, _mask);
    const bool skipCars = _remote && _remote->ignoreCarAttack == 1;
    auto& attackables = _world->GetPool<AttackableComp>();
    auto& dead = _world->GetPool<DeadComp>();
    auto& cars = _world->GetPool<CarComp>();
    for (const Host::RaycastHit& hit : std::span(_hits).first(static_cast<size_t>(count))) {
        const Host::Collider* collider = _physics->GetCollider(hit.collider);
        // An unsuitable hit is skipped and does not end the search, so a dead or protected
        // character in front does not shield the one behind it.
        if (!collider || collider->IsTrigger()) continue;
        const ColliderMonoEntity* link = collider->Object().GetBehaviour<ColliderMonoEntity>();
        if (!link || !MonoEntityExtensions::IsValid(link->monoEntity)) continue;
        const Entity e = link->monoEntity.Get()->Entity();
        if (!attackables.Has(e) || attackables.Get(e).disableForceAttack || dead.Has(e)) continue;
        if (skipCars && cars.Has(e)) continue;
        target = e;
        return true;
    }
    return false;
}

void ForceAttackSystem::Release(Entity e) {
    _world->GetPool<ForceAttackComp>().Del(e);
    auto& marks = _world->GetPool<TargetMarkComp>();
    if (marks.Has(e))
        if (Host::SceneObject* markObject = marks.Get(e).markObject.Get()) markObject->SetActive(false);
}

} // namespace Kestrine
