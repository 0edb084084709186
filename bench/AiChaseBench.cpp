// Ten AI drivers chasing the player through the demo city (target: at most
// 0.5 ms a frame), path queries over the city's navigation mesh included,
// beside its rival in the same run: the same city with its traffic full and
// nobody chasing. The game's own composition runs the start scene headless,
// a density request fills the traffic (30 cars) and the player walks down
// the street with the scripted input. The timed frames come in blocks of
// a second, one with nobody chasing and the next with ten traffic cars
// given the chase record (as a failed theft gives it; each
// block starts the chase afresh, so it plans more often than a long chase
// would), then handed back to traffic with Disable, and so on: both rivals
// share the machine's load. ms_per_frame and median_ms are whole frames;
// cpu_ms and cpu_median_ms the main thread's processor time, which stays
// readable on a loaded machine; chase_ms (on the chasing row) is what the
// chasers add to the mean processor time (the frames with path queries
// count), chase_median_ms to the median.
// The run is a child process: the game enters its saved-record classes once per process.
#include "app/GameComposition.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/data/PlayerComp.h"
#include "core/runner/ServiceLocator.h"
#include "host/ecs/World.h"
#include "host/nav/NavMeshSurface.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/traffic/TrafficSimulation.h"
#include "host/traffic/TrafficVehicle.h"
#include "vehicles/ai/AiCarChaseSystem.h"
#include "vehicles/ai/CarNavigation.h"
#include "vehicles/traffic/TrafficComps.h"

#include "ChildRun.h"

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Host;

