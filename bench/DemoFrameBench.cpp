// Drawing the demo city at 1280x720 on the offscreen context: the game's
// own composition loads the start scene and runs start-up until the
// gameplay window shows and the voxel objects are meshed; then each timed
// frame gathers the scene (render stage), adds the UI and draws it, waiting
// for the GPU (here Mesa's software rasteriser). The game's systems do not
// run in the timed loop, so the figure is the cost of drawing alone. The
// meshes drawn by one thread and in two, three and four screen bands at
// once, side by side in one run (the start-up runs once per process), and
// beside them the candidates each with one band and the game's bands: the
// shaders picking the fog per pixel (fog_per_mode:0), and every face on the
// sides neighbours cover sent to the GPU (cover_sides:0). On a
// shared machine compare best_ms and median_ms (of the frames' wall times), and cpu_ms: the processor time of every
// thread of the process (the rasteriser's too) per frame, which tells how
// much work a frame is when the wall time mostly tells the machine's load;
// submit_cpu_ms is the drawing thread's own processor time in Draw: on the
// software rasteriser its vertex work and triangle set-up, which grow with
// the triangles sent and hardly with the machine's load.
//
// KESTRINE_BENCH_PNG=FILE writes the last drawn frame; KESTRINE_BENCH_ALL_FACES=1
// sends the GPU every face, also those turned away from the camera;
// KESTRINE_BENCH_NO_OCCLUSION=1 draws also the meshes hidden behind occluders;
// KESTRINE_BENCH_TINY=1 draws into a 16x9 corner of the target, so that the
// vertex work stays and the pixel work all but goes (telling the two apart).
#include "host/desktop/UiDrawBuilder.h"
#include "host/render/RenderStage.h"
#include "host/ui/UIDrawList.h"
#include "tests/support/OffscreenStartScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace Host;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kWarmUpFrames = 180;

double CpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}
double ProcessCpuMs() { return CpuMs(CLOCK_PROCESS_CPUTIME_ID); }
double ThreadCpuMs() { return CpuMs(CLOCK_THREAD_CPUTIME_ID); }

struct Timings {
    double gather = 0, stage = 0, submit = 0, finish = 0, cpu = 0, submitCpu = 0;
    double best = 1e9;          // the fastest frame: on a shared machine, the nearest to an idle one
    std::vector<double> frames; // each frame's wall time, for the median

    double Median() {
        if (frames.empty()) return 0.0;
        const auto middle = frames.begin() + static_cast<std::ptrdiff_t>(frames.size() / 2);
        std::nth_element(frames.begin(), middle, frames.end());
        return *middle;
    }
};

void DrawOnce(Engine& engine, RenderStage& stage, Desktop::GlRenderer& renderer, Timings* timings) {
    static const bool tiny = std::getenv("KESTRINE_BENCH_TINY") != nullptr;
    using Clock = std::chrono::steady_clock;
    const double cpu0 = timings ? ProcessCpuMs() : 0.0;
    const auto t0 = Clock::now();
    stage.Run(engine.GetScene(), static_cast<float>(Engine::kDefaultHeadlessDelta));
    const auto tStage = Clock::now();
    DrawList& list = stage.Frame();
    Desktop::AppendUi(UIDrawList::Collect(engine.GetScene()), kWidth, kHeight, list);
    const auto t1 = Clock::now();
    const double submitCpu0 = timings ? ThreadCpuMs() : 0.0;
    renderer.Draw(list, tiny ? 16 : kWidth, tiny ? 9 : kHeight);
    const double submitCpu = timings ? ThreadCpuMs() - submitCpu0 : 0.0;
    const auto t2 = Clock::now();
    renderer.Finish();
    if (!timings) return;
    const auto t3 = Clock::now();
    timings->cpu += ProcessCpuMs() - cpu0;
    timings->submitCpu += submitCpu;
    timings->gather += std::chrono::duration<double, std::milli>(t1 - t0).count();
    timings->stage += std::chrono::duration<double, std::milli>(tStage - t0).count();
    timings->submit += std::chrono::duration<double, std::milli>(t2 - t1).count();
    timings->finish += std::chrono::duration<double, std::milli>(t3 - t2).count();
    const double frame = std::chrono::duration<double, std::milli>(t3 - t0).count();
    timings->best = std::min(timings->best, frame);
    timings->frames.push_back(frame);
}

