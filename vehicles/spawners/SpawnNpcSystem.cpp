/*
 * Decides who appears in the world and who leaves it, without building or destroying objects
 * itself: it adds spawn requests and destroy marks for other systems to act on. Each run first
 * looks for a player with a live object; spawner points and the removal of far people measure from
 * his position and are skipped without him, while car passengers are handled in every run. Both
 * ways of spawning share one template cache, and a template that is not alive yields no person.
 */
#include "vehicles/spawners/SpawnNpcSystem.h"

#include "characters/death/DeathComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/data/DisableComp.h"
#include "core/data/PlayerComp.h"
#include "core/data/QuestObjectComp.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/content/Resources.h"
#include "host/log/Log.h"
#include "host/random/IRandom.h"
#include "host/scene/SceneObject.h"
#include "vehicles/spawners/SpawnerComps.h"
#include "vehicles/wanted/WantedComps.h"

#include <algorithm>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void SpawnNpcSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _players = &systems.GetFilter<Inc<PlayerComp, GameObjectComp>>();
    _wanted = &systems.GetFilter<Inc<WantedComp>>();
    _people = &systems.GetFilter<Inc<HumanComp>, Exc<PlayerComp, DeadComp, QuestObjectComp>>();
    _spawners = &systems.GetFilter<Inc<SpawnerComp, GameObjectComp>, Exc<SleepComp, DisableComp>>();
    _despawnable =
        &systems.GetFilter<Inc<HumanComp, GameObjectComp>, Exc<PlayerComp, KeepLoadedComp, DestroyComp, CorpseComp>>();
    _cars = &systems.GetFilter<Inc<SpawnPassengersComp, CarComp>>();
    _config = &systems.Get<GameConfig>();
    _random = &systems.Get<Host::IRandom>();
    // Resources may be absent: Template then returns empty handles and nobody is spawned, while
    // removal still works.
    _resources = systems.TryGet<Host::Resources>();
}

void SpawnNpcSystem::Run(Host::Ecs::Systems&) {
    auto& objects = _world->GetPool<GameObjectComp>();
    const Host::SceneObject* player = nullptr;
    for (Entity e : *_players)
        if ((player = objects.Get(e).Transform.Get())) break;
    if (player) {
        const Host::Vector3 at = player->GetTransform().Position();
        Spawners(at);
        Despawn(at);
    }
    Passengers();
}

void SpawnNpcSystem::Spawners(const Host::Vector3& player) {
    int stars = 0;
    auto& wanted = _world->GetPool<WantedComp>();
    for (Entity e : *_wanted) stars = wanted.Get(e).Stars;
    // Counted once, before the loop: people requested in this run do not raise the number the
    // later spawners are compared with.
    const int count = _people->GetEntitiesCount();

    auto& spawners = _world->GetPool<SpawnerComp>();
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& sleeps = _world->GetPool<SleepComp>();
    auto& spawns = _world->GetPool<SpawnPrefabComp>();
    for (Entity s : *_spawners) {
        const SpawnerData* spawner = spawners.Get(s).spawnerData.Get();
        const Host::SceneObject* object = objects.Get(s).Transform.Get();
        if (!spawner || !object || spawner->spawnByStars.empty()) continue;
        const auto& byStars = spawner->spawnByStars;
        int index = std::max(stars, 0);
        if (index >= static_cast<int>(byStars.size())) {
            // The data should cover every star count; the richest entry stands in.
            if (!_warnedStars)
                Host::Log::Warning("SpawnNpcSystem: no spawn data for " + std::to_string(stars) +
                                   " stars; the last entry is used");
            _warnedStars = true;
            index = static_cast<int>(byStars.size()) - 1;
        }
        const SpawnData& data = byStars[static_cast<size_t>(index)];
        // A full street ends the whole pass, not just this spawner, and the spawners not reached
        // are not put to sleep.
        if (count >= data.npcCountLimit) return;

        const Host::Vector3 at = object->GetTransform().Position();
        const float d = Host::Distance(at, player);
        // Both bounds are excluded, so a spawner exactly on either distance waits; one outside the
        // ring stays awake and is tested again in the next run.
        if (!(d > _config->disableSpawnerDistance && d < _config->enableSpawnerDistance)) continue;

        // Whether or not a person comes of it, the spawner sleeps afterwards, and the filter
        // passes over it as long as it has its SleepComp. A failing template is therefore not
        // asked for in every run.
        const int pick = PickByWeight(data);
        if (pick >= 0) {
            const Host::ObjectHandle prefab = Template(data.prefabs[static_cast<size_t>(pick)].prefab);
            if (prefab.IsAlive()) {
                const Entity person = _world->NewEntity();
                SpawnPrefabComp& spawn = spawns.Add(person);
                spawn.Prefab = prefab;
                spawn.Position = at;
                spawn.Entity = person;
                spawn.ReuseEntity = true;
                spawn.UsePooling = true;
                ++_spawned;
            }
        }
        (sleeps.Has(s) ? sleeps.Get(s) : sleeps.Add(s)).Time = kSpawnerSleep;
    }
}

