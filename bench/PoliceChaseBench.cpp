// The headless frame of the demo city at three stars with 6 police cars
// chasing and 8 officers following the player (target: median at most
// 2 ms), beside its rival in the same run: the same frames of the same city
// with nobody wanted and none of these police. The game's own composition
// runs the start scene; after start-up the police are spawned around the
// player through the game's spawn requests and the score of three stars is
// asked for, then the frames are timed. Three stars ask the traffic for their
// density, and the police cars among the traffic chase too; the rival asks
// for the same density, so both time the same traffic and the difference is
// the police's. Each run is a child process: the game enters its saved-record
// classes once per process.
#include "app/GameComposition.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/data/HealthComp.h"
#include "core/data/PlayerComp.h"
#include "core/runner/ServiceLocator.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/content/Resources.h"
#include "host/ecs/World.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "vehicles/police/PoliceComps.h"
#include "vehicles/traffic/TrafficComps.h"
#include "vehicles/wanted/WantedComps.h"

#include "ChildRun.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Host;

namespace {

constexpr int kTimedFrames = 600;
constexpr int kCars = 6;
constexpr int kOfficers = 8;

struct ChaseRun {
    int stars = 0;
    int chasing = 0;   // police cars with the chase record
    int following = 0; // officers following the player
    int cars = 0;      // cars active in the city, traffic included
    double frameMs[kTimedFrames] = {};
};

void CallPolice(Host::Ecs::World& world, Host::Resources& resources, Kestrine::GameConfig& config) {
    using namespace Kestrine;
    Host::Ecs::Entity player{};
    bool found = false;
    for (Host::Ecs::Entity e : world.GetFilter<Host::Ecs::Inc<PlayerComp, GameObjectComp>>()) {
        player = e;
        found = true;
    }
    if (!found) return;
    // A steady chase: every officer shoots rather than arrests, and the
    // player outlives the timed frames.
    config.policeConfig.arrestChance = 0;
    if (world.GetPool<HealthComp>().Has(player)) {
        HealthComp& health = world.GetPool<HealthComp>().Get(player);
        health.maxHealth = health.health = 1e9f;
    }
    const Host::Vector3 at = world.GetPool<GameObjectComp>().Get(player).Transform.Get()->GetTransform().Position();
    const Host::ObjectHandle car = resources.LoadTemplate("Templates/Voxels/Cars/Police");
    const Host::ObjectHandle officer = resources.LoadTemplate("Characters/PoliceOfficer");
    auto spawn = [&](const Host::ObjectHandle& prefab, float radius, float angle) {
        // Facing the player, so that each sees him.
        const Host::Vector3 place(at.x + radius * std::cos(angle), 0, at.z + radius * std::sin(angle));
        SpawnPrefabComp& request = world.GetPool<SpawnPrefabComp>().Add(world.NewEntity());
        request.Prefab = prefab;
        request.Position = place;
        request.Rotation = Host::LookRotation(Host::Normalized(at - place));
    };
    for (int i = 0; i < kCars; ++i) spawn(car, 20.0f, 6.2831855f * static_cast<float>(i) / kCars);
    for (int i = 0; i < kOfficers; ++i) spawn(officer, 6.0f, 6.2831855f * (static_cast<float>(i) + 0.5f) / kOfficers);
    const int threeStars = config.policeConfig.wantedConfigsByStars.size() > 3
                               ? config.policeConfig.wantedConfigsByStars[3].score
                               : 100000;
    world.GetPool<AddWantedScoreComp>().Add(world.NewEntity()).Score = threeStars;
}

// The traffic three stars ask for, without anybody wanted.
void ThreeStarsTraffic(Host::Ecs::World& world, const Kestrine::GameConfig& config) {
    const auto& levels = config.policeConfig.wantedConfigsByStars;
    const float density = levels.size() > 3 ? levels[3].trafficDensity : 0.0f;
    world.GetPool<Kestrine::ChangeTrafficDensityComp>().Add(world.NewEntity()).Density = density;
}

void Count(Host::Ecs::World& world, ChaseRun& run) {
    using namespace Kestrine;
    for (Host::Ecs::Entity e : world.GetFilter<Host::Ecs::Inc<WantedComp>>())
        run.stars = world.GetPool<WantedComp>().Get(e).Stars;
    run.chasing = world.GetFilter<Host::Ecs::Inc<PoliceUnitComp, CarComp, AiCarComp>>().GetEntitiesCount();
    run.following = 0;
    run.cars = 0;
    auto& objects = world.GetPool<GameObjectComp>();
    for (Host::Ecs::Entity e : world.GetFilter<Host::Ecs::Inc<CarComp, GameObjectComp>>())
        if (const Host::SceneObject* object = objects.Get(e).GameObject.Get(); object && object->ActiveInHierarchy())
            ++run.cars;
    auto& units = world.GetPool<PoliceUnitComp>();
    for (Host::Ecs::Entity e : world.GetFilter<Host::Ecs::Inc<PoliceUnitComp, HumanComp>>())
        if (units.Get(e).FollowPlayer) ++run.following;
}

bool RunChase(bool police, ChaseRun& run) {
    return RunInChild(run, [&](ChaseRun& out) {
        ChaseRun* result = &out;
        const std::string prefs = std::filesystem::temp_directory_path().string() + "/kestrine-police-bench-" +
                                  std::to_string(::getpid()) + ".db";
        AppComposition composition = Kestrine::GameComposition();
        composition.runWindowed = [&](AppContext& app) {
            for (int i = 0; i < 240; ++i) app.engine.RunFrame(Engine::kDefaultHeadlessDelta);
            Host::Ecs::World* world = nullptr;
            Kestrine::GameConfig* config = nullptr;
            if (!Kestrine::ServiceLocator::TryGet(world) || !Kestrine::ServiceLocator::TryGet(config))
                return static_cast<int>(AppExitFailed);
            if (police)
                CallPolice(*world, app.resources, *config);
            else
                ThreeStarsTraffic(*world, *config);
            // The spawns, the score and the first sightings, outside the timing.
            for (int i = 0; i < 60; ++i) app.engine.RunFrame(Engine::kDefaultHeadlessDelta);
            using Clock = std::chrono::steady_clock;
            for (double& ms : result->frameMs) {
                const auto start = Clock::now();
                app.engine.RunFrame(Engine::kDefaultHeadlessDelta);
                ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
            Count(*world, *result);
            return static_cast<int>(AppExitOk);
        };
        std::vector<std::string> args = {"police-chase-bench", "--prefs", prefs};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        const int code = RunApp(static_cast<int>(argv.size()), argv.data(), composition);
        std::filesystem::remove(prefs);
        return code;
    });
}

void ChaseFrames(benchmark::State& state, bool police) {
    auto run = std::make_unique<ChaseRun>();
    if (!RunChase(police, *run)) {
        state.SkipWithError("the start scene did not run");
        return;
    }
    int frame = 0;
    for (auto _ : state) state.SetIterationTime(run->frameMs[frame++ % kTimedFrames] / 1000.0);
    std::vector<double> sorted(std::begin(run->frameMs), std::end(run->frameMs));
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_ms"] = sorted[sorted.size() / 2];
    state.counters["stars"] = run->stars;
    state.counters["cars_chasing"] = run->chasing;
    state.counters["officers_following"] = run->following;
    state.counters["cars_active"] = run->cars;
}

void BM_HeadlessFrame_ThreeStars6Cars8Officers(benchmark::State& state) { ChaseFrames(state, true); }
void BM_HeadlessFrame_NobodyWanted(benchmark::State& state) { ChaseFrames(state, false); }
BENCHMARK(BM_HeadlessFrame_NobodyWanted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kTimedFrames);
BENCHMARK(BM_HeadlessFrame_ThreeStars6Cars8Officers)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kTimedFrames);

} // namespace
