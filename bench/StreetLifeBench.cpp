// Street life in a crowded frame. Targets: SpawnNpcSystem with 300 people and
// 20 spawners under 0.1 ms; 50 nearest-waypoint requests among 200 waypoints
// in one frame under 0.5 ms.
// Rivals: a spawner pass that counts the people by walking them, checking
// each exclusion (the system reads its filter's count), and measures the
// despawn distance with a square root; and a nearest-waypoint search over one
// copied list of waypoint positions (the system reads the live transforms
// for every request).
#include "characters/death/DeathComps.h"
#include "characters/movement/MovementComps.h"
#include "characters/movement/WayPointSystem.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerComp.h"
#include "core/data/QuestObjectComp.h"
#include "core/events/EventBus.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/random/SeededRandom.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "vehicles/spawners/SpawnNpcSystem.h"
#include "vehicles/spawners/SpawnerComps.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace Kestrine;
using Host::Ecs::Entity;

// Times two per-frame jobs on a synthetic street: the spawn and despawn pass, and the search that
// gives agents their closest waypoint. Each is run by the game's system and by a simpler rival. A
// Street holds the scene, the world and the injected services; a benchmark fills it with entities
// first, then calls Build to create and initialise the one system under test. The spawn benchmark
// just repeats Run on the same street, while the waypoint benchmark adds its requests again before
// each run with the clock paused.
constexpr int kPeople = 300;
constexpr int kSpawners = 20;
constexpr int kRequests = 50;
constexpr int kWayPoints = 200;

// Declaration order matters here: engine precedes the scene reference taken from it, and systems
// follows world, so on destruction the systems go before the world they were built on.
struct Street {
    Host::Engine engine;
    Host::Scene& scene = engine.GetScene();
    std::unique_ptr<Host::Ecs::World> world = std::make_unique<Host::Ecs::World>();
    std::unique_ptr<Host::Ecs::Systems> systems;
    GameConfig config;
    EventBus bus{8, 8};
    Host::SeededRandom random{1};

    // Ties a new scene object to a new entity through GameObjectComp, which is how the rivals get
    // from an entity to its live position. Role components such as HumanComp are left to the
    // caller.
    Entity Made(const char* name, Host::Vector3 at) {
        Host::SceneObject& object = scene.CreateObject(name);
        object.GetTransform().SetPosition(at);
        const Entity e = world->NewEntity();
        auto& link = world->GetPool<GameObjectComp>().Add(e);
        link.GameObject = link.Transform = object.Handle();
        return e;
    }
    template <class... S>
    void Build() {
        systems = std::make_unique<Host::Ecs::Systems>(*world);
        (systems->Add<S>(), ...);
        // Injected values are looked up by type, as CountingSpawnPass does with Get<GameConfig>,
        // so the generator is registered explicitly under its interface. This must precede Init,
        // where that lookup happens.
        systems->Inject(engine.GetTime()).Inject(config).Inject(bus).Inject<Host::IRandom>(random);
        systems->Init();
        engine.RunFrame(1.0 / 60.0);
    }

    // 300 people inside the despawn distance (so none leaves), 20 spawners in
    // the band: the pass ends at the limit, the despawn pass walks everyone.
    void People() {
        Add<PlayerComp>(Made("Player", Host::Vector3(0.0f)));
        for (int i = 0; i < kPeople; ++i) {
            // Distances cycle from 5 to 44, under the despawn distance of 60 set below. For i = 43
            // the distance is 5 + 3 = 8 and the angle 15.91 radians, so the walkers wind around
            // the player.
            const float angle = static_cast<float>(i) * 0.37f, distance = 5.0f + static_cast<float>(i % 40);
            const Entity e = Made("Walker", {std::cos(angle) * distance, 0, std::sin(angle) * distance});
            Add<HumanComp>(e);
            // Every tenth walker, 30 in total, becomes a quest object, so the exclusion checks
            // have something to exclude.
            if (i % 10 == 0) Add<QuestObjectComp>(e);
        }
        for (int s = 0; s < kSpawners; ++s) {
            // Twenty steps of 0.314 radians come to 6.28, about one full turn, so the spawners sit
            // evenly on a circle of radius 35 around the player.
            const float angle = static_cast<float>(s) * 0.314f;
            const Entity e = Made("Spawner", {std::cos(angle) * 35, 0, std::sin(angle) * 35});
            Host::SceneObject& object = *world->GetPool<GameObjectComp>().Get(e).Transform.Get();
            auto& data = object.AddBehaviour<SpawnerData>();
            // All six entries get the same limit, so the index read makes no difference; the rival
            // reads entry 0.
            data.spawnByStars.resize(6);
            for (SpawnData& entry : data.spawnByStars) entry.npcCountLimit = 20;
            Add<SpawnerComp>(e).spawnerData = object.GetHandle<SpawnerData>();
        }
        config.despawnDistance = 60;
    }
    template <class T>
    T& Add(Entity e) {
        return world->GetPool<T>().Add(e);
    }
};

