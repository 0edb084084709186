// The destruction hot paths, each beside its rival:
// - the fracture cut of a 32³ object at radius 4 (with the hanging-part
//   check), against the same cut whose hanging-part check traces every piece
//   (the way taken before the row masks) and the plain damage sphere;
// - the cluster connection test of two 24³ clusters side by side: the
//   surface index against the pairwise comparison of all surface cells;
// - hit to new mesh: a 32³ prop hit 20 times a second at 60 frames a second,
//   in frames from a hit until its mesh is shown and in main-thread time per
//   frame, against the same frames without hits;
// - a physics step with 100, 500 and 2,000 active fragment boxes on the
//   fragment layer (fragments do not collide with each other), against the
//   same boxes all colliding.
#include "host/physics/PhysicsWorld.h"
#include "host/render/MeshRenderer.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "voxels/clusters/CheckClustersConnectionJob.h"
#include "voxels/container/VoxelsContainer.h"
#include "voxels/destruction/DamageVoxelsJob.h"
#include "voxels/destruction/DestructableVoxels.h"
#include "voxels/fracture/FractureVoxelsJob.h"
#include "voxels/grid/NativeArray3dSerializer.h"
#include "voxels/grid/Utilities.h"
#include "voxels/grid/VoxelAssets.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace VoxelEngine;

NativeArray3d<int> Solid(int n) {
    NativeArray3d<int> grid(n, n, n);
    int i = 0;
    for (int& c : grid.NativeArray.AsSpan()) c = Utilities::MakeCell(100, 100, static_cast<uint8_t>(i++));
    return grid;
}

void BM_Fracture32AtRadius4(benchmark::State& state) {
    const NativeArray3d<int> source = Solid(32);
    size_t fragments = 0;
    for (auto _ : state) {
        state.PauseTiming();
        NativeArray3d<int> grid = source.Copy(Allocator::Persistent);
        FractureData result;
        state.ResumeTiming();
        FractureVoxelsJob job;
        job.Radius = 4;
        job.LocalPoint = {16, 16, 16};
        job.Voxels = grid;
        job.Result = &result;
        job.Execute();
        fragments += result.ClustersLengths.size();
        state.PauseTiming();
        grid.Dispose();
        state.ResumeTiming();
    }
    state.counters["fragments"] =
        benchmark::Counter(static_cast<double>(fragments), benchmark::Counter::kAvgIterations);
}

void BM_Fracture32AtRadius4ByTrace(benchmark::State& state) {
    const NativeArray3d<int> source = Solid(32);
    for (auto _ : state) {
        state.PauseTiming();
        NativeArray3d<int> grid = source.Copy(Allocator::Persistent);
        FractureData result;
        state.ResumeTiming();
        FractureVoxelsJob job;
        job.Radius = 4;
        job.LocalPoint = {16, 16, 16};
        job.Voxels = grid;
        job.Result = &result;
        job.Break();
        job.CollapseByTrace();
        benchmark::DoNotOptimize(result.ClustersLengths.data());
        state.PauseTiming();
        grid.Dispose();
        state.ResumeTiming();
    }
}

void BM_DamageSphere32AtRadius4(benchmark::State& state) {
    const NativeArray3d<int> source = Solid(32);
    for (auto _ : state) {
        state.PauseTiming();
        NativeArray3d<int> grid = source.Copy(Allocator::Persistent);
        std::vector<VoxelData> removed;
        state.ResumeTiming();
        DamageVoxelsJob{4, {16, 16, 16}, grid, &removed}.Execute();
        benchmark::DoNotOptimize(removed.data());
        state.PauseTiming();
        grid.Dispose();
        state.ResumeTiming();
    }
}

CheckClustersConnectionJob TwoClusters() {
    CheckClustersConnectionJob job;
    job.ChunkOneData = Solid(24);
    job.ChunkTwoData = Solid(24);
    // Side by side, but the second one's near face is cut away, so no pair
    // touches and every surface cell must be looked at.
    for (int y = 0; y < 24; ++y)
        for (int z = 0; z < 24; ++z) job.ChunkTwoData(0, y, z) = 0;
    job.ChunkTwoPos = Host::Vector3(24, 0, 0);
    return job;
}

void BM_ClusterConnection_SurfaceIndex(benchmark::State& state) {
    CheckClustersConnectionJob job = TwoClusters();
    for (auto _ : state) {
        job.Execute();
        benchmark::DoNotOptimize(job.Result);
    }
}

void BM_ClusterConnection_AllPairs(benchmark::State& state) {
    CheckClustersConnectionJob job = TwoClusters();
    for (auto _ : state) {
        job.ExecuteNaive();
        benchmark::DoNotOptimize(job.Result);
    }
}

Host::Routine TimedHit(DestructableVoxels& voxels, Host::Vector3 point, const Host::Time& time, int64_t& frames) {
    auto removed = std::make_shared<std::vector<VoxelData>>();
    auto damage = std::make_shared<BaseDamageData>(point, 1.5f);
    const int64_t start = time.FrameCount();
    co_await voxels.RunDamageJob(damage, removed);
    frames += time.FrameCount() - start;
}

