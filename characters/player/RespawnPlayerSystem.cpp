/*
 * Replaces the player when a respawn request falls due. Run first settles where the new player
 * will stand and that his template is alive, and only then touches the old one, so a request that
 * can't be served leaves him in place. ReplacePlayer marks his followers and flags him for
 * destruction; SpawnPlayer then makes the new entity and hands the marked followers over to it.
 * That order matters, because AgentPlayerFollowReassignComp is the only link between the two
 * steps.
 */
#include "characters/player/RespawnPlayerSystem.h"

#include "characters/health/HealthComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/content/Resources.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

// Busted and Wasted together are 2 + 4 = 6 and give "Busted|Wasted (mask 6)"; a mask without a
// known bit gives "none" and its number.
std::string RespawnTypeText(RespawnType type) {
    std::string text;
    for (const auto& entry : Host::EnumNames<RespawnType>::Values)
        if (static_cast<uint8_t>(type) & static_cast<uint8_t>(entry.value))
            text += (text.empty() ? "" : "|") + std::string(entry.name);
    return (text.empty() ? std::string("none") : text) + " (mask " + std::to_string(static_cast<int>(type)) + ")";
}

void RespawnPlayerSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _requests = &systems.GetFilter<Inc<RespawnPlayerComp>>();
    // Leaving out DestroyComp keeps a player who was already replaced from being found again.
    _players = &systems.GetFilter<Inc<PlayerComp, GameObjectComp>, Exc<DestroyComp>>();
    _followers = &systems.GetFilter<Inc<AgentFollowComp>, Exc<AgentPlayerFollowReassignComp>>();
    _handedOver = &systems.GetFilter<Inc<AgentFollowComp, AgentPlayerFollowReassignComp>>();
    _spawnPoints = &systems.GetFilter<Inc<PlayerSpawnPointComp, GameObjectComp>>();
    _attackables = &systems.GetFilter<Inc<AttackableComp>>();
    _gameConfig = &systems.Get<GameConfig>();
    _eventBus = &systems.Get<EventBus>();
    _time = &systems.Get<Host::Time>();
    _resources = systems.TryGet<Host::Resources>();
}

// Keeps the loaded template and tries again whenever it is not alive. The handle returned may be
// dead, so callers have to check it.
Host::ObjectHandle RespawnPlayerSystem::PlayerTemplate() {
    if (_template.IsAlive()) return _template;
    if (_resources && _gameConfig->playerPrefab.IsSet())
        _template = _resources->LoadTemplate(_gameConfig->playerPrefab.path);
    return _template;
}

// Takes the first point that serves every requested bit. For request 2, a point with mask 6 fits,
// as 2 & ~6 is 0; for request 6, a point with mask 2 does not, as 4 is left over. On false the
// position and rotation are unchanged.
bool RespawnPlayerSystem::FindSpawnPoint(uint8_t type, Host::Vector3& position, Host::Quaternion& rotation) {
    auto& points = _world->GetPool<PlayerSpawnPointComp>();
    auto& objects = _world->GetPool<GameObjectComp>();
    for (Entity point : *_spawnPoints) {
        if ((type & ~static_cast<uint8_t>(points.Get(point).Type)) != 0) continue;
        Host::SceneObject* object = objects.Get(point).Transform.Get();
        if (!object) continue; // its object is gone: not a place to stand
        position = object->GetTransform().Position();
        rotation = object->GetTransform().Rotation();
        return true;
    }
    return false;
}

// Prepares the handover from this player; the new one is made by SpawnPlayer. Followers of anyone
// else are not marked.
void RespawnPlayerSystem::ReplacePlayer(Entity player) {
    auto& follows = _world->GetPool<AgentFollowComp>();
    auto& reassign = _world->GetPool<AgentPlayerFollowReassignComp>();
    for (Entity follower : *_followers) {
        Entity followed = 0;
        if (_world->Unpack(follows.Get(follower).FollowEntity, followed) && followed == player) reassign.Add(follower);
    }
    // Only a mark: the entity's components are still read by CleanTarget below.
    _world->GetPool<DestroyComp>().Add(player);
    for (Entity target : *_attackables) CleanTarget(target, player);
}

// Takes the target off the holder's list and hides its mark and health bar. Entries that no longer
// unpack are left in the list.
void RespawnPlayerSystem::CleanTarget(Entity target, Entity holder) {
    auto& targets = _world->GetPool<AttackTargetsComp>();
    if (targets.Has(holder)) {
        auto& list = targets.Get(holder).Targets;
        std::erase_if(list, [&](const Host::Ecs::PackedEntity& packed) {
            Entity e = 0;
            return _world->Unpack(packed, e) && e == target;
        });
    }
    auto& marks = _world->GetPool<TargetMarkComp>();
    if (marks.Has(target))
        if (Host::SceneObject* mark = marks.Get(target).markObject.Get()) mark->SetActive(false);
    auto& bars = _world->GetPool<HpBarUpdateComp>();
    if (_world->GetPool<HpBarComp>().Has(target) && bars.Has(target)) bars.Get(target).Hide = true;
}

