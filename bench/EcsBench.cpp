// Filter walk over 100,000 entities with two components (read both, write
// one) beside a plain loop over the same data in dense arrays, with the pools
// in the filter's order and out of it; a one-frame
// component added to 100,000 entities, read through a filter and cleared,
// beside the same on plain sparse sets; and the allocations a frame makes
// once every component type has been seen.
#include "CountingNew.h"
#include "PlainSparseSet.h"
#include "host/ecs/Systems.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace {
using namespace Host::Ecs;

constexpr int kEntities = 100000;

struct Position {
    float X = 0, Y = 0, Z = 0;
};
struct Velocity {
    float X = 1, Y = 2, Z = 3;
};
struct Hit {
    int Damage = 0;
};

void Integrate(Position& p, const Velocity& v, float dt) {
    p.X += v.X * dt;
    p.Y += v.Y * dt;
    p.Z += v.Z * dt;
}

// A world of `count` entities that each have a position and a velocity.
std::pair<Pool<Position>&, Pool<Velocity>&> AddMovers(World& world, int count) {
    auto& positions = world.GetPool<Position>();
    auto& velocities = world.GetPool<Velocity>();
    for (int i = 0; i < count; ++i) {
        Entity e = world.NewEntity();
        positions.Add(e);
        velocities.Add(e);
    }
    return {positions, velocities};
}