// The rival pass: the people counted and measured by walking them.
class CountingSpawnPass final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    // Filters are looked up once and kept as pointers, so Run pays for walking them but not for
    // finding them. The pass owns nothing it points at, so the world and the injected config must
    // outlive it.
    void Init(Host::Ecs::Systems& systems) override {
        _world = &systems.GetWorld();
        _humans = &systems.GetFilter<Host::Ecs::Inc<HumanComp, GameObjectComp>>();
        _players = &systems.GetFilter<Host::Ecs::Inc<PlayerComp, GameObjectComp>>();
        _spawners = &systems.GetFilter<Host::Ecs::Inc<SpawnerComp, GameObjectComp>>();
        _config = &systems.Get<GameConfig>();
    }
    void Run(Host::Ecs::Systems&) override {
        auto& objects = _world->GetPool<GameObjectComp>();
        // Takes the first match without a check, so a player entity must exist before Run; People
        // makes one at the origin.
        const Host::Vector3 player = objects.Get(*_players->begin()).Transform.Get()->GetTransform().Position();
        auto& players = _world->GetPool<PlayerComp>();
        auto& dead = _world->GetPool<DeadComp>();
        auto& quest = _world->GetPool<QuestObjectComp>();
        int count = 0;
        for (Entity e : *_humans)
            if (!players.Has(e) && !dead.Has(e) && !quest.Has(e)) ++count;
        auto& spawners = _world->GetPool<SpawnerComp>();
        // People yields a count of 300 - 30 = 270, which already exceeds the first spawner's limit
        // of 20, so the loop stops there. It only compares limits and creates nobody.
        for (Entity s : *_spawners)
            if (count >= spawners.Get(s).spawnerData.Get()->spawnByStars[0].npcCountLimit) break;
        auto& destroys = _world->GetPool<DestroyComp>();
        // This walk covers more people than the count does: quest objects and the dead are
        // measured too, and only players are skipped.
        for (Entity e : *_humans) {
            if (players.Has(e)) continue;
            const Host::Vector3 at = objects.Get(e).Transform.Get()->GetTransform().Position();
            // The comparison is strict, so someone exactly at the despawn distance stays. Marks
            // are not removed by this pass, and the Has check keeps a later run from adding a
            // second one.
            if (Host::Distance(at, player) > _config->despawnDistance && !destroys.Has(e)) destroys.Add(e);
        }
    }

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _humans = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    Host::Ecs::Filter* _spawners = nullptr;
    const GameConfig* _config = nullptr;
};

// People and Build come before the loop, so setup and Init are not timed. For the rival the
// counter ends at 0, since the farthest person stands 44 from the player.
template <class Pass>
void SpawnPass(benchmark::State& state) {
    Street street;
    street.People();
    street.Build<Pass>();
    for (auto _ : state) street.systems->Run();
    state.counters["destroyed"] = street.world->GetPool<DestroyComp>().GetCount();
}

void BM_SpawnNpc_System300People20Spawners(benchmark::State& state) { SpawnPass<SpawnNpcSystem>(state); }
void BM_SpawnNpc_CountingRival(benchmark::State& state) { SpawnPass<CountingSpawnPass>(state); }
BENCHMARK(BM_SpawnNpc_System300People20Spawners)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpawnNpc_CountingRival)->Unit(benchmark::kMicrosecond);

