// What the background blur behind windows costs: the demo city at 1280x720
// drawn on the offscreen context (as bench/DemoFrameBench.cpp draws it, with
// the renderer's default bands), with the camera rig's blur off and on, side
// by side in one run; and the blur's own passes on an empty frame (the
// downscale, the two passes and the composite, nothing else drawn). The
// frames wait for the GPU (Mesa's software rasteriser). On a shared machine
// compare best_ms and cpu_ms (the processor time of every thread per frame);
// allocs is the allocations per frame, which the blur must not add to.
#include "CountingNew.h"
#include "core/camera/CameraRig.h"
#include "core/runner/ServiceLocator.h"
#include "host/desktop/UiDrawBuilder.h"
#include "host/render/RenderStage.h"
#include "host/scene/SceneObject.h"
#include "host/ui/UIDrawList.h"
#include "services/blur/BlurCamera.h"
#include "tests/support/OffscreenStartScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

using namespace Host;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kWarmUpFrames = 180;

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct Timings {
    double total = 0, cpu = 0, best = 1e9;
    long allocations = 0;
    void Add(double ms, double cpuMs, long allocs) {
        total += ms;
        cpu += cpuMs;
        best = std::min(best, ms);
        allocations += allocs;
    }
    void Report(benchmark::State& state) const {
        const double n = static_cast<double>(state.iterations());
        state.counters["frame_ms"] = total / n;
        state.counters["best_ms"] = best;
        state.counters["cpu_ms"] = cpu / n;
        state.counters["allocs"] = static_cast<double>(allocations) / n;
    }
};

template <class F>
void Timed(Timings& timings, F&& frame) {
    using Clock = std::chrono::steady_clock;
    const double cpu0 = ProcessCpuMs();
    const long allocs0 = g_allocations.load();
    const auto t0 = Clock::now();
    frame();
    const auto t1 = Clock::now();
    timings.Add(std::chrono::duration<double, std::milli>(t1 - t0).count(), ProcessCpuMs() - cpu0,
                g_allocations.load() - allocs0);
}

Kestrine::BlurCamera* RigBlur() {
    Kestrine::CameraRig* rig = nullptr;
    if (!Kestrine::ServiceLocator::TryGet(rig) || !rig->Camera.Get()) return nullptr;
    return rig->Camera.Get()->Object().GetBehaviour<Kestrine::BlurCamera>();
}

void DrawDemoCity(benchmark::State& state, Engine& engine, Desktop::GlRenderer& renderer, bool blurred) {
    Kestrine::BlurCamera* blur = RigBlur();
    if (!blur) {
        state.SkipWithError("the camera rig has no blur");
        return;
    }
    blur->SetEnabled(blurred);
    RenderStage stage;
    stage.SetViewport(kWidth, kHeight);
    stage.SetDrawing(true);
    stage.SetDevice(Desktop::ImagePass::CurrentDevice());
    renderer.SetSubmitBands(Desktop::GlRenderer::DefaultSubmitBands());
    const auto draw = [&] {
        stage.Run(engine.GetScene(), static_cast<float>(Engine::kDefaultHeadlessDelta));
        DrawList& list = stage.Frame();
        Desktop::AppendUi(UIDrawList::Collect(engine.GetScene()), kWidth, kHeight, list);
        renderer.Draw(list, kWidth, kHeight);
        renderer.Finish();
    };
    draw(); // the first upload and the pass's images outside the timing
    Timings timings;
    for (auto _ : state) Timed(timings, draw);
    timings.Report(state);
    state.counters["passes"] = renderer.Images().PassesDrawn();
    blur->SetEnabled(false);
}

// The blur alone: an empty world, so the frame is the clear, the downscale,
// the two passes and the composite.
void BlurPassOnly(benchmark::State& state, Desktop::GlRenderer& renderer, bool blurred) {
    DrawList list;
    auto material = std::make_shared<Material>("blur");
    material->shader = "Blur";
    ImageDesc picture;
    picture.width = kWidth;
    picture.height = kHeight;
    ImageDesc reduced;
    reduced.width = 128; // the rig's intensity of 2
    reduced.height = 72;
    reduced.format = ImageFormat::RgbaHalf;
    const auto record = [&] {
        list.image.Begin(picture, nullptr);
        if (!blurred) return;
        const ImageId a = list.image.GetTemporary(reduced);
        list.image.Blit(ImageChain::kSource, a);
        const ImageId b = list.image.GetTemporary(reduced);
        material->SetFloat(Material::PropertyToID(Kestrine::BlurCamera::BlurScaleParam), 2.0f);
        list.image.Blit(a, b, material, 0);
        list.image.Blit(b, ImageChain::kDestination, material, 1);
        list.image.Release(b);
        list.image.Release(a);
    };
    const auto draw = [&] {
        record();
        renderer.Draw(list, kWidth, kHeight);
        renderer.Finish();
    };
    draw();
    Timings timings;
    for (auto _ : state) Timed(timings, draw);
    timings.Report(state);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const auto run = Kestrine::Testing::WithOffscreenStartScene(
        kWidth, kHeight, kWarmUpFrames, [&](Engine& engine, Desktop::GlRenderer& renderer, Desktop::RenderTarget&) {
            for (const bool blurred : {false, true}) {
                const std::string on = blurred ? "on" : "off";
                benchmark::RegisterBenchmark(("BM_DrawDemoCity/blur:" + on).c_str(),
                                             [&engine, &renderer, blurred](benchmark::State& state) {
                                                 DrawDemoCity(state, engine, renderer, blurred);
                                             })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Iterations(200);
                benchmark::RegisterBenchmark(
                    ("BM_EmptyFrame/blur:" + on).c_str(),
                    [&renderer, blurred](benchmark::State& state) { BlurPassOnly(state, renderer, blurred); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Iterations(300);
            }
            benchmark::RunSpecifiedBenchmarks();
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