// The renderer's choices a run compares; the defaults are the game's own.
struct Variant {
    int bands = 1;
    bool fogPerMode = true; // mesh shaders built for the frame's fog mode
    bool coverSides = true; // faces a neighbour's solid side covers left out

    std::string Name() const {
        return "BM_DrawDemoCity/bands:" + std::to_string(bands) + "/fog_per_mode:" + (fogPerMode ? "1" : "0") +
               "/cover_sides:" + (coverSides ? "1" : "0");
    }
};

void DrawDemoCity(benchmark::State& state, Engine& engine, Desktop::GlRenderer& renderer, const Variant& variant) {
    RenderStage stage;
    stage.SetViewport(kWidth, kHeight);
    stage.SetDrawing(true);
    renderer.SetFacePreculling(!std::getenv("KESTRINE_BENCH_ALL_FACES"));
    renderer.SetSubmitBands(variant.bands);
    renderer.SetFogPerMode(variant.fogPerMode);
    renderer.SetCoveredSides(variant.coverSides);
    stage.SetOcclusionCulling(!std::getenv("KESTRINE_BENCH_NO_OCCLUSION"));
    DrawOnce(engine, stage, renderer, nullptr); // the first upload outside the timing
    Timings timings;
    timings.frames.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) DrawOnce(engine, stage, renderer, &timings);
    const double n = static_cast<double>(state.iterations());
    state.counters["gather_ms"] = timings.gather / n;
    state.counters["stage_ms"] = timings.stage / n; // of gather_ms: the render stage; the rest is the UI's
    state.counters["submit_ms"] = timings.submit / n;
    state.counters["finish_ms"] = timings.finish / n;
    state.counters["best_ms"] = timings.best;
    state.counters["median_ms"] = timings.Median();
    state.counters["cpu_ms"] = timings.cpu / n;
    state.counters["submit_cpu_ms"] = timings.submitCpu / n;
    const DrawList& list = stage.Frame();
    size_t triangles = 0;
    for (const MeshDraw& d : list.meshes) triangles += d.mesh->indices.size() / 3;
    state.counters["meshes"] = static_cast<double>(list.meshes.size());
    state.counters["occluded"] = static_cast<double>(stage.OccludedCount());
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["submitted"] = static_cast<double>(renderer.SubmittedTriangles());
    state.counters["draws"] = static_cast<double>(renderer.DrawCalls());
    state.counters["bands"] = static_cast<double>(renderer.BandsDrawn());
    state.counters["ui"] = static_cast<double>(list.ui.size());
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const auto run = Kestrine::Testing::WithOffscreenStartScene(
        kWidth, kHeight, kWarmUpFrames,
        [&](Engine& engine, Desktop::GlRenderer& renderer, Desktop::RenderTarget& target) {
            std::vector<Variant> variants;
            for (int bands = 1; bands <= 4; ++bands) variants.push_back({bands});
            // Each candidate beside the default, with one band and with the game's bands.
            std::vector<int> candidateBands = {1};
            if (Desktop::GlRenderer::DefaultSubmitBands() != 1)
                candidateBands.push_back(Desktop::GlRenderer::DefaultSubmitBands());
            for (int bands : candidateBands) {
                variants.push_back({bands, false});
                variants.push_back({bands, true, false});
            }
            for (const Variant& variant : variants)
                // A fixed count: the scene is set up once for all of them.
                benchmark::RegisterBenchmark(variant.Name().c_str(),
                                             [&engine, &renderer, variant](benchmark::State& state) {
                                                 DrawDemoCity(state, engine, renderer, variant);
                                             })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Iterations(300);
            benchmark::RunSpecifiedBenchmarks();
            if (const char* dump = std::getenv("KESTRINE_BENCH_PNG")) Desktop::WritePng(dump, target.Read());
        });
    benchmark::Shutdown();
    if (run == Kestrine::Testing::OffscreenRun::NoOpenGl) {
        std::fprintf(stderr, "no OpenGL\n");
        return 1;
    }
    if (run == Kestrine::Testing::OffscreenRun::DidNotRun) {
        std::fprintf(stderr, "the start scene did not run\n");
        return 1;
    }
    return 0;
}