// Weights 3, 0 and 2 sum to 5, so the draw is from 1 to 5. A draw of 4 leaves 1 after the first
// entry, still 1 after the second and -1 after the third, which gives index 2. As the draw starts
// at 1, an entry of weight 0 cannot bring it down to 0 and is never picked.
int SpawnNpcSystem::PickByWeight(const SpawnData& data) {
    int total = 0;
    for (const PrefabData& entry : data.prefabs) {
        if (entry.weight < 0 && !_warnedWeights) {
            Host::Log::Warning("SpawnNpcSystem: negative weight on \"" + entry.prefab.path + "\" counts as 0");
            _warnedWeights = true;
        }
        // Clamped here and again in the walk below; both must treat a negative weight alike, or
        // the draw would no longer match the entries.
        total += std::max(entry.weight, 0);
    }
    if (total <= 0) return -1;
    int r = _random->Range(1, total + 1);
    for (size_t i = 0; i < data.prefabs.size(); ++i) {
        r -= std::max(data.prefabs[i].weight, 0);
        if (r <= 0) return static_cast<int>(i);
    }
    return static_cast<int>(data.prefabs.size()) - 1;
}

void SpawnNpcSystem::Despawn(const Host::Vector3& player) {
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& destroys = _world->GetPool<DestroyComp>();
    // Compared squared, which saves a root per person; somebody exactly at the distance stays.
    const float limitSqr = _config->despawnDistance * _config->despawnDistance;
    for (Entity e : *_despawnable) {
        const Host::SceneObject* object = objects.Get(e).Transform.Get();
        if (!object || Host::SqrMagnitude(object->GetTransform().Position() - player) <= limitSqr) continue;
        destroys.Add(e);
        ++_despawned;
    }
}

Host::Vector3 SpawnNpcSystem::PassengerPosition(const Host::Vector3& position, const Host::Quaternion& rotation,
                                                int i) {
    // With no rotation, passengers 0 to 3 stand at (-1.25, 1.25), (1.25, 1.25), (1.25, -1.25) and
    // (-1.25, -1.25) in x and z. Passenger 4 gets the place of passenger 0 again.
    const Host::Quaternion turn = Host::AngleAxis(static_cast<float>(i) * 90.0f, Host::Vector3(0, 1, 0));
    return position + turn * (rotation * Host::Vector3(-1.25f, 0, 1.25f));
}

void SpawnNpcSystem::Passengers() {
    auto& requests = _world->GetPool<SpawnPassengersComp>();
    auto& passengers = _world->GetPool<CarPassengersComp>();
    auto& objects = _world->GetPool<GameObjectComp>();
    for (Entity car : *_cars) {
        // Copied because the component is deleted at once: a request is used up even when the car
        // has no passengers or has put them out before.
        const SpawnPassengersComp request = requests.Get(car);
        requests.Del(car);
        if (!passengers.Has(car) || passengers.Get(car).spawned) continue;
        CarPassengersComp& load = passengers.Get(car);
        const Host::SceneObject* object = objects.Has(car) ? objects.Get(car).Transform.Get() : nullptr;
        if (load.count >= 1 && load.prefabs.empty() && !_warnedPassengers) {
            Host::Log::Warning("SpawnNpcSystem: a car with passengers but no passenger templates puts nobody out");
            _warnedPassengers = true;
        }
        if (load.count >= 1 && !load.prefabs.empty() && object) {
            const Host::Vector3 at = object->GetTransform().Position();
            const Host::Quaternion rotation = object->GetTransform().Rotation();
            for (int i = 0; i < load.count; ++i) {
                const Host::TemplateRef& ref =
                    load.prefabs[static_cast<size_t>(_random->Range(0, static_cast<int>(load.prefabs.size())))];
                const Host::ObjectHandle prefab = Template(ref);
                // Only this passenger is lost; the index moves on, so his corner stays empty.
                if (!prefab.IsAlive()) continue;
                // Unlike at the spawner points, the person and the spawn request are two entities,
                // joined by spawn.Entity. Panic and ragdoll go on the person, not on the request.
                const Entity person = _world->NewEntity();
                _world->GetPool<SleepComp>().Add(person).Time = 0;
                if (request.AddPanic) _world->GetPool<AddPanicComp>().Add(person);
                if (request.AddRagDoll) _world->GetPool<ActiveRagDollComp>().Add(person).Time = _config->npcRagDollTime;
                SpawnPrefabComp& spawn = _world->GetPool<SpawnPrefabComp>().Add(_world->NewEntity());
                spawn.Prefab = prefab;
                spawn.Position = PassengerPosition(at, rotation, i);
                spawn.Entity = person;
                spawn.ReuseEntity = true;
                spawn.UsePooling = false;
            }
        }
        // Set even when nobody could be put out, so later requests for this car do nothing.
        load.spawned = true;
    }
}

Host::ObjectHandle SpawnNpcSystem::Template(const Host::TemplateRef& ref) {
    if (!ref.IsSet() || !_resources) return {};
    // A path that did not load is not tried again (its error is logged once).
    if (auto it = _templates.find(ref.path); it != _templates.end()) return it->second;
    const Host::ObjectHandle loaded = _resources->LoadTemplate(ref.path);
    _templates[ref.path] = loaded;
    return loaded;
}

} // namespace Kestrine