// Needs a living template, which Run has checked. The entity gets its components before its object
// exists, and the spawn request binds the object to it later.
void RespawnPlayerSystem::SpawnPlayer(const Host::Vector3& position, const Host::Quaternion& rotation) {
    const Entity player = _world->NewEntity();
    _world->GetPool<PlayerComp>().Add(player);
    _world->GetPool<LookDirectionComp>().Add(player);
    _world->GetPool<HumanComp>().Add(player);

    auto& spawn = _world->GetPool<SpawnPrefabComp>().Add(_world->NewEntity());
    spawn.Prefab = PlayerTemplate();
    spawn.Position = position;
    spawn.Rotation = Host::SanitizeRotation(rotation);
    spawn.Entity = player;
    spawn.ReuseEntity = true;
    spawn.UsePooling = false;

    auto& follows = _world->GetPool<AgentFollowComp>();
    auto& reassign = _world->GetPool<AgentPlayerFollowReassignComp>();
    const Host::Ecs::PackedEntity packed = _world->PackEntity(player);
    // Each marked follower is pointed at the new player and loses its mark, so the next respawn
    // starts with none of these.
    for (Entity follower : *_handedOver) {
        follows.Get(follower).FollowEntity = packed;
        reassign.Del(follower);
    }
    _eventBus->NewEventSingleton<CreatePlayerEvent>();
}

void RespawnPlayerSystem::Run(Host::Ecs::Systems& systems) {
    auto& requests = _world->GetPool<RespawnPlayerComp>();
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& resurrects = _world->GetPool<ResurrectPosition>();
    // One respawn a frame: the new player has no GameObjectComp until the
    // spawn system has run, so a second request would not find him and
    // would make another one. It is served in the next frame instead.
    bool served = false;
    for (Entity r : *_requests) {
        RespawnPlayerComp& request = requests.Get(r);
        // Requests waiting behind a served one count down too, so their delay may go below zero.
        request.Delay -= _time->DeltaTime();
        if (request.Delay > 0 || served) continue;
        const uint8_t type = static_cast<uint8_t>(request.RespawnType);
        // Entity numbers can be reused, so the generation is part of the key. It lets each waiting
        // request log its error once instead of every frame.
        const auto key = std::make_pair(r, _world->GetEntityGen(r));

        // Holds only for a plain Resurrect with a player present. The very first Resurrect finds
        // nobody and therefore needs a spawn point, like the other types.
        bool resurrectHere = type == static_cast<uint8_t>(RespawnType::Resurrect) && _players->GetEntitiesCount() > 0;
        Host::Vector3 position(0.0f);
        Host::Quaternion rotation = Host::IdentityQuaternion();
        if (!resurrectHere && !FindSpawnPoint(type, position, rotation)) {
            // Nobody would be made: keep the player and the request.
            if (_reported.insert(key).second)
                Host::Log::Error("RespawnPlayerSystem: no spawn point serves " + RespawnTypeText(request.RespawnType) +
                                 "; the request waits");
            continue;
        }
        if (!PlayerTemplate().IsAlive()) {
            if (_reported.insert(key).second)
                Host::Log::Error("RespawnPlayerSystem: no player template \"" + _gameConfig->playerPrefab.path +
                                 "\"; the request waits");
            continue;
        }
        // A request that can be served no longer needs its entry, which would otherwise stay in
        // the set.
        _reported.erase(key);

        for (Entity player : *_players) {
            ReplacePlayer(player);
            // For the other types the loop only retires the old players, and the single spawn
            // follows after it.
            if (!resurrectHere) continue;
            Host::SceneObject* object = objects.Get(player).Transform.Get();
            position = object ? object->GetTransform().Position() : position;
            rotation = object ? object->GetTransform().Rotation() : rotation;
            // A stored ResurrectPosition overrides where the old player stands but not the way he
            // faces, and it is used once.
            if (resurrects.Has(player)) {
                position = resurrects.Get(player).Position;
                resurrects.Del(player);
            }
            SpawnPlayer(position, rotation);
            // Ends after the first player, so that a resurrection makes just one new player.
            break;
        }
        if (!resurrectHere) SpawnPlayer(position, rotation);
        served = true;
        if (_world->IsEntityAlive(r)) requests.Del(r);
    }
}

} // namespace Kestrine
