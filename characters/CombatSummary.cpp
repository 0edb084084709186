#include "characters/CombatSummary.h"

#include "characters/damage/DamageComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/runner/ServiceLocator.h"
#include "core/spawn/SpawnComps.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Kestrine {

namespace {

using Key = std::pair<int32_t, int32_t>; // entity and generation

struct Request {
    Key key;
    RespawnType type;
    bool respawn; // a player had been made when it came
    bool seen;
};

struct CombatRecord {
    std::vector<Request> pending; // respawn requests seen last frame
    std::map<RespawnType, int> respawns;
    bool playerMade = false;
    bool placing = false;       // a respawn was served: where the new player stands is still to be seen
    std::string lastSpawnPoint; // the spawn point of the last respawn; empty when he came back elsewhere
    std::set<Key> dead;
    int deaths = 0, playerDeaths = 0;
    std::set<Key> activated, stoodUp;
    std::map<Key, float> bullets; // in flight, with the lifetime they had left
    int fired = 0, hit = 0;
    std::set<Key> struck; // hit by a held weapon's record (a bat's)
};

// A bullet is a damage record with a lifetime. One that is gone while its
// lifetime would still have run past this frame ended on a hit.
void ObserveBullets(CombatRecord& record, Host::Ecs::World& world, float dt) {
    auto& lifetimes = world.GetPool<LifetimeComp>();
    std::set<Key> seen;
    for (Host::Ecs::Entity e : world.GetPool<DamageComp>().GetEntities()) {
        if (!lifetimes.Has(e)) continue;
        const Key k{e, world.GetEntityGen(e)};
        seen.insert(k);
        if (record.bullets.emplace(k, 0.0f).second) ++record.fired;
        record.bullets[k] = lifetimes.Get(e).lifetime;
    }
    std::erase_if(record.bullets, [&](const auto& entry) {
        if (seen.count(entry.first)) return false;
        if (entry.second > dt) ++record.hit;
        return true;
    });
}

// A held weapon's record has no lifetime; a victim whose last hit names
// that record's gun was struck by it.
void ObserveStrikes(CombatRecord& record, Host::Ecs::World& world) {
    auto& lifetimes = world.GetPool<LifetimeComp>();
    auto& damages = world.GetPool<DamageComp>();
    auto& last = world.GetPool<LastDamageComp>();
    for (Host::Ecs::Entity weapon : damages.GetEntities()) {
        if (lifetimes.Has(weapon) || !damages.Get(weapon).gunConfig.IsSet()) continue;
        for (Host::Ecs::Entity e : last.GetEntities())
            if (last.Get(e).GunConfig == damages.Get(weapon).gunConfig)
                record.struck.insert({e, world.GetEntityGen(e)});
    }
}

// The respawned player is placed once his object stands in the world; a
// spawn point under his feet names the place.
void ObservePlace(CombatRecord& record, Host::Ecs::World& world) {
    constexpr float kNear = 0.5f;
    auto& objects = world.GetPool<GameObjectComp>();
    auto& dead = world.GetPool<DeadComp>();
    auto& destroyed = world.GetPool<DestroyComp>();
    const Host::SceneObject* player = nullptr;
    for (Host::Ecs::Entity e : world.GetPool<PlayerComp>().GetEntities())
        if (objects.Has(e) && !dead.Has(e) && !destroyed.Has(e))
            if (const Host::SceneObject* object = objects.Get(e).Transform.Get()) player = object;
    if (!player) return;
    record.placing = false;
    record.lastSpawnPoint.clear();
    const Host::Vector3 at = player->GetTransform().Position();
    for (Host::Ecs::Entity e : world.GetPool<PlayerSpawnPointComp>().GetEntities()) {
        const Host::SceneObject* point = objects.Has(e) ? objects.Get(e).Transform.Get() : nullptr;
        if (point && Host::Distance(point->GetTransform().Position(), at) <= kNear) {
            record.lastSpawnPoint = point->Name();
            return;
        }
    }
}

// A request that is gone was served; it was a respawn when a player had
// stood in the world before it came (the first one makes the first player;
// a killed one may be gone by the time his request comes). A request with
// no delay can be made and served within a frame (a tapped Continue), so
// the requests are looked at between the phases too.
void ObserveRequests(CombatRecord& record, Host::Ecs::World& world) {
    auto& requests = world.GetPool<RespawnPlayerComp>();
    auto& players = world.GetPool<PlayerComp>();
    record.playerMade = record.playerMade || players.GetCount() > 0;
    for (Request& request : record.pending) request.seen = false;
    for (Host::Ecs::Entity e : requests.GetEntities()) {
        const Key k{e, world.GetEntityGen(e)};
        auto it = std::find_if(record.pending.begin(), record.pending.end(),
                               [&](const Request& request) { return request.key == k; });
        if (it == record.pending.end())
            record.pending.push_back({k, requests.Get(e).RespawnType, record.playerMade, true});
        else
            it->seen = true;
    }
    std::erase_if(record.pending, [&](const Request& request) {
        if (request.seen) return false;
        if (request.respawn) {
            ++record.respawns[request.type];
            record.placing = true;
        }
        return true;
    });
}

void Observe(CombatRecord& record, float dt) {
    Host::Ecs::World* world = nullptr;
    if (!ServiceLocator::TryGet(world) || !world || !world->IsAlive()) return;
    auto key = [&](Host::Ecs::Entity e) { return Key{e, world->GetEntityGen(e)}; };

    ObserveRequests(record, *world);
    if (record.placing) ObservePlace(record, *world);

    for (Host::Ecs::Entity e : world->GetPool<DeadComp>().GetEntities()) {
        if (!record.dead.insert(key(e)).second) continue;
        ++record.deaths;
        if (world->GetPool<PlayerComp>().Has(e)) ++record.playerDeaths;
    }
    auto& ragdolls = world->GetPool<ActiveRagDollComp>();
    for (Host::Ecs::Entity e : ragdolls.GetEntities()) {
        const ActiveRagDollComp& ragdoll = ragdolls.Get(e);
        if (ragdoll.Activated) record.activated.insert(key(e));
        if (ragdoll.StandingUp) record.stoodUp.insert(key(e));
    }
    ObserveBullets(record, *world, dt);
    ObserveStrikes(record, *world);
}

void Summarise(const CombatRecord& record, std::vector<std::string>& lines) {
    int total = 0;
    std::string kinds;
    for (const auto& entry : Host::EnumNames<RespawnType>::Values) {
        const auto it = record.respawns.find(entry.value);
        if (it == record.respawns.end()) continue;
        total += it->second;
        kinds += (kinds.empty() ? "" : ", ") + std::string(entry.name) + " " + std::to_string(it->second);
    }
    lines.push_back("Respawns: " + std::to_string(total) + (kinds.empty() ? "" : " (" + kinds + ")") +
                    (record.lastSpawnPoint.empty() ? "" : ", last at spawn point " + record.lastSpawnPoint));
    lines.push_back("Deaths: " + std::to_string(record.deaths) + " (player " + std::to_string(record.playerDeaths) +
                    ")");
    lines.push_back("Ragdolls: " + std::to_string(record.activated.size()) + " activated, " +
                    std::to_string(record.stoodUp.size()) + " stood up");
    lines.push_back("Shots: " + std::to_string(record.fired) + " fired, " + std::to_string(record.hit) + " hit");
    lines.push_back("Melee: " + std::to_string(record.struck.size()) + " struck");
}

} // namespace

void AddCombatSummary(Host::Engine& engine) {
    auto record = std::make_shared<CombatRecord>();
    for (const Host::FramePhase phase : {Host::FramePhase::Input, Host::FramePhase::Simulate})
        engine.AddStage(phase, "respawn record", [record](Host::Engine&) {
            Host::Ecs::World* world = nullptr;
            if (ServiceLocator::TryGet(world) && world && world->IsAlive()) ObserveRequests(*record, *world);
        });
    engine.AddStage(Host::FramePhase::Render, "combat record", [record](Host::Engine& engine) {
        Observe(*record, static_cast<float>(engine.GetTime().DeltaTime()));
    });
    engine.AddSummaryProvider([record](std::vector<std::string>& lines) { Summarise(*record, lines); });
}

} // namespace Kestrine
