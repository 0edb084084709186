/*
 * Checks heights each frame and deals with whatever has dropped too low. Run zeroes the health of
 * non-players, hands players to Fell for a respawn request, and in a second loop marks remaining
 * objects for destruction much further down. Fell asks ResurrectPoint for a place to stand. It
 * runs again each frame while the player is still below, so its requests are added only when
 * absent.
 */
#include "characters/death/UnderworldDeathSystem.h"

#include "characters/damage/DamageComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/data/HealthComp.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/log/Log.h"
#include "host/nav/NavMeshSurface.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void UnderworldDeathSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    // A player being replaced (DestroyComp) is still down there in the frame
    // of his respawn; he must not ask for another.
    _living = &systems.GetFilter<Inc<GameObjectComp, HealthComp>, Exc<DeadComp, DestroyComp>>();
    // DeadComp is not excluded here, so an object killed by the first loop is still destroyed once
    // it has fallen far enough.
    _falling = &systems.GetFilter<Inc<GameObjectComp, HealthComp>, Exc<DestroyComp, CarComp, HumanComp, PlayerComp>>();
    _spawnPoints = &systems.GetFilter<Inc<PlayerSpawnPointComp, GameObjectComp>>();
    _bus = &systems.Get<EventBus>();
}

void UnderworldDeathSystem::Run(Host::Ecs::Systems&) {
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& players = _world->GetPool<PlayerComp>();
    auto& health = _world->GetPool<HealthComp>();
    auto& lasts = _world->GetPool<LastDamageComp>();
    auto& cars = _world->GetPool<CarComp>();
    auto& blocks = _world->GetPool<BlockedCarComp>();
    for (Entity e : *_living) {
        const Host::SceneObject* object = objects.Get(e).Transform.Get();
        // A height of exactly -4.5 still counts as inside the world.
        if (!object || object->GetTransform().Position().y >= KillLevel) continue;
        if (players.Has(e)) {
            Fell(e, *object);
            continue;
        }
        LastDamageComp& last = lasts.Has(e) ? lasts.Get(e) : lasts.Add(e);
        HealthComp& h = health.Get(e);
        // The health has to be read before it is zeroed below: something with 80 left records a
        // damage of 80.
        last.Damage = h.health;
        last.Reason = EDamageReasonType::World;
        h.health = 0;
        if (cars.Has(e)) (blocks.Has(e) ? blocks.Get(e) : blocks.Add(e)).Time = 999;
    }
    auto& destroys = _world->GetPool<DestroyComp>();
    for (Entity e : *_falling) {
        const Host::SceneObject* object = objects.Get(e).Transform.Get();
        if (object && object->GetTransform().Position().y < DestroyLevel) destroys.Add(e);
    }
}

void UnderworldDeathSystem::Fell(Entity player, const Host::SceneObject& object) {
    _bus->NewEventSingleton<LeaveCarEvent>();
    auto& ragdolls = _world->GetPool<ActiveRagDollComp>();
    if (ragdolls.Has(player)) ragdolls.Get(player).Time = 0;
    auto& requests = _world->GetPool<RespawnPlayerComp>();
    // Keeps the delay of a request already made; setting it anew each frame would hold the respawn
    // off for as long as he is below.
    if (!requests.Has(player)) {
        RespawnPlayerComp& request = requests.Add(player);
        request.RespawnType = RespawnType::Resurrect;
        request.Delay = DestroyDelay;
    }
    auto& resurrects = _world->GetPool<ResurrectPosition>();
    Host::Vector3 point(0.0f);
    // The presence test comes first, so the search is skipped once a position is stored. If no
    // point was found, the next frame tries again.
    if (!resurrects.Has(player) && ResurrectPoint(object, point)) resurrects.Add(player).Position = point;
}

bool UnderworldDeathSystem::ResurrectPoint(const Host::SceneObject& object, Host::Vector3& point) {
    // Looked up once a fall: the player gets one resurrect point.
    if (const Host::NavMeshSurface* surface = Host::NavMeshSurface::Find(object.GetScene())) {
        // The search distance is unlimited because he may already be far below the mesh.
        const Host::NavMeshHit hit =
            surface->Mesh().SamplePosition(object.GetTransform().Position(), Host::NavMesh::kUnlimited);
        if (hit.hit) {
            point = hit.position;
            return true;
        }
    }
    // Standing where he fell would be under the world again.
    auto& points = _world->GetPool<PlayerSpawnPointComp>();
    auto& objects = _world->GetPool<GameObjectComp>();
    const auto resurrect = static_cast<uint8_t>(RespawnType::Resurrect);
    for (Entity e : *_spawnPoints) {
        // Type is tested as a set of bits, so a point that serves other respawns as well still
        // qualifies.
        if ((static_cast<uint8_t>(points.Get(e).Type) & resurrect) == 0) continue;
        const Host::SceneObject* spawn = objects.Get(e).Transform.Get();
        if (!spawn) continue;
        point = spawn->GetTransform().Position();
        // The flag lasts as long as the system, so later falls do not repeat the warning.
        if (!_warned)
            Host::Log::Warning("UnderworldDeathSystem: no navigation mesh; the player resurrects at a spawn point");
        _warned = true;
        return true;
    }
    // Here point is left as the caller set it, and Fell stores no position.
    return false;
}

} // namespace Kestrine
