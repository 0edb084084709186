// Filter walk over 100,000 entities with two components (read both, write
// one) beside a plain loop over the same data in dense arrays, plus the
// allocations a frame makes once every component type has been seen.
#include "host/ecs/Systems.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<long> g_allocations{0};
}

// The replacements pair malloc with free; GCC cannot see that they replace
// the global operators and warns of a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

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
    auto& positions = world.GetPool<Position>();
    auto& velocities = world.GetPool<Velocity>();
    for (int i = 0; i < kEntities; ++i) {
        Entity e = world.NewEntity();
        positions.Add(e);
        velocities.Add(e);
    }
    Filter& filter = world.GetFilter<Inc<Position, Velocity>>();
    for (auto _ : state) {
        for (Entity e : filter) Integrate(positions.Get(e), velocities.Get(e), 0.016f);
        benchmark::DoNotOptimize(positions.GetAt(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_FilterWalk);

// Both loops interleaved in one run, so machine load hits them alike; the
// counter is the figure the target is stated in (at most 3).
void BM_WalkOverPlainRatio(benchmark::State& state) {
    std::vector<Position> plainPositions(kEntities);
    std::vector<Velocity> plainVelocities(kEntities);
    World world;
    auto& positions = world.GetPool<Position>();
    auto& velocities = world.GetPool<Velocity>();
    for (int i = 0; i < kEntities; ++i) {
        Entity e = world.NewEntity();
        positions.Add(e);
        velocities.Add(e);
    }
    Filter& filter = world.GetFilter<Inc<Position, Velocity>>();
    using Clock = std::chrono::steady_clock;
    Clock::duration plain{}, walk{};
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
        plain += t1 - t0;
        walk += t2 - t1;
    }
    state.counters["walk_over_plain"] =
        benchmark::Counter(static_cast<double>(walk.count()) / static_cast<double>(plain.count()));
}
BENCHMARK(BM_WalkOverPlainRatio);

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
    auto& positions = world.GetPool<Position>();
    auto& velocities = world.GetPool<Velocity>();
    for (int i = 0; i < 10000; ++i) {
        Entity e = world.NewEntity();
        positions.Add(e);
        velocities.Add(e);
    }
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