namespace {

constexpr int kBlockFrames = 60;
constexpr int kBlocks = 20; // alternating: nobody chasing, then ten chasers
constexpr int kTimedFrames = kBlockFrames * kBlocks;
constexpr int kChasers = 10;

struct ChaseRun {
    int cars = 0;         // traffic cars driving before the chase
    int chasers = 0;      // the fewest given to AI drivers in a chasing block
    int stillChasing = 0; // the fewest still chasing at a chasing block's end
    double frameMs[kTimedFrames] = {};
    double cpuMs[kTimedFrames] = {};
    double findUs = 0; // finding the scene's navigation mesh (a walk of the scene)
    double pathUs = 0; // one re-plan's queries: the target's nearest point and the path
};

bool Chasing(int frame) { return frame / kBlockFrames % 2 == 1; }

double ThreadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

int StartChases(AppContext& app, Ecs::World& world, int count) {
    const auto* traffic = app.engine.GetScene().FindFirst<TrafficSimulation>();
    if (!traffic) return 0;
    auto& cars = world.GetPool<Kestrine::CarComp>();
    auto& ais = world.GetPool<Kestrine::AiCarComp>();
    auto& police = world.GetPool<Kestrine::PoliceUnitComp>();
    int started = 0;
    for (Kestrine::MonoEntity* mono : app.engine.GetScene().FindAll<Kestrine::MonoEntity>()) {
        if (started == count) break;
        const Ecs::Entity e = mono->Entity();
        // Police cars are the police system's: with nobody wanted it takes their chase back.
        if (!traffic->Owns(mono->Object()) || !cars.Has(e) || ais.Has(e) || police.Has(e)) continue;
        ais.Add(e) = Kestrine::AiCarComp::Chase();
        ++started;
    }
    return started;
}

// The cost of a chasing car's re-plan from each traffic car to the player,
// and of finding the mesh for it, each averaged over many.
void MeasureQueries(AppContext& app, Ecs::World& world, ChaseRun& run) {
    const Scene& scene = app.engine.GetScene();
    const auto& players = world.GetPool<Kestrine::PlayerComp>().GetEntities();
    const auto* traffic = scene.FindFirst<TrafficSimulation>();
    if (players.empty() || !traffic) return;
    const SceneObject* player = world.GetPool<Kestrine::GameObjectComp>().Get(players.front()).GameObject.Get();
    if (!player) return;
    std::vector<Vector3> starts;
    for (const TrafficVehicle* car : scene.FindAll<TrafficVehicle>())
        if (traffic->Owns(car->Object())) starts.push_back(car->GetTransform().TransformPoint(Vector3(0, 0, 2.5f)));
    if (starts.empty()) return;
    using Clock = std::chrono::steady_clock;
    constexpr int kRepeats = 20;
    const auto findStart = Clock::now();
    int found = 0;
    for (int i = 0; i < kRepeats * 10; ++i) found += NavMeshSurface::Find(scene) ? 1 : 0;
    run.findUs = std::chrono::duration<double, std::micro>(Clock::now() - findStart).count() / (kRepeats * 10);
    Kestrine::MeshCarNavigation navigation(&scene);
    NavMeshPath path;
    const Vector3 target = player->GetTransform().Position();
    const auto pathStart = Clock::now();
    for (int i = 0; i < kRepeats; ++i)
        for (const Vector3& start : starts) {
            const NavMeshHit hit = navigation.SamplePosition(target, Kestrine::AiCarChaseSystem::SampleDistance,
                                                             Kestrine::AiCarChaseSystem::Mask);
            navigation.CalculatePath(start, hit.hit ? hit.position : target, Kestrine::AiCarChaseSystem::Mask, path);
        }
    run.pathUs = std::chrono::duration<double, std::micro>(Clock::now() - pathStart).count() /
                 static_cast<double>(kRepeats * starts.size());
    if (found == 0) run.findUs = 0;
}

// Hands the chasing cars back to traffic.
void EndChases(Ecs::World& world) {
    for (const Ecs::Entity e : world.GetPool<Kestrine::AiCarComp>().GetEntities())
        world.GetPool<Kestrine::AiCarComp>().Get(e).Disable = true;
}

bool RunChase(ChaseRun& run) {
    return RunInChild(run, [&](ChaseRun& out) {
        ChaseRun* result = &out;
        const std::string prefs =
            (std::filesystem::temp_directory_path() / ("kestrine-ai-chase-bench-" + std::to_string(::getpid()) + ".db"))
                .string();
        AppComposition composition = Kestrine::GameComposition();
        composition.runWindowed = [&](AppContext& app) {
            Ecs::World* world = nullptr;
            // Start-up and the gameplay window, then the traffic filled, outside the timing.
            for (int i = 0; i < 240; ++i) app.engine.RunFrame(Engine::kDefaultHeadlessDelta);
            if (!Kestrine::ServiceLocator::TryGet(world) || !world) return static_cast<int>(AppExitFailed);
            world->GetPool<Kestrine::ChangeTrafficDensityComp>().Add(world->NewEntity()).Density = 1.0f;
            for (int i = 0; i < 180; ++i) app.engine.RunFrame(Engine::kDefaultHeadlessDelta);
            if (const auto* traffic = app.engine.GetScene().FindFirst<TrafficSimulation>())
                result->cars = traffic->Stats().driven;
            result->chasers = result->stillChasing = kChasers;
            using Clock = std::chrono::steady_clock;
            for (int i = 0; i < kTimedFrames; ++i) {
                if (i % kBlockFrames == 0 && Chasing(i))
                    result->chasers = std::min(result->chasers, StartChases(app, *world, kChasers));
                const auto start = Clock::now();
                const double cpu = ThreadCpuMs();
                app.engine.RunFrame(Engine::kDefaultHeadlessDelta);
                result->cpuMs[i] = ThreadCpuMs() - cpu;
                result->frameMs[i] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                if (i % kBlockFrames == kBlockFrames - 1 && Chasing(i)) {
                    const int left = static_cast<int>(world->GetPool<Kestrine::AiCarComp>().GetEntities().size());
                    result->stillChasing = std::min(result->stillChasing, left);
                    EndChases(*world);
                }
            }
            MeasureQueries(app, *world, *result);
            return static_cast<int>(AppExitOk);
        };
        std::string script = std::string(KESTRINE_CONTENT_DIR) + "/Input/WalkDownTheStreet.txt";
        std::vector<std::string> args = {"ai-chase-bench",     "--prefs",        prefs, "--content",
                                         KESTRINE_CONTENT_DIR, "--input-script", script};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        const int code = RunApp(static_cast<int>(argv.size()), argv.data(), composition);
        std::filesystem::remove(prefs);
        return code;
    });
}

// The one run both rows read.
const ChaseRun* TheRun() {
    static const std::unique_ptr<ChaseRun> run = [] {
        auto made = std::make_unique<ChaseRun>();
        return RunChase(*made) ? std::move(made) : nullptr;
    }();
    return run.get();
}

struct Figures {
    double meanMs = 0, medianMs = 0, cpuMeanMs = 0, cpuMedianMs = 0;
};

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

Figures Of(const ChaseRun& run, bool chasing) {
    std::vector<double> frames, cpu;
    for (int i = 0; i < kTimedFrames; ++i)
        if (Chasing(i) == chasing) {
            frames.push_back(run.frameMs[i]);
            cpu.push_back(run.cpuMs[i]);
        }
    Figures f;
    for (size_t i = 0; i < frames.size(); ++i) {
        f.meanMs += frames[i] / static_cast<double>(frames.size());
        f.cpuMeanMs += cpu[i] / static_cast<double>(cpu.size());
    }
    f.medianMs = Median(frames);
    f.cpuMedianMs = Median(cpu);
    return f;
}

void ChaseFrames(benchmark::State& state, bool chasing) {
    const ChaseRun* run = TheRun();
    if (!run) {
        state.SkipWithError("the start scene did not run");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        while (Chasing(frame % kTimedFrames) != chasing) ++frame;
        state.SetIterationTime(run->frameMs[frame++ % kTimedFrames] / 1000.0);
    }
    const Figures f = Of(*run, chasing);
    state.counters["cars"] = run->cars;
    state.counters["ms_per_frame"] = f.meanMs;
    state.counters["median_ms"] = f.medianMs;
    state.counters["cpu_ms"] = f.cpuMeanMs;
    state.counters["cpu_median_ms"] = f.cpuMedianMs;
    if (chasing) {
        const Figures rival = Of(*run, false);
        state.counters["chasers"] = run->chasers;
        state.counters["still_chasing"] = run->stillChasing;
        state.counters["chase_ms"] = f.cpuMeanMs - rival.cpuMeanMs;
        state.counters["chase_median_ms"] = f.cpuMedianMs - rival.cpuMedianMs;
        state.counters["find_mesh_us"] = run->findUs;
        state.counters["replan_us"] = run->pathUs;
    }
}

void BM_HeadlessFrame_NobodyChasing(benchmark::State& state) { ChaseFrames(state, false); }
void BM_HeadlessFrame_TenChasers(benchmark::State& state) { ChaseFrames(state, true); }
BENCHMARK(BM_HeadlessFrame_NobodyChasing)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kTimedFrames / 2);
BENCHMARK(BM_HeadlessFrame_TenChasers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kTimedFrames / 2);

} // namespace
