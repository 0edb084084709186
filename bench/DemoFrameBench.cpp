// Drawing the demo city at 1280x720 on the offscreen context: the game's
// own composition loads the start scene and runs start-up until the
// gameplay window shows and the voxel objects are meshed; then each timed
// frame gathers the scene (render stage), adds the UI and draws it, waiting
// for the GPU (here Mesa's software rasteriser). The game's systems do not
// run in the timed loop, so the figure is the cost of drawing alone.
//
// KESTRINE_BENCH_PNG=FILE writes the last drawn frame; KESTRINE_BENCH_ALL_FACES=1
// sends the GPU every face, also those turned away from the camera;
// KESTRINE_BENCH_NO_OCCLUSION=1 draws also the meshes hidden behind occluders;
// KESTRINE_BENCH_TINY=1 draws into a 16x9 corner of the target, so that the
// vertex work stays and the pixel work all but goes (telling the two apart).
#include "app/GameComposition.h"
#include "core/startup/EnterPoint.h"
#include "host/desktop/GlRenderer.h"
#include "host/desktop/OffscreenContext.h"
#include "host/desktop/RenderTarget.h"
#include "host/desktop/UiDrawBuilder.h"
#include "host/render/RenderStage.h"
#include "host/scene/Engine.h"
#include "host/ui/Screen.h"
#include "host/ui/UIDrawList.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

using namespace Host;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kWarmUpFrames = 180;

struct Timings {
    double gather = 0, submit = 0, finish = 0;
};

// Runs the start scene through the game's composition and calls `measure`
// with the engine and a ready renderer, drawing into a 1280x720 target.
void WithDemoCity(benchmark::State& state,
                  const std::function<void(Engine&, RenderStage&, Desktop::GlRenderer&, Desktop::RenderTarget&)>& measure) {
    auto context = Desktop::OffscreenContext::Create();
    if (!context) {
        state.SkipWithError("no OpenGL");
        return;
    }
    const std::string prefs =
        (std::filesystem::temp_directory_path() / ("kestrine-bench-prefs-" + std::to_string(::getpid()) + ".db")).string();
    AppComposition composition = Kestrine::GameComposition();
    bool ran = false;
    composition.runWindowed = [&](AppContext& app) {
        Desktop::GlRenderer renderer;
        if (!renderer.Initialize()) return static_cast<int>(AppExitFailed);
        Desktop::RenderTarget target(kWidth, kHeight);
        Screen::SetSize(kWidth, kHeight);
        for (int i = 0; i < kWarmUpFrames; ++i) app.engine.RunFrame(Engine::kDefaultHeadlessDelta);
        RenderStage stage;
        stage.SetViewport(kWidth, kHeight);
        stage.SetDrawing(true);
        target.Bind();
        measure(app.engine, stage, renderer, target);
        if (const char* dump = std::getenv("KESTRINE_BENCH_PNG")) Desktop::WritePng(dump, target.Read());
        ran = true;
        return static_cast<int>(AppExitOk);
    };
    std::string name = "demo_frame_bench", prefsFlag = "--prefs";
    char* argv[] = {name.data(), prefsFlag.data(), const_cast<char*>(prefs.c_str())};
    RunApp(3, argv, composition);
    Kestrine::EnterPoint::UseSequence(nullptr);
    Screen::Reset();
    std::filesystem::remove(prefs);
    if (!ran) state.SkipWithError("the start scene did not run");
}

void DrawOnce(Engine& engine, RenderStage& stage, Desktop::GlRenderer& renderer, Timings* timings) {
    static const bool tiny = std::getenv("KESTRINE_BENCH_TINY") != nullptr;
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    stage.Run(engine.GetScene(), static_cast<float>(Engine::kDefaultHeadlessDelta));
    DrawList& list = stage.Frame();
    Desktop::AppendUi(UIDrawList::Collect(engine.GetScene()), kWidth, kHeight, list);
    const auto t1 = Clock::now();
    renderer.Draw(list, tiny ? 16 : kWidth, tiny ? 9 : kHeight);
    const auto t2 = Clock::now();
    renderer.Finish();
    if (!timings) return;
    const auto t3 = Clock::now();
    timings->gather += std::chrono::duration<double, std::milli>(t1 - t0).count();
    timings->submit += std::chrono::duration<double, std::milli>(t2 - t1).count();
    timings->finish += std::chrono::duration<double, std::milli>(t3 - t2).count();
}

void BM_DrawDemoCity(benchmark::State& state) {
    WithDemoCity(state, [&](Engine& engine, RenderStage& stage, Desktop::GlRenderer& renderer, Desktop::RenderTarget&) {
        renderer.SetFacePreculling(!std::getenv("KESTRINE_BENCH_ALL_FACES"));
        stage.SetOcclusionCulling(!std::getenv("KESTRINE_BENCH_NO_OCCLUSION"));
        DrawOnce(engine, stage, renderer, nullptr); // the first upload outside the timing
        Timings timings;
        for (auto _ : state) DrawOnce(engine, stage, renderer, &timings);
        const double n = static_cast<double>(state.iterations());
        state.counters["gather_ms"] = timings.gather / n;
        state.counters["submit_ms"] = timings.submit / n;
        state.counters["finish_ms"] = timings.finish / n;
        const DrawList& list = stage.Frame();
        size_t triangles = 0;
        for (const MeshDraw& d : list.meshes) triangles += d.mesh->indices.size() / 3;
        state.counters["meshes"] = static_cast<double>(list.meshes.size());
        state.counters["occluded"] = static_cast<double>(stage.OccludedCount());
        state.counters["triangles"] = static_cast<double>(triangles);
        state.counters["submitted"] = static_cast<double>(renderer.SubmittedTriangles());
        state.counters["draws"] = static_cast<double>(renderer.DrawCalls());
        state.counters["ui"] = static_cast<double>(list.ui.size());
    });
}
// A fixed count: the game's start-up runs once per process (its saved-record
// classes register once), so the benchmark must not be re-entered to size it.
BENCHMARK(BM_DrawDemoCity)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

} // namespace