void BM_PlainLoop(benchmark::State& state) {
    std::vector<Position> positions(kEntities);
    std::vector<Velocity> velocities(kEntities);
    for (auto _ : state) {
        for (size_t i = 0; i < positions.size(); ++i) Integrate(positions[i], velocities[i], 0.016f);
        benchmark::DoNotOptimize(positions.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_PlainLoop);

void BM_FilterWalk(benchmark::State& state) {
    World world;
    auto [positions, velocities] = AddMovers(world, kEntities);
    Filter& filter = world.GetFilter<Inc<Position, Velocity>>();
    for (auto _ : state) {
        for (Entity e : filter) Integrate(positions.Get(e), velocities.Get(e), 0.016f);
        benchmark::DoNotOptimize(positions.GetAt(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_FilterWalk);

void BM_FilterEach(benchmark::State& state) {
    World world;
    auto [positions, velocities] = AddMovers(world, kEntities);
    Filter& filter = world.GetFilter<Inc<Position, Velocity>>();
    for (auto _ : state) {
        filter.Each<Position, Velocity>([](Entity, Position& p, Velocity& v) { Integrate(p, v, 0.016f); });
        benchmark::DoNotOptimize(positions.GetAt(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_FilterEach);

// The loops interleaved in one run, so machine load hits them alike; the
// counters are the figures the targets are stated in: the walk with Get per
// entity, and Each, over the plain loop.
void BM_WalkOverPlainRatio(benchmark::State& state) {
    std::vector<Position> plainPositions(kEntities);
    std::vector<Velocity> plainVelocities(kEntities);
    World world;
    auto [positions, velocities] = AddMovers(world, kEntities);
    Filter& filter = world.GetFilter<Inc<Position, Velocity>>();
    using Clock = std::chrono::steady_clock;
    Clock::duration plain{}, walk{}, each{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (size_t i = 0; i < plainPositions.size(); ++i) Integrate(plainPositions[i], plainVelocities[i], 0.016f);
        benchmark::DoNotOptimize(plainPositions.data());
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        for (Entity e : filter) Integrate(positions.Get(e), velocities.Get(e), 0.016f);
        benchmark::DoNotOptimize(positions.GetAt(0));
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        filter.Each<Position, Velocity>([](Entity, Position& p, Velocity& v) { Integrate(p, v, 0.016f); });
        benchmark::DoNotOptimize(positions.GetAt(0));
        benchmark::ClobberMemory();
        auto t3 = Clock::now();
        plain += t1 - t0;
        walk += t2 - t1;
        each += t3 - t2;
    }
    const auto over = [&](Clock::duration d) {
        return benchmark::Counter(static_cast<double>(d.count()) / static_cast<double>(plain.count()));
    };
    state.counters["walk_over_plain"] = over(walk);
    state.counters["each_over_plain"] = over(each);
}
BENCHMARK(BM_WalkOverPlainRatio);

// Each where the pools' orders differ from the filter's (velocities given in
// the reverse order), so no page can be read straight through: every visit
// looks both components up. Beside the plain loop, interleaved as above.
void BM_UnalignedEachOverPlainRatio(benchmark::State& state) {
    std::vector<Position> plainPositions(kEntities);
    std::vector<Velocity> plainVelocities(kEntities);
    World world;
    auto& positions = world.GetPool<Position>();
    auto& velocities = world.GetPool<Velocity>();
    for (int i = 0; i < kEntities; ++i) positions.Add(world.NewEntity());
    for (Entity e = kEntities - 1; e >= 0; --e) velocities.Add(e);
    Filter& filter = world.GetFilter<Inc<Position, Velocity>>();
    using Clock = std::chrono::steady_clock;
    Clock::duration plain{}, each{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (size_t i = 0; i < plainPositions.size(); ++i) Integrate(plainPositions[i], plainVelocities[i], 0.016f);
        benchmark::DoNotOptimize(plainPositions.data());
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        filter.Each<Position, Velocity>([](Entity, Position& p, Velocity& v) { Integrate(p, v, 0.016f); });
        benchmark::DoNotOptimize(positions.GetAt(0));
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        plain += t1 - t0;
        each += t2 - t1;
    }
    state.counters["each_over_plain"] =
        benchmark::Counter(static_cast<double>(each.count()) / static_cast<double>(plain.count()));
}
BENCHMARK(BM_UnalignedEachOverPlainRatio);

// One frame's request on every entity: added, read by a filter that
// includes it, removed by the cleaner. The rival does the same on plain
// sparse sets: emplace, a walk of the request set with a lookup of the
// position, clear.
class OneFrameEcs {
public:
    OneFrameEcs() : _positions(_world.GetPool<Position>()), _hits(_world.GetPool<Hit>()), _systems(_world) {
        for (int i = 0; i < kEntities; ++i) _positions.Add(_world.NewEntity());
        _reader = &_world.GetFilter<Inc<Hit, Position>>();
        _systems.DelHere<Hit>();
        _systems.Init();
    }
    ~OneFrameEcs() { _systems.Destroy(); }
    float Frame() {
        for (Entity e = 0; e < kEntities; ++e) _hits.Add(e).Damage = 1;
        float sum = 0;
        _reader->Each<Hit, Position>([&](Entity, Hit& h, Position& p) { sum += p.X + static_cast<float>(h.Damage); });
        _systems.Run();
        return sum;
    }

private:
    World _world;
    Pool<Position>& _positions;
    Pool<Hit>& _hits;
    Filter* _reader = nullptr;
    Systems _systems;
};

class OneFrameRival {
public:
    OneFrameRival() {
        for (uint32_t e = 0; e < kEntities; ++e) _positions.Emplace(e);
    }
    float Frame() {
        for (uint32_t e = 0; e < kEntities; ++e) _hits.Emplace(e).Damage = 1;
        float sum = 0;
        const auto& entities = _hits.Entities();
        auto& hits = _hits.Components();
        for (size_t i = 0; i < entities.size(); ++i)
            if (_positions.Contains(entities[i]))
                sum += _positions.Get(entities[i]).X + static_cast<float>(hits[i].Damage);
        _hits.Clear();
        return sum;
    }

private:
    PlainSparseSet<Position> _positions;
    PlainSparseSet<Hit> _hits;
};

template <class Frames>
void BM_OneFrameComponent(benchmark::State& state) {
    Frames frames;
    frames.Frame(); // warm-up: every page and table at size
    for (auto _ : state) benchmark::DoNotOptimize(frames.Frame());
    state.SetItemsProcessed(state.iterations() * kEntities);
    state.counters["ns_per_entity"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEntities,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OneFrameComponent<OneFrameEcs>)->Name("BM_OneFrameComponent/Ecs")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneFrameComponent<OneFrameRival>)
    ->Name("BM_OneFrameComponent/PlainSparseSet")
    ->Unit(benchmark::kMicrosecond);

// Both interleaved, for the figure the target is stated in (at most 1).
void BM_OneFrameOverRival(benchmark::State& state) {
    OneFrameEcs ecs;
    OneFrameRival rival;
    ecs.Frame();
    rival.Frame();
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, theirs{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(rival.Frame());
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(ecs.Frame());
        auto t2 = Clock::now();
        theirs += t1 - t0;
        ours += t2 - t1;
    }
    state.counters["ecs_over_rival"] =
        benchmark::Counter(static_cast<double>(ours.count()) / static_cast<double>(theirs.count()));
}
BENCHMARK(BM_OneFrameOverRival)->Unit(benchmark::kMicrosecond);

// One frame of typical churn: a one-frame component added to some entities,
// read by a system, removed by a cleaner. After a warm-up frame has seen every
// type, a frame must allocate nothing.
class HitProducer : public IRunSystem {
public:
    void Run(Systems& systems) override {
        auto& hits = systems.GetPool<Hit>();
        for (Entity e = 0; e < 1000; e += 3) hits.Add(e).Damage = 1;
    }
};
class HitReader : public IInitSystem, public IRunSystem {
public:
    void Init(Systems& systems) override {
        _filter = &systems.GetFilter<Inc<Hit, Position>>();
        _positions = &systems.GetPool<Position>();
    }
    void Run(Systems& systems) override {
        auto& hits = systems.GetPool<Hit>();
        for (Entity e : *_filter) _positions->Get(e).Y -= static_cast<float>(hits.Get(e).Damage);
    }

private:
    Filter* _filter = nullptr;
    Pool<Position>* _positions = nullptr;
};

void BM_FrameAllocations(benchmark::State& state) {
    World world;
    AddMovers(world, 10000);
    Systems systems(world);
    systems.Add<HitProducer>().Add<HitReader>().DelHere<Hit>();
    systems.Init();
    systems.Run(); // warm-up: every type seen
    long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        systems.Run();
        ++frames;
    }
    long allocations = g_allocations.load() - before;
    state.counters["allocations_per_frame"] =
        benchmark::Counter(frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0);
    systems.Destroy();
}
BENCHMARK(BM_FrameAllocations);
} // namespace