// Three frames per iteration, paced at 60 a second so the workers have a
// frame's time as in the game; one hit at the first when hits are on. The
// time shown is the main thread's for the three frames, without the pauses.
void HitsAtTwentyPerSecond(benchmark::State& state, bool hits) {
    const std::vector<uint8_t> bytes = NativeArray3dSerializer::Serialize(Solid(32), true);
    const std::string asset(bytes.begin(), bytes.end());
    VoxelAssets::SetReader([&asset](std::string_view) -> std::optional<std::string> { return asset; });
    Host::Engine engine;
    Host::SceneObject& object = engine.GetScene().CreateObject("Prop");
    object.AddBehaviour<Host::MeshRenderer>();
    object.AddBehaviour<VoxelsContainer>().Asset.path = "Voxels/Prop.bytes";
    auto& voxels = object.AddBehaviour<DestructableVoxels>();
    for (int i = 0; i < 10; ++i) engine.RunFrame(1.0 / 60.0);
    int64_t frames = 0, hitsMade = 0;
    using Clock = std::chrono::steady_clock;
    const auto framePeriod = std::chrono::microseconds(16667);
    auto next = Clock::now();
    for (auto _ : state) {
        double busy = 0;
        for (int i = 0; i < 3; ++i) {
            const auto begin = Clock::now();
            if (hits && i == 0) {
                // Over the prop's faces, so every hit takes cells.
                const int n = static_cast<int>(hitsMade++);
                const Host::Vector3 point(static_cast<float>(n * 5 % 32), static_cast<float>(n * 3 % 32),
                                          static_cast<float>(n % 2 ? 0 : 31));
                voxels.StartRoutine(TimedHit(voxels, point, engine.GetTime(), frames));
            }
            engine.RunFrame(1.0 / 60.0);
            busy += std::chrono::duration<double>(Clock::now() - begin).count();
            next += framePeriod;
            std::this_thread::sleep_until(next);
        }
        state.SetIterationTime(busy);
    }
    for (int i = 0; i < 10; ++i) engine.RunFrame(1.0 / 60.0);
    if (hits)
        state.counters["frames to mesh"] =
            static_cast<double>(frames) / static_cast<double>(std::max<int64_t>(hitsMade, 1));
    engine.Shutdown();
    VoxelAssets::SetReader(nullptr);
}

void BM_HitToNewMesh(benchmark::State& state) { HitsAtTwentyPerSecond(state, true); }
void BM_FramesWithoutHits(benchmark::State& state) { HitsAtTwentyPerSecond(state, false); }

// Fragments of 1 to 3 cells, an eighth of a metre each, falling onto the
// floor in a heap; the step is timed once they are all moving.
void StepFragments(benchmark::State& state, bool fragmentsCollide) {
    using namespace Host;
    PhysicsWorld world;
    const int fragmentLayer = 13;
    if (!fragmentsCollide) {
        world.Layers().SetCollides(fragmentLayer, fragmentLayer, false);
        world.RefreshLayerFilters();
    }
    world.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(60.0f, 1.0f, 60.0f)),
                         Pose{Vector3(0, -0.5f, 0), IdentityQuaternion()});
    const int count = static_cast<int>(state.range(0));
    std::vector<BodyId> bodies;
    for (int i = 0; i < count; ++i) {
        const float x = static_cast<float>(i % 20) * 0.3f - 3.0f, z = static_cast<float>((i / 20) % 20) * 0.3f - 3.0f;
        const float y = 1.0f + static_cast<float>(i / 400) * 0.4f;
        BodyId body = world.CreateBody(Pose{Vector3(x, y, z), IdentityQuaternion()}, 0.5f);
        ColliderId box = world.CreateCollider(
            ShapeDesc::Box(Vector3(0.0f), Vector3(0.125f * static_cast<float>(1 + i % 3), 0.125f, 0.125f)));
        world.SetLayer(box, fragmentLayer);
        world.AttachCollider(box, body, {});
        world.SetVelocity(body, Vector3(static_cast<float>(i % 7) - 3.0f, 4.0f, static_cast<float>(i % 5) - 2.0f));
        bodies.push_back(body);
    }
    int steps = 0;
    for (auto _ : state) {
        world.Step();
        if (++steps % 100 == 0)
            for (size_t i = 0; i < bodies.size(); ++i) // throw them again so they stay active
                world.SetVelocity(bodies[i], Vector3(static_cast<float>(i % 7) - 3.0f, 4.0f, 0.0f));
    }
}

void BM_PhysicsStep_Fragments(benchmark::State& state) { StepFragments(state, false); }
void BM_PhysicsStep_FragmentsColliding(benchmark::State& state) { StepFragments(state, true); }

BENCHMARK(BM_Fracture32AtRadius4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fracture32AtRadius4ByTrace)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DamageSphere32AtRadius4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClusterConnection_SurfaceIndex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClusterConnection_AllPairs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitToNewMesh)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramesWithoutHits)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsStep_Fragments)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsStep_FragmentsColliding)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