// The rival search: the waypoints' positions copied once, then a plain
// nearest search per request.
class CopiedNearestWayPoint final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override {
        _world = &systems.GetWorld();
        _closest = &systems.GetFilter<Host::Ecs::Inc<NeedsClosestWayPoint, GameObjectComp, AgentComp>>();
        _wayPoints = &systems.GetFilter<Host::Ecs::Inc<WayPointComp, GameObjectComp>>();
    }
    void Run(Host::Ecs::Systems&) override {
        auto& objects = _world->GetPool<GameObjectComp>();
        // Clearing keeps the vector's capacity, so later runs with the same number of waypoints
        // need no new allocation. Copying afresh on each run picks up waypoints that have moved.
        _points.clear();
        for (Entity p : *_wayPoints) _points.push_back(objects.Get(p).Transform.Get()->GetTransform().Position());
        auto& agents = _world->GetPool<AgentComp>();
        auto& needs = _world->GetPool<NeedsClosestWayPoint>();
        for (Entity e : *_closest) {
            const Host::Vector3 from = objects.Get(e).Transform.Get()->GetTransform().Position();
            float best = std::numeric_limits<float>::infinity();
            Host::Vector3 nearest(0.0f);
            // Squared distances sort the same way as real ones, so no root is needed, and the
            // strict comparison keeps the earlier waypoint on a tie. From (-86.3, 0, 9) the
            // waypoint at (-90, 0, 10) wins with 13.69 + 1 = 14.69.
            for (const Host::Vector3& p : _points)
                if (const float d = Host::SqrMagnitude(p - from); d < best) {
                    best = d;
                    nearest = p;
                }
            AgentComp& agent = agents.Get(e);
            agent.targetPoint = nearest;
            agent.hasTarget = true;
            // Removing the request takes the agent out of the filter, so it is answered once and
            // must be asked for again.
            needs.Del(e);
        }
    }

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _closest = nullptr;
    Host::Ecs::Filter* _wayPoints = nullptr;
    std::vector<Host::Vector3> _points;
};

template <class Search>
void NearestWayPoints(benchmark::State& state) {
    Street street;
    // A grid of 20 columns by 10 rows, 10 units apart, with x from -100 to 90 and z from -50 to
    // 40. The row uses integer division: index 121 is column 1, row 6, at (-90, 0, 10).
    for (int i = 0; i < kWayPoints; ++i)
        street.Add<WayPointComp>(
            street.Made("WayPoint", {static_cast<float>(i % 20) * 10 - 100, 0, static_cast<float>(i / 20) * 10 - 50}));
    std::vector<Entity> walkers;
    for (int i = 0; i < kRequests; ++i) {
        // x climbs from -90 to 91.3 while z cycles from 0 to 54, so some walkers stand beyond the
        // last row at z = 40.
        const Entity e = street.Made("Walker", {static_cast<float>(i) * 3.7f - 90, 0, static_cast<float>(i % 7) * 9});
        street.Add<AgentComp>(e);
        walkers.push_back(e);
    }
    street.Build<Search>();
    auto& needs = street.world->GetPool<NeedsClosestWayPoint>();
    for (auto _ : state) {
        state.PauseTiming();
        // The rival deletes the requests it answers, so without this step its second run would
        // find nothing to do. Adding them is kept off the clock.
        for (Entity e : walkers) needs.Add(e);
        state.ResumeTiming();
        street.systems->Run();
    }
}

void BM_NearestWayPoint_System50Among200(benchmark::State& state) { NearestWayPoints<WayPointSystem>(state); }
void BM_NearestWayPoint_CopiedPositionsRival(benchmark::State& state) {
    NearestWayPoints<CopiedNearestWayPoint>(state);
}
BENCHMARK(BM_NearestWayPoint_System50Among200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearestWayPoint_CopiedPositionsRival)->Unit(benchmark::kMicrosecond);

} // namespace
