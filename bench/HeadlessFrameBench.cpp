// The headless frame of the demo city with more people in the street. The
// game's own composition runs the start scene headless from a copy of
// the content in which the street life's pedestrians and patrollers are
// duplicated (named apart, their own references renamed with them, set a
// step aside) up to the asked number of NPCs, walks the player down the
// street with the scripted input and times the game's frames after start-up.
// ms_per_frame is the whole frame, median_ms its median, cpu_median_ms the
// median of the main thread's processor time in a frame (what a loaded
// machine's waits leave out); us_per_npc is what
// each NPC beyond the demo's five adds, against the five-NPC run of the same
// benchmark run. The second argument is the traffic's car count (the demo's
// 30, or none); us_per_car is what each car adds against the run with the
// same NPCs and no traffic. The third argument is how many of those cars an
// AI driver takes over to chase the player (path queries over the city's
// navigation mesh included); us_per_chaser is what each adds against the
// run with the same NPCs and cars and nobody chasing.
// Each run is a child process: the game enters its saved-record classes once per process.
#include "app/GameComposition.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/runner/ServiceLocator.h"
#include "host/nav/NavMeshAgent.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/traffic/TrafficSimulation.h"

#include "ChildRun.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Host;

namespace {

constexpr int kDemoNpcs = 5;
constexpr int kDemoCars = 30;
double g_fiveNpcFrameMs = 0.0;
std::map<int, double> g_noTrafficFrameMs; // by NPC count
double g_noChaseFrameMs = 0.0;            // 100 NPCs, the demo's cars, nobody chasing

// Renames every path into `from` (the object itself or below it) to `to`.
void RenamePaths(nlohmann::json& node, const std::string& from, const std::string& to) {
    if (node.is_string()) {
        const std::string text = node.get<std::string>();
        if (text == from || text.rfind(from + "/", 0) == 0) node = to + text.substr(from.size());
    } else if (node.is_structured()) {
        for (auto& child : node) RenamePaths(child, from, to);
    }
}

// The content with `npcs` NPCs in the street life and at most `cars` in the
// traffic, in a fresh temporary folder.
class NpcContent {
public:
    NpcContent(int npcs, int cars) {
        namespace fs = std::filesystem;
        _root = fs::temp_directory_path() / ("kestrine-npc-bench-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(npcs) + "-" + std::to_string(cars));
        fs::remove_all(_root);
        fs::copy(KESTRINE_CONTENT_DIR, _root, fs::copy_options::recursive);
        const fs::path worldFile = _root / "Templates" / "Core" / "World.json";
        nlohmann::json world = nlohmann::json::parse(std::ifstream(worldFile));
        for (auto& behaviour : world["behaviours"])
            if (behaviour["type"] == "TrafficSimulation") {
                behaviour["fields"]["maxVehicles"] = cars;
                behaviour["fields"]["startVehicles"] = cars;
            }
        std::ofstream(worldFile) << world.dump(2);
        const fs::path file = _root / "Characters" / "StreetLife.json";
        nlohmann::json life = nlohmann::json::parse(std::ifstream(file));
        std::vector<std::pair<std::string, nlohmann::json*>> groups;
        for (auto& group : life["children"])
            if (group["name"] == "Pedestrians" || group["name"] == "Patrol") groups.emplace_back(group["name"], &group);
        std::vector<std::pair<std::string, nlohmann::json>> originals;
        for (auto& [name, group] : groups)
            for (const auto& npc : (*group)["children"]) originals.emplace_back(name, npc);
        for (int made = static_cast<int>(originals.size()), copy = 1; made < npcs; ++copy)
            for (size_t i = 0; i < originals.size() && made < npcs; ++i, ++made) {
                const auto& [groupName, original] = originals[i];
                nlohmann::json npc = original;
                const std::string name = original["name"].get<std::string>() + " " + std::to_string(copy);
                RenamePaths(npc, groupName + "/" + original["name"].get<std::string>(), groupName + "/" + name);
                npc["name"] = name;
                // A step aside per copy, in a small square around the original's place.
                npc["position"][0] = npc["position"][0].get<float>() + 0.8f * static_cast<float>(copy % 5 - 2);
                npc["position"][2] = npc["position"][2].get<float>() + 0.8f * static_cast<float>(copy / 5 % 5 - 2);
                for (auto& [name2, group] : groups)
                    if (name2 == groupName) (*group)["children"].push_back(std::move(npc));
            }
        std::ofstream(file) << life.dump(2);
    }
    ~NpcContent() {
        std::error_code error;
        std::filesystem::remove_all(_root, error);
    }
    std::string Root() const { return _root.string(); }

private:
    std::filesystem::path _root;
};

constexpr int kTimedFrames = 600;

struct NpcRun {
    int npcs = 0;    // NPCs found in the scene
    int cars = 0;    // traffic cars driving
    int chasers = 0; // of them, taken over by AI drivers
    double frameMs[kTimedFrames] = {};
    double cpuMs[kTimedFrames] = {}; // the main thread's processor time
};

double ThreadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Median(const double (&values)[kTimedFrames]) {
    std::vector<double> sorted(std::begin(values), std::end(values));
    std::nth_element(sorted.begin(), sorted.begin() + kTimedFrames / 2, sorted.end());
    return sorted[kTimedFrames / 2];
}

// One run of the game; the game's start-up enters its saved-record classes once
// per process, so each run happens in a child process of its own.
// Gives `count` of the traffic's cars to AI drivers chasing the player.
int StartChases(AppContext& app, int count) {
    Ecs::World* world = nullptr;
    const auto* traffic = app.engine.GetScene().FindFirst<TrafficSimulation>();
    if (count <= 0 || !traffic || !Kestrine::ServiceLocator::TryGet(world) || !world) return 0;
    auto& cars = world->GetPool<Kestrine::CarComp>();
    auto& ais = world->GetPool<Kestrine::AiCarComp>();
    int started = 0;
    for (Kestrine::MonoEntity* mono : app.engine.GetScene().FindAll<Kestrine::MonoEntity>()) {
        if (started == count) break;
        const Ecs::Entity e = mono->Entity();
        if (!traffic->Owns(mono->Object()) || !cars.Has(e) || ais.Has(e)) continue;
        ais.Add(e) = Kestrine::AiCarComp::Chase();
        ++started;
    }
    return started;
}

bool RunWithNpcs(int npcs, int cars, int chasers, NpcRun& run) {
    return RunInChild(run, [&](NpcRun& out) {
        NpcRun* result = &out;
        NpcContent content(npcs, cars);
        const std::string prefs = content.Root() + "-prefs.db";
        AppComposition composition = Kestrine::GameComposition();
        composition.runWindowed = [&](AppContext& app) {
            // Start-up, the gameplay window and the first spawns, outside the timing.
            for (int i = 0; i < 240; ++i) app.engine.RunFrame(Engine::kDefaultHeadlessDelta);
            result->npcs = static_cast<int>(app.engine.GetScene().FindAll<NavMeshAgent>(true).size());
            if (const auto* traffic = app.engine.GetScene().FindFirst<TrafficSimulation>())
                result->cars = traffic->Stats().driven;
            result->chasers = StartChases(app, chasers);
            using Clock = std::chrono::steady_clock;
            for (int frame = 0; frame < kTimedFrames; ++frame) {
                const auto start = Clock::now();
                const double cpuStart = ThreadCpuMs();
                app.engine.RunFrame(Engine::kDefaultHeadlessDelta);
                result->cpuMs[frame] = ThreadCpuMs() - cpuStart;
                result->frameMs[frame] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
            return static_cast<int>(AppExitOk);
        };
        std::string script = std::string(KESTRINE_CONTENT_DIR) + "/Input/WalkDownTheStreet.txt";
        std::vector<std::string> args = {"demo-frame-bench", "--prefs",        prefs, "--content",
                                         content.Root(),     "--input-script", script};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        const int code = RunApp(static_cast<int>(argv.size()), argv.data(), composition);
        std::filesystem::remove(prefs);
        return code;
    });
}

void BM_HeadlessFrameWithNpcs(benchmark::State& state) {
    const int npcs = static_cast<int>(state.range(0));
    const int cars = static_cast<int>(state.range(1));
    const int chasers = static_cast<int>(state.range(2));
    auto run = std::make_unique<NpcRun>();
    if (!RunWithNpcs(npcs, cars, chasers, *run)) {
        state.SkipWithError("the start scene did not run");
        return;
    }
    // The child's frames, handed over one per iteration.
    double totalMs = 0.0;
    int frame = 0;
    for (auto _ : state) {
        const double ms = run->frameMs[frame++ % kTimedFrames];
        totalMs += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    const double frameMs = totalMs / static_cast<double>(state.iterations());
    if (npcs == kDemoNpcs && cars == kDemoCars) g_fiveNpcFrameMs = frameMs;
    if (cars == 0) g_noTrafficFrameMs[npcs] = frameMs;
    if (npcs == 100 && cars == kDemoCars && chasers == 0) g_noChaseFrameMs = frameMs;
    state.counters["npcs"] = run->npcs;
    state.counters["cars"] = run->cars;
    state.counters["chasers"] = run->chasers;
    state.counters["ms_per_frame"] = frameMs;
    state.counters["median_ms"] = Median(run->frameMs);
    state.counters["cpu_median_ms"] = Median(run->cpuMs);
    if (npcs > kDemoNpcs && cars == kDemoCars && g_fiveNpcFrameMs > 0.0)
        state.counters["us_per_npc"] = (frameMs - g_fiveNpcFrameMs) * 1000.0 / (npcs - kDemoNpcs);
    if (cars > 0 && chasers == 0 && g_noTrafficFrameMs.count(npcs))
        state.counters["us_per_car"] = (frameMs - g_noTrafficFrameMs[npcs]) * 1000.0 / cars;
    if (chasers > 0 && run->chasers > 0 && g_noChaseFrameMs > 0.0)
        state.counters["us_per_chaser"] = (frameMs - g_noChaseFrameMs) * 1000.0 / run->chasers;
}
// Fixed counts: each run is a whole start-up in a child process. The run
// without traffic comes first, the rival of the one with it, which is the
// rival of the one with ten of its cars chasing the player.
BENCHMARK(BM_HeadlessFrameWithNpcs)
    ->Args({kDemoNpcs, kDemoCars, 0})
    ->Args({50, kDemoCars, 0})
    ->Args({100, 0, 0})
    ->Args({100, kDemoCars, 0})
    ->Args({100, kDemoCars, 10})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kTimedFrames);

} // namespace
